#pragma once
// A fresh, empty folder for one test, removed with everything in it afterwards, and the few
// file helpers the tests of files need.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "test_folder_XXXXXX").string();
        // mkdtemp makes the folder itself, so two tests running at once never share one.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string PathOf(std::string_view name) const { return (path_ / name).string(); }

    // The names directly in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadBytes(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::filesystem::path& file, std::string_view bytes)
    {
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

private:
    std::filesystem::path path_;
};

// A test fixture with its own temporary folder.
class TempFolderTest : public ::testing::Test {
protected:
    std::string PathOf(std::string_view name) const { return temp.PathOf(name); }
    std::vector<std::string> Entries() const { return temp.Entries(); }
    static std::string ReadBytes(const std::filesystem::path& file) { return TempFolder::ReadBytes(file); }
    static void WriteBytes(const std::filesystem::path& file, std::string_view bytes)
    {
        TempFolder::WriteBytes(file, bytes);
    }

    TempFolder temp;
    const std::filesystem::path& folder = temp.Path();
};
