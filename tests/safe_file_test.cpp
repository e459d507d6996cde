#include "document/safe_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <ios>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "child_limits.h"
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


// ---------------------------------------------------------------------------------------------
// The streaming form

TEST_F(SafeFileTest, StreamedFileAppearsOnlyOnCommit)
{
    const std::string path = PathOf("doc.zel");
    WriteBytes(path, "old");
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Stream() << "first " << 42 << ' ';
    writer.Stream().write("second", 6);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FilesInDir(), 2u);
    const SafeWriteResult r = writer.Commit();
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(ReadBytes(path), "first 42 second");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, AbandonedOrDroppedWriterLeavesNothing)
{
    const std::string path = PathOf("doc.zel");
    WriteBytes(path, "old");
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        writer.Stream() << std::string(200000, 'x');
        writer.Abandon();
        EXPECT_EQ(writer.TemporaryPath(), "");
    }
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(PathOf("new.zel")));
        writer.Stream() << "never committed";
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.zel"});
}

// Temporary names cannot be guessed, so no one can put a link or a file there beforehand; two
// writers of one target never share one.
TEST_F(SafeFileTest, TemporaryNamesAreUnpredictableAndBesideTheTarget)
{
    const std::string path = PathOf("pic.bmp");
    SafeFileWriter a, b;
    ASSERT_TRUE(a.Open(path));
    ASSERT_TRUE(b.Open(path));
    EXPECT_NE(a.TemporaryPath(), b.TemporaryPath());
    for (const SafeFileWriter* w : {&a, &b}) {
        const fs::path temporary = w->TemporaryPath();
        EXPECT_EQ(temporary.parent_path(), folder);
        EXPECT_EQ(temporary.filename().string().substr(0, 9), "pic.bmp.~");
        EXPECT_EQ(temporary.filename().string().size(), 9u + 12u);
    }
    b.Stream() << "b";
    a.Stream() << "a";
    EXPECT_TRUE(b.Commit().ok);
    EXPECT_TRUE(a.Commit().ok);
    EXPECT_EQ(ReadBytes(path), "a");
}

// File names of up to 255 bytes are the limit of the file systems; the temporary file's name
// must fit too.
TEST_F(SafeFileTest, LongestNamesStillWork)
{
    for (const std::size_t length : {240u, 241u, 242u, 252u, 255u}) {
        const std::string name(length, 'n');
        const std::string path = PathOf(name);
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path)) << length << ": " << writer.Result().reason;
        EXPECT_LE(fs::path(writer.TemporaryPath()).filename().string().size(), 255u);
        writer.Stream() << length;
        EXPECT_TRUE(writer.Commit().ok) << length;
        EXPECT_EQ(ReadBytes(path), std::to_string(length));
    }
    // A name cut short keeps whole UTF-8 characters: 120 two-byte letters are 240 bytes.
    std::string letters;
    for (int i = 0; i < 127; ++i)
        letters += "\xC3\xA9";
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf(letters)));
    const std::string temporary = fs::path(writer.TemporaryPath()).filename().string();
    EXPECT_EQ(temporary.substr(0, 240), letters.substr(0, 240));
    EXPECT_EQ(temporary.substr(240, 2), ".~");
}

TEST_F(SafeFileTest, DanglingLinkCreatesTheFileItPointsTo)
{
    const std::string link = PathOf("link.zel");
    fs::create_symlink("real.zel", link);
    EXPECT_TRUE(WriteFileSafely(link, "new").ok);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(PathOf("real.zel")), "new");
}

TEST_F(SafeFileTest, ReplacedFileKeepsItsRightsThroughALink)
{
    const std::string target = PathOf("real.bmp");
    WriteBytes(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    fs::create_symlink(target, PathOf("link.bmp"));
    EXPECT_TRUE(WriteFileSafely(PathOf("link.bmp"), "new").ok);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_TRUE(fs::is_symlink(PathOf("link.bmp")));
}

// A FIFO, a socket or a device in place of the file is never turned into a plain file.
TEST_F(SafeFileTest, WhatIsNotAPlainFileIsNeverReplaced)
{
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, PathOf("link-to-fifo"));
    fs::create_directories(PathOf("folder"));
    for (const char* name : {"fifo", "link-to-fifo", "folder"}) {
        SafeFileWriter writer;
        EXPECT_FALSE(writer.Open(PathOf(name))) << name;
        EXPECT_EQ(writer.Result().message, "Can't create " + PathOf(name)) << name;
        EXPECT_FALSE(writer.Result().reason.empty()) << name;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(PathOf("link-to-fifo")));
    EXPECT_EQ(FilesInDir(), 3u);
}

TEST_F(SafeFileTest, StreamTargetsAreWrittenDirectly)
{
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadBytes(fifo); });
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(fifo, WriteTarget::FileOrStream));
        EXPECT_EQ(writer.TemporaryPath(), "");
        writer.Stream() << std::string(100000, 'f');
        EXPECT_TRUE(writer.Commit().ok);
    }
    reader.join();
    EXPECT_EQ(received, std::string(100000, 'f'));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Files of our naming pattern that a killed writer left behind go when the same target is
