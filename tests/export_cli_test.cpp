#include "export/export_cli.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/picture.h"
#include "tests/export_test_support.h"
#include "test_pictures.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

class ExportCliTest : public ExportCliFixture {};

uint32_t Read32(const std::string& s, std::size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

// Colour 0x00BBGGRR of pixel (x, y) of a 24-bit file, y counted from the bottom.
uint32_t FilePixel(const std::string& file, int32_t width, int32_t x, int32_t y)
{
    const std::size_t rowSize = (3 * std::size_t(width) + 3) / 4 * 4;
    const std::size_t at = 54 + rowSize * y + 3 * x;
    return uint32_t(uint8_t(file[at])) << 16 | uint32_t(uint8_t(file[at + 1])) << 8 |
           uint8_t(file[at + 2]);
}

TEST_F(ExportCliTest, BadArgumentsGiveAReasonAndTheUsage)
{
    const std::string out = PathOf("out.bmp");
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--size", "100x100"},
        {"--export"},
        {"--export", ""},
        {"--export", out, "--size", "5x3"},
        {"--export", out, "--size", "15x16"},
        {"--export", out, "--size", "16x20001"},
        {"--export", out, "--size", "100x"},
        {"--export", out, "--size", "x100"},
        {"--export", out, "--size", "1e3x100"},
        {"--export", out, "--size", "-20x100"},
        {"--export", out, "--size", "0000100x100"},
        {"--export", out, "--size"},
        {"--export", out, "--template", "Nope"},
        {"--export", out, "--template", "Desk top"},
        {"--export", out, "--bogus"},
        {"--export", out, "-V"},
        {"--export", out, "extra"},
        {"--export", out, "--", "extra"},
        {"--export", out, "-"},
        {"--export", out, "--export", PathOf("other.bmp")},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "]";
        EXPECT_EQ(Run(args), kExitBadArguments) << shown;
        const std::string text = err_.str();
        const std::size_t firstEnd = text.find('\n');
        ASSERT_NE(firstEnd, std::string::npos) << shown;
        EXPECT_EQ(text.rfind("zel: ", 0), 0u) << shown;
        EXPECT_NE(text.find("usage: zel --export OUT.bmp", firstEnd), std::string::npos) << shown;
        EXPECT_TRUE(out_.str().empty()) << shown;
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ExportCliTest, ArgumentsAreTakenInEitherForm)
{
    ExportRequest request;
    EXPECT_EQ(ParseExportArguments({"--template=set2", "--size=16x20000", "--export=a.bmp"}, request),
              "");
    EXPECT_EQ(request.outPath, "a.bmp");
    EXPECT_EQ(request.width, 16);
    EXPECT_EQ(request.height, 20000);
    EXPECT_EQ(request.picture, TemplateId::Set2);

    ExportRequest defaults;
    EXPECT_EQ(ParseExportArguments({"--export", "b.bmp"}, defaults), "");
    EXPECT_EQ(defaults.width, 1024);
    EXPECT_EQ(defaults.height, 768);
    EXPECT_EQ(defaults.picture, TemplateId::Default);
}

TEST_F(ExportCliTest, HelpListsTheOptions)
{
    for (const char* help : {"--help", "-h"}) {
        EXPECT_EQ(Run({help}), kExitOk);
        const std::string text = out_.str();
        for (const char* word : {"--export", "--size", "--template", "--help", "16..20000",
                                 "Default", "Raised", "Sunken", "Dark", "Design", "Set4",
                                 "--centre RE,IM", "--width W", "--limit N", "--values FILE",
                                 "1..1073741824", "ZELV", "bottom row first"})
            EXPECT_NE(text.find(word), std::string::npos) << word;
    }
}

TEST_F(ExportCliTest, VersionIsTheProgramsOwn)
{
    EXPECT_EQ(Run({"--version"}), kExitOk);
    EXPECT_EQ(out_.str().rfind("zel ", 0), 0u) << out_.str();
    EXPECT_EQ(out_.str().find_first_not_of("0123456789.", 4), out_.str().size() - 1) << out_.str();
    EXPECT_EQ(out_.str().back(), '\n');
    EXPECT_TRUE(err_.str().empty());
}

// Options go to the command line, which refuses what it does not know before any window can
// open; the window toolkit's own options, plain names and whatever follows "--" go to the window.
TEST_F(ExportCliTest, WhatTheCommandLineServes)
{
    const struct {
        std::vector<const char*> args;
        bool commandLine;
    } cases[] = {
        {{"zel"}, false},
        {{"zel", "doc.zel"}, false},
        {{"zel", "-"}, false},
        {{"zel", "--", "--export"}, false},
        {{"zel", "--", "-V"}, false},
        {{"zel", "-style", "fusion", "doc.zel"}, false},
        {{"zel", "-platform", "offscreen", "-reverse"}, false},
        {{"zel", "--help"}, true},
        {{"zel", "-h"}, true},
        {{"zel", "--version"}, true},
        {{"zel", "--export", "x"}, true},
        {{"zel", "-V"}, true},
        {{"zel", "--bogus"}, true},
        {{"zel", "doc.zel", "-x"}, true},
        {{"zel", "-style", "fusion", "--size"}, true},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string("[") + a + "]";
        EXPECT_EQ(IsCommandLineRequest(int(c.args.size()), c.args.data()), c.commandLine) << shown;
    }
    for (const char* option : {"-V", "--bogus"}) {
        EXPECT_EQ(Run({option}), kExitBadArguments);
        EXPECT_EQ(err_.str().rfind(std::string("zel: unknown option '") + option + "'", 0), 0u)
            << err_.str();
    }
    // An unknown option is named before a stray argument.
    EXPECT_EQ(Run({"doc.zel", "-x"}), kExitBadArguments);
    EXPECT_EQ(err_.str().rfind("zel: unknown option '-x'", 0), 0u) << err_.str();
}

TEST_F(ExportCliTest, DashIsStandardOutput)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export", "-", "--size", "16x16"},
          std::vector<std::string>{"--size=16x16", "--export=-"}}) {
        ASSERT_EQ(Run(args), kExitOk) << err_.str();
        const std::string bytes = out_.str();
        ASSERT_EQ(bytes.size(), 54u + 48u * 16u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_TRUE(err_.str().empty()) << err_.str();
    }
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(ExportCliTest, DefaultTemplateIsWrittenAsABitmap)
{
    const std::string out = PathOf("pic.bmp");
    ASSERT_EQ(Run({"--export", out, "--size", "640x480"}), kExitOk) << err_.str();
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.bmp"});

    const std::string file = ReadBytes(out);
    ASSERT_EQ(file.size(), 54u + 1920u * 480u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Read32(file, 2), 54u + 1920u * 480u);
    EXPECT_EQ(Read32(file, 10), 54u);
    EXPECT_EQ(Read32(file, 14), 40u);
    EXPECT_EQ(Read32(file, 18), 640u);
    EXPECT_EQ(Read32(file, 22), 480u);
    EXPECT_EQ(Read32(file, 28) & 0xFFFF, 24u);
    EXPECT_EQ(Read32(file, 34), 1920u * 480u);

    // -0.24 + 0i lies deep inside the set: upperColor 0x460000, untouched by the filters.
    EXPECT_EQ(FilePixel(file, 640, 388, 240), 0x460000u);
    EXPECT_EQ(FilePixel(file, 640, 300, 200), 0x460000u);

    // The same picture without its border: identical inside the band of 31 pixels, and on the
    // outer edge faded by the border weight: K = 7 * 1 + 496 * 9 / 16 = 286 of J = 496, so a
    // channel of acc / 128 = u becomes (border * 128 * 210 + 286 * acc) / 496 / 128.
    Picture plain = TemplatePicture(TemplateId::Default);
    plain.flags &= ~FL_DO_BORD;
    std::ostringstream unbordered(std::ios::binary);
    ASSERT_EQ(RenderBitmap(plain, 640, 480, unbordered).status, ExportStatus::Done);
    const std::string reference = unbordered.str();
    ASSERT_EQ(reference.size(), file.size());
    for (int32_t y = 31; y < 480 - 31; y += 7)
        for (int32_t x = 31; x < 640 - 31; x += 5)
            ASSERT_EQ(FilePixel(file, 640, x, y), FilePixel(reference, 640, x, y)) << x << "," << y;
    const int32_t borderChannels[3] = {0x00, 0x00, 0x32};  // red, green, blue of 0x320000
    for (const auto& [x, y] : {std::pair{0, 240}, std::pair{639, 100}, std::pair{320, 0}}) {
        const uint32_t got = FilePixel(file, 640, x, y);
        const uint32_t u = FilePixel(reference, 640, x, y);
        for (int c = 0; c < 3; ++c) {
            const int64_t own = (u >> (8 * c)) & 0xFF;
            const int64_t low = (borderChannels[c] * 128 * 210 + 286 * own * 128) / 496 / 128;
            const int64_t high = (borderChannels[c] * 128 * 210 + 286 * (own * 128 + 127)) / 496 / 128;
            const int64_t channel = (got >> (8 * c)) & 0xFF;
            EXPECT_GE(channel, low) << x << "," << y << " channel " << c;
            EXPECT_LE(channel, high) << x << "," << y << " channel " << c;
        }
        EXPECT_NE(got, u) << x << "," << y;
    }
}

TEST_F(ExportCliTest, EveryTemplateExports)
{
    for (const char* name : {"Default", "Raised", "Sunken", "Dark", "Design", "Set1", "Set2",
                             "Set3", "Set4"}) {
        const std::string out = PathOf(std::string(name) + ".bmp");
        EXPECT_EQ(Run({"--export", out, "--size", "17x16", "--template", name}), kExitOk) << name;
        EXPECT_EQ(fs::file_size(out), 54u + 52u * 16u) << name;
    }
    EXPECT_EQ(Entries().size(), 9u);
}

TEST_F(ExportCliTest, ExistingFileIsReplacedWhenTheNewOneIsComplete)
{
    const std::string out = PathOf("pic.bmp");
    std::ofstream(out) << "old";
    EXPECT_EQ(Run({"--export", out, "--size", "16x16"}), kExitOk);
    EXPECT_EQ(fs::file_size(out), 54u + 768u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.bmp"});
}

TEST_F(ExportCliTest, InterruptedExportLeavesTheOldFile)
{
    const std::string out = PathOf("pic.bmp");
    std::ofstream(out) << "old";
    EXPECT_EQ(Run({"--export", out, "--size", "64x64"}, true), kExitInterrupted);
    EXPECT_EQ(ReadBytes(out), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.bmp"});
    EXPECT_NE(err_.str().find(out), std::string::npos);

    const std::string fresh = PathOf("new.bmp");
    EXPECT_EQ(Run({"--export", fresh, "--size", "64x64"}, true), kExitInterrupted);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(ExportCliTest, UnwritablePathsFailNamingThePath)
{
    std::ofstream(PathOf("plain-file")) << "x";
    fs::create_directories(PathOf("a-folder"));
    const std::vector<std::string> targets = {
        PathOf("missing-folder/pic.bmp"),
        PathOf("plain-file/pic.bmp"),
        PathOf("a-folder"),
    };
    for (const std::string& target : targets) {
        EXPECT_EQ(Run({"--export", target, "--size", "16x16"}), kExitIoError) << target;
        const std::string text = err_.str();
        EXPECT_NE(text.find("cannot write '" + target + "'"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a-folder", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(PathOf("a-folder")));
}


// ---------------------------------------------------------------------------------------------
// What OUT is

constexpr std::size_t kSmallBitmap = 54u + 48u * 16u;  // 16x16

TEST_F(ExportCliTest, ALinkIsFollowedAndTheReplacedFileKeepsItsRights)
{
    const std::string real = PathOf("real.bmp");
    WriteBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real.bmp", PathOf("link.bmp"));
    ASSERT_EQ(Run({"--export", PathOf("link.bmp"), "--size", "16x16"}), kExitOk) << err_.str();
    EXPECT_TRUE(fs::is_symlink(PathOf("link.bmp")));
    EXPECT_EQ(fs::file_size(real), kSmallBitmap);
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.bmp", "real.bmp"}));
}

// A FIFO, like a device (/dev/stdout), is written directly and stays what it is.
TEST_F(ExportCliTest, AFifoReceivesTheBitmap)
{
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadBytes(fifo); });
    EXPECT_EQ(Run({"--export", fifo, "--size", "16x16"}), kExitOk) << err_.str();
    reader.join();
    EXPECT_EQ(received.size(), kSmallBitmap);
    EXPECT_EQ(received.substr(0, 2), "BM");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(), std::vector<std::string>{"fifo"});
}

// Temporary files that earlier, killed exports left in the way neither block an export nor
// pile up: names of the old fixed pattern are not ours to touch, stale ones of ours are removed.
TEST_F(ExportCliTest, LeftoverTemporariesDoNotBlockTheExport)
{
    const std::string out = PathOf("pic.bmp");
    std::vector<std::string> expected{"pic.bmp", "pic.bmp.tmp"};
    WriteBytes(out + ".tmp", "left over");
    for (int n = 1; n < 100; ++n) {
        WriteBytes(out + "." + std::to_string(n) + ".tmp", "left over");
        expected.push_back("pic.bmp." + std::to_string(n) + ".tmp");
    }
    const std::string stale = out + ".~00c0ffee0000";
    WriteBytes(stale, "left over");
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);

    ASSERT_EQ(Run({"--export", out, "--size", "16x16"}), kExitOk) << err_.str();
    EXPECT_EQ(fs::file_size(out), kSmallBitmap);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
}

TEST_F(ExportCliTest, NamesUpToTheLongestAllowedAreWritten)
{
    for (const std::size_t length : {251u, 252u, 255u}) {
        const std::string out = PathOf(std::string(length - 4, 'p') + ".bmp");
        EXPECT_EQ(Run({"--export", out, "--size", "16x16"}), kExitOk) << length << err_.str();
        EXPECT_EQ(fs::file_size(out), kSmallBitmap) << length;
    }
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(ExportCliTest, WhatIsNotAPlainFileOrStreamIsRefused)
{
    fs::create_directories(PathOf("folder"));
    fs::create_symlink("folder", PathOf("link-to-folder"));
    for (const char* name : {"folder", "link-to-folder"}) {
        EXPECT_EQ(Run({"--export", PathOf(name), "--size", "16x16"}), kExitIoError) << name;
        EXPECT_NE(err_.str().find("cannot write '" + PathOf(name) + "': it is a folder"),
                  std::string::npos)
            << err_.str();
    }
    EXPECT_TRUE(fs::is_empty(PathOf("folder")));
    EXPECT_TRUE(fs::is_symlink(PathOf("link-to-folder")));
}

// A value that looks like an option is a forgotten value, not a file name.
TEST_F(ExportCliTest, OptionLikeValuesAreRefused)
{
    for (const char* value : {"-h", "--help", "--size"}) {
        EXPECT_EQ(Run({"--export", value, "--size", "16x16"}), kExitBadArguments) << value;
        EXPECT_NE(err_.str().find("--export needs a file name"), std::string::npos) << err_.str();
    }
    EXPECT_EQ(Run({"--export", PathOf("pic.bmp"), "--document", "-x"}), kExitBadArguments);
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(fs::exists("-h"));
    EXPECT_FALSE(fs::exists("--help"));

    // Spelt out with "=", or as a path, such a name is meant.
    ExportRequest request;
    EXPECT_EQ(ParseExportArguments({"--export=-h"}, request), "");
    EXPECT_EQ(request.outPath, "-h");
    EXPECT_EQ(ParseExportArguments({"--export", "./-h"}, request = {}), "");
}

// Runs the real entry point in a child process, so that it can be sent signals; returns the
// child's id.
pid_t StartChild(const std::vector<std::string>& args)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<const char*> argv{"zel"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        ::freopen("/dev/null", "w", stderr);
        ::_exit(CommandLineMain(int(argv.size()), argv.data()));
    }
    return child;
}

// Whether the process has a handler of its own for the signal (its SigCgt mask says so).
bool Catches(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// Once the child handles `signal`, sends it until the child ends (one may arrive before the
// child waits); returns its wait status, or -1 when it did not end within the minute.
int SignalUntilItEnds(pid_t child, int signal)
{
    for (int tries = 0; tries < 6000 && !Catches(child, signal); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int tries = 0; tries < 600; ++tries) {
        ::kill(child, signal);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return status;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

// A hang-up (the terminal closed) ends an export as Ctrl-C does: nothing is left behind.
TEST_F(ExportCliTest, HangUpStopsTheExportCleanly)
{
    const std::string out = PathOf("big.bmp");
    const pid_t child = StartChild({"--export", out, "--size", "4000x4000", "--template", "Set4"});
    ASSERT_GT(child, 0);
    // Wait for the temporary file, then hang up.
    for (int tries = 0; tries < 600 && Entries().empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int status = SignalUntilItEnds(child, SIGHUP);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kExitInterrupted);
    EXPECT_TRUE(Entries().empty());
}

// Opening a FIFO for writing waits for a reader; Ctrl-C must end that wait.
TEST_F(ExportCliTest, CtrlCEndsAWaitForAReader)
{
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = StartChild({"--export", fifo, "--size", "16x16"});
    ASSERT_GT(child, 0);
    const int status = SignalUntilItEnds(child, SIGINT);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), kExitInterrupted);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace zel
