#include "document/safe_file.h"

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public TempFolderTest {
protected:
    size_t FilesInDir() const { return Entries().size(); }
};

TEST_F(SafeFileTest, WritesANewFile)
{
    const std::string path = PathOf("new.zel");
    const SafeWriteResult r = WriteFileSafely(path, std::string("abc\0def", 7));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(ReadBytes(path), std::string("abc\0def", 7));
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, ReplacesAndKeepsAccessRights)
{
    const std::string path = PathOf("old.zel");
    WriteBytes(path, "previous contents, longer than the new ones");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(WriteFileSafely(path, "new").ok);
    EXPECT_EQ(ReadBytes(path), "new");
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
    WriteBytes(path + "/inside", "kept");
    const SafeWriteResult r = WriteFileSafely(path, "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Can't create " + path);
    EXPECT_EQ(ReadBytes(path + "/inside"), "kept");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    const std::string target = PathOf("real.zel");
    const std::string link = PathOf("link.zel");
    WriteBytes(target, "old");
    fs::create_symlink(target, link);
    EXPECT_TRUE(WriteFileSafely(link, "new").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(FilesInDir(), 2u);
}

// A file-size limit makes the write fail part way, as a full disk does.
TEST_F(SafeFileTest, FullDiskKeepsThePreviousFile)
{
    const std::string path = PathOf("doc.zel");
    WriteBytes(path, "the only good copy");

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
    EXPECT_EQ(ReadBytes(path), "the only good copy");
    EXPECT_EQ(FilesInDir(), 1u);
}

}  // namespace
}  // namespace zel
