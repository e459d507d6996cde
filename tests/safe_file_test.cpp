#include "document/safe_file.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace zel {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("zel_safe_file_" + std::string(
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const char* name) const { return (dir / name).string(); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    size_t FilesInDir() const
    {
        return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

TEST_F(SafeFileTest, WritesANewFile)
{
    const std::string path = PathOf("new.zel");
    const SafeWriteResult r = WriteFileSafely(path, std::string("abc\0def", 7));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(Contents(path), std::string("abc\0def", 7));
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, ReplacesAndKeepsAccessRights)
{
    const std::string path = PathOf("old.zel");
    Put(path, "previous contents, longer than the new ones");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(WriteFileSafely(path, "new").ok);
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, MissingFolderIsReported)
{
    const std::string path = PathOf("no/such/folder.zel");
    const SafeWriteResult r = WriteFileSafely(path, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Can't create " + path);
    EXPECT_EQ(FilesInDir(), 0u);
}

TEST_F(SafeFileTest, AFolderInTheWayIsNotReplaced)
{
    const std::string path = PathOf("taken");
    fs::create_directories(path);
    Put(path + "/inside", "kept");
    const SafeWriteResult r = WriteFileSafely(path, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Can't create " + path);
    EXPECT_EQ(Contents(path + "/inside"), "kept");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    const std::string target = PathOf("real.zel");
    const std::string link = PathOf("link.zel");
    Put(target, "old");
    fs::create_symlink(target, link);
    EXPECT_TRUE(WriteFileSafely(link, "new").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(FilesInDir(), 2u);
}

// A file-size limit makes the write fail part way, as a full disk does.
TEST_F(SafeFileTest, FullDiskKeepsThePreviousFile)
{
    const std::string path = PathOf("doc.zel");
    Put(path, "the only good copy");

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SafeWriteResult r = WriteFileSafely(path, std::string(100000, 'z'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No free space on disk. " + path);
    EXPECT_EQ(Contents(path), "the only good copy");
    EXPECT_EQ(FilesInDir(), 1u);
}

}  // namespace
}  // namespace zel