// written again; files still in use, newer ones and other names stay.
TEST_F(SafeFileTest, StaleTemporariesOfTheTargetAreRemoved)
{
    const auto put = [&](const std::string& name, bool old) {
        WriteBytes(PathOf(name), "left over");
        if (old) {
            const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
            ::utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0);
        }
    };
    put("pic.bmp.~0123456789ab", true);   // stale: goes
    put("pic.bmp.~ba9876543210", true);   // stale but in use: stays
    put("pic.bmp.~00000000000f", false);  // written by someone running now: stays
    put("pic.bmp.~0123456789AB", true);   // not our pattern
    put("pic.bmp.~0123456789a", true);    // not our pattern
    put("other.bmp.~0123456789ab", true); // another target
    put("pic.bmp.tmp", true);
    const int busy = ::open(PathOf("pic.bmp.~ba9876543210").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    EXPECT_TRUE(WriteFileSafely(PathOf("pic.bmp"), "new").ok);
    ::close(busy);
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             "other.bmp.~0123456789ab", "pic.bmp", "pic.bmp.tmp",
                             "pic.bmp.~00000000000f", "pic.bmp.~0123456789AB",
                             "pic.bmp.~0123456789a", "pic.bmp.~ba9876543210"}));
}

// Taken as the test program starts, within microseconds of the writers' own start moment.
const timespec kTestStart = [] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// A writer killed a tenth of a second before this program started, most often in the same
// whole second: its temporary file is older than the program all the same, and goes.
TEST_F(SafeFileTest, StaleTemporaryOfTheSameSecondIsRemoved)
{
    WriteBytes(PathOf("pic.bmp.~0123456789ab"), "left over");
    constexpr long kTenthNs = 100'000'000;
    const timespec killed = kTestStart.tv_nsec >= kTenthNs
                                ? timespec{kTestStart.tv_sec, kTestStart.tv_nsec - kTenthNs}
                                : timespec{kTestStart.tv_sec - 1, kTestStart.tv_nsec + 9 * kTenthNs};
    const timespec times[2] = {{0, UTIME_OMIT}, killed};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("pic.bmp.~0123456789ab").c_str(), times, 0), 0);
    EXPECT_TRUE(WriteFileSafely(PathOf("pic.bmp"), "new").ok);
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.bmp"});

    // The same for a program's start-up, before it writes anything.
    WriteBytes(PathOf("pic.bmp.~0123456789ab"), "left over");
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("pic.bmp.~0123456789ab").c_str(), times, 0), 0);
    RemoveStaleTemporaries(PathOf("pic.bmp"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.bmp"});
}

// A writer killed before its rename leaves its temporary file: it must show nobody what the
// file it was to replace hid. Seen before the rename, its rights are at most the old file's.
TEST_F(SafeFileTest, TemporaryNeverHasMoreRightsThanTheReplacedFile)
{
    const mode_t mask = ::umask(022);
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0400), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        const std::string path = PathOf("private.zel");
        WriteBytes(path, "secret");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        struct stat info {};
        ASSERT_EQ(::stat(writer.TemporaryPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777 & ~mode, 0u) << std::oct << (info.st_mode & 0777);
        writer.Stream() << "new secret";
        ASSERT_TRUE(writer.Commit().ok);
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode);
        ::chmod(path.c_str(), 0600);
        fs::remove(path);
    }
    // A new file's temporary has the rights the new file will have.
    SafeFileWriter writer;
    ASSERT_TRUE(writer.Open(PathOf("new.zel")));
    struct stat info {};
    ASSERT_EQ(::stat(writer.TemporaryPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ::umask(mask);
}

// A write past the file-size limit fails like a full disk, with the signal left at its default:
// the program reports it and goes on, the old file stays and the temporary file goes. In a
// child process, so the limit and the signal touch nothing else.
TEST_F(SafeFileTest, FileSizeLimitFailsTheWriteInsteadOfEndingTheProgram)
{
    const std::string path = PathOf("doc.zel");
    WriteBytes(path, "the only good copy");
    EXPECT_TRUE(HoldsUnderFileSizeLimit(1000, [&] {
        const SafeWriteResult r = WriteFileSafely(path, std::string(100000, 'z'));
        return !r.ok && r.error == EFBIG && r.message == "No free space on disk. " + path;
    }));
    EXPECT_EQ(ReadBytes(path), "the only good copy");
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(SafeFileTest, AFailedWriteIsReportedAtCommit)
{
    const std::string path = PathOf("doc.zel");
    WriteBytes(path, "the only good copy");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SafeFileWriter writer;
    const bool opened = writer.Open(path);
    for (int i = 0; i < 100; ++i)
        writer.Stream() << std::string(1000, 'z');
    const SafeWriteResult r = writer.Commit();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, EFBIG);
    EXPECT_EQ(r.message, "No free space on disk. " + path);
    EXPECT_EQ(ReadBytes(path), "the only good copy");
    EXPECT_EQ(FilesInDir(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(SafeFileTest, OnlyPlainFilesAreOpenedForReading)
{
    WriteBytes(PathOf("doc.zel"), "contents");
    ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
    fs::create_directories(PathOf("folder"));
    struct Case {
        std::string path;
        int error;  // 0: opens
    };
    const Case cases[] = {
        {PathOf("doc.zel"), 0},
        {PathOf("missing"), ENOENT},
        {PathOf("folder"), EISDIR},
        {PathOf("fifo"), EINVAL},  // would wait for a writer for ever
        {"/dev/zero", EINVAL},     // would never end
    };
    for (const Case& c : cases) {
        PlainFileReader reader;
        int error = 0;
        EXPECT_EQ(reader.Open(c.path, error), c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        if (c.error == 0) {
            std::string text;
            std::getline(reader.Stream(), text);
            EXPECT_EQ(text, "contents");
        }
    }
}

}  // namespace
}  // namespace zel
