#pragma once
// A fresh folder per test and the command line run into captured output, for the export tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_cli.h"

namespace zel {

class ExportCliFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("zel_cli_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the command line; `interrupt` is what the user's interrupt check answers.
    int Run(const std::vector<std::string>& args, bool interrupt = false)
    {
        out_.str("");
        err_.str("");
        CommandLineIo io{out_, err_, false, [interrupt] { return interrupt; }};
        return RunCommandLine(args, io);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // The names in the test's folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
    std::ostringstream out_, err_;
};

}  // namespace zel
