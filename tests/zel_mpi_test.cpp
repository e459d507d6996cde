// zel-mpi run by mpirun with three processes on this machine: its files against the single
// process export's, and what a killed process or Ctrl-C leaves behind.

#include <png.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "export/export_cli.h"
#include "export/png_bands.h"
#include "export/png_writer.h"
#include "export/sequence.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kZelMpi = ZEL_MPI_PROGRAM;
constexpr const char* kRanks = "3";

// Starts a program with its output in `log`; returns its process id.
pid_t Start(const std::vector<std::string>& args, const std::string& log)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // One thread per process: three processes already share the machine's two cores.
        ::setenv("ZEL_THREADS", "1", 1);
        // Under AddressSanitizer, no leak check at the end of the MPI processes: Open MPI's
        // plug-ins keep memory to the end and are unloaded before it, past any suppression.
        // Our code in them is leak-checked by the tests of its parts.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            const std::string options = std::string(asan) + ":detect_leaks=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Mpirun(std::vector<std::string> args)
{
    std::vector<std::string> all = {"mpirun", "--allow-run-as-root", "--oversubscribe", "-np",
                                    kRanks, kZelMpi};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The processes of zel-mpi started by mpirun, by their rank.
std::map<int, pid_t> RanksOf(pid_t mpirun)
{
    std::map<int, pid_t> ranks;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos || text.find("(zel-mpi)") == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent != mpirun)
            continue;
        std::ifstream environ(entry.path() / "environ");
        std::string env((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
        const std::string key = "OMPI_COMM_WORLD_RANK=";
        const std::size_t at = env.find(key);
        if (at != std::string::npos)
            ranks[std::atoi(env.c_str() + at + key.size())] = pid_t(std::stol(name));
    }
    return ranks;
}

// The pixels of a PNG file as blue, green, red rows, lowest row first (a bitmap's order,
// without padding).
std::string PngPixels(const std::string& path, int32_t& width, int32_t& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGR;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    const auto stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
    // A negative stride fills the buffer bottom row first.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr))
        return {};
    width = int32_t(image.width);
    height = int32_t(image.height);
    return pixels;
}

// A bitmap's rows without their padding.
std::string BitmapPixels(const std::string& bitmap, int32_t width, int32_t height)
{
    const std::size_t rowSize = (3 * std::size_t(width) + 3) & ~std::size_t(3);
    std::string pixels;
    for (int32_t y = 0; y < height; ++y)
        pixels += bitmap.substr(54 + std::size_t(y) * rowSize, 3 * std::size_t(width));
    return pixels;
}

// Where two files' bytes first differ, for a short message; "" when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return "";
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i);
}

std::string Rendered(const Picture& picture, int32_t width, int32_t height)
{
    std::ostringstream out(std::ios::binary);
    EXPECT_EQ(RenderBitmap(picture, width, height, out).status, ExportStatus::Done);
    return out.str();
}

// Whether a process has ended (gone, or a zombie that nobody reaps).
bool Ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

// Temporary files in the folder: those of the safe writer and the PNG writer's scratch.
int Temporaries(const fs::path& folder)
{
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".~") != std::string::npos || name.find(".rows.tmp") != std::string::npos)
            ++n;
    }
    return n;
}

class ZelMpiTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (kZelMpi.empty())
            GTEST_SKIP() << "MPI is not installed: zel-mpi was not built, its tests are skipped";
        if (std::system("command -v mpirun >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "mpirun is not installed: the tests of zel-mpi are skipped";
        RegisterMethods(methods_);
        FillAppPictures(app_);
    }

    std::string SaveDocument(const std::string& name, const std::vector<Picture>& pictures)
    {
        std::atomic<uint32_t> flags{0};
        CZelDoc doc(flags, app_, methods_);
        for (const Picture& p : pictures) {
            doc.AddPicture();
            doc.CurrentPicture()->CopyFrom(p);
        }
        const std::string path = PathOf(name);
        EXPECT_EQ(doc.Save(path), 0u);
        return path;
    }

    // Picture N of a document as an export reads it.
    static bool Load(const std::string& doc, int32_t number, Picture& picture)
    {
        ExportRequest request;
        request.documentPath = doc;
        request.pictureNumber = number;
        std::ostringstream err;
        return LoadExportPicture(request, picture, err) == kExitOk;
    }

    int RunMpi(const std::vector<std::string>& args)
    {
        const int status = Wait(Start(Mpirun(args), PathOf("log.txt")));
        log_ = ReadBytes(PathOf("log.txt"));
        return status;
    }

    // A picture whose rows take a while: near the set's edge with a high limit.
    static Picture SlowPicture()
    {
        Picture p = Zoomed(TemplateId::Default, -1.7497, 0.0, 1e-4);
        p.options[OO_ITERAT] = 1000000;
        return p;
    }

    static Picture Zoomed(TemplateId id, double cx, double cy, double halfWidth)
    {
        Picture p;
        p.Reset(&BuiltInTemplate(id));
        p.xmin = cx - halfWidth;
        p.xmax = cx + halfWidth;
        p.ymin = cy - halfWidth * 0.75;
        p.ymax = cy + halfWidth * 0.75;
        return p;
    }

    MethodTable methods_;
    AppPictureTable app_;
    std::string log_;
};

TEST_F(ZelMpiTest, PostersAreTheSingleProcessExports)
{
    // Templates with filters, Base and borders, odd sizes, bands of a few rows, the default
    // band height, and a last band cut short.
    struct Case {
        TemplateId id;
        const char* size;
        int32_t width, height;
        const char* bandRows;
    } const cases[] = {
        {TemplateId::Default, "101x77", 101, 77, "7"},
        {TemplateId::Raised, "67x53", 67, 53, "5"},
        {TemplateId::Sunken, "45x61", 45, 61, ""},
        {TemplateId::Dark, "33x17", 33, 17, "1"},
        {TemplateId::Design, "59x41", 59, 41, "8"},
        {TemplateId::Set3, "16x29", 16, 29, "3"},
    };
    for (const Case& k : cases) {
        Picture picture;
        picture.Reset(&BuiltInTemplate(k.id));
        const std::string expected = Rendered(picture, k.width, k.height);
        for (const char* format : {"bmp", "png"}) {
            const std::string out = PathOf(std::string("poster.") + format);
            std::vector<std::string> args = {"--export", out, "--size", k.size, "--template",
                                             TemplateName(k.id)};
            if (*k.bandRows != '\0')
                args.insert(args.end(), {"--band-rows", k.bandRows});
            ASSERT_EQ(RunMpi(args), 0) << log_;
            if (std::string(format) == "bmp") {
                EXPECT_EQ(FirstDifference(ReadBytes(out), expected), "")
                    << TemplateName(k.id) << " " << k.size;
            } else {
                int32_t w = 0, h = 0;
                EXPECT_EQ(FirstDifference(PngPixels(out, w, h),
                                          BitmapPixels(expected, k.width, k.height)), "")
                    << TemplateName(k.id) << " " << k.size;
                EXPECT_EQ(w, k.width);
                EXPECT_EQ(h, k.height);
                EXPECT_TRUE(PngFileComplete(out, k.width, k.height));
            }
        }
    }
    EXPECT_EQ(Temporaries(folder), 0);
}

TEST_F(ZelMpiTest, DocumentPictureAndExistingFileReplaced)
{
    const std::string doc = SaveDocument("doc.zel", {Zoomed(TemplateId::Raised, -0.75, 0.1, 0.05),
                                                     SlowPicture()});
    const std::string out = PathOf("picture.bmp");
    WriteBytes(out, "old");
    ASSERT_EQ(RunMpi({"--export", out, "--size", "23x17", "--document", doc, "--picture", "2",
                      "--band-rows", "4"}), 0) << log_;
    Picture stored;
    ASSERT_TRUE(Load(doc, 2, stored));
    EXPECT_EQ(FirstDifference(ReadBytes(out), Rendered(stored, 23, 17)), "");
    EXPECT_EQ(Temporaries(folder), 0);
}

TEST_F(ZelMpiTest, SequenceToAWindowGivenByCentreAndWidth)
{
    const std::vector<std::string> options = {
        "--from", "Set1", "--to", "Set1", "--frames", "4", "--size", "40x30", "--centre",
        "-0.7436438870371587047522637543940213785,0.1318259042053119715816201108001305834",
        "--width", "1e-25", "--limit", "4000"};
    std::vector<std::string> mpi = {"--sequence", (folder / "mpi").string()};
    mpi.insert(mpi.end(), options.begin(), options.end());
    ASSERT_EQ(RunMpi(mpi), 0) << log_;
    std::vector<std::string> single = {"--sequence", (folder / "one").string()};
    single.insert(single.end(), options.begin(), options.end());
    std::ostringstream out, err;
    CommandLineIo io{out, err, false, {}};
    io.pngWriter = MakePngWriter;
    ASSERT_EQ(RunCommandLine(single, io), 0) << err.str();
    for (int32_t k = 0; k < 4; ++k) {
        int32_t w = 0, h = 0, w2 = 0, h2 = 0;
        const std::string pixels = PngPixels((folder / "mpi" / FrameFileName(k)).string(), w, h);
        EXPECT_FALSE(pixels.empty());
        EXPECT_EQ(FirstDifference(pixels, PngPixels((folder / "one" / FrameFileName(k)).string(), w2, h2)), "")
            << "frame " << k;
    }
}

TEST_F(ZelMpiTest, WindowAndLimitOptionsGiveTheExportsPicture)
{
    // Windows given by centre and width, as zel --export takes them: one within a double's
    // reach, one at 1e-30 that only the reference orbit and its differences can draw.
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "53x39", "--template", "Set2", "--centre",
         "-0.743643887037151,0.131825904205330", "--width", "3.5e-9", "--limit", "3000"},
        {"--size", "41x29", "--template", "Raised", "--centre",
         "-1.0000000000000000000001,0.00000000000000000000013", "--width", "1e-30", "--limit",
         "3000"},
    };
    for (const std::vector<std::string>& options : cases) {
        for (const char* name : {"deep.bmp", "deep.png"}) {
            std::vector<std::string> single = {"--export", PathOf(std::string("one-") + name)};
            single.insert(single.end(), options.begin(), options.end());
            std::ostringstream out, err;
            CommandLineIo io{out, err, false, {}};
            io.pngWriter = MakePngWriter;
            ASSERT_EQ(RunCommandLine(single, io), 0) << err.str();
            std::vector<std::string> args = {"--export", PathOf(name), "--band-rows", "6"};
            args.insert(args.end(), options.begin(), options.end());
            ASSERT_EQ(RunMpi(args), 0) << log_;
            int32_t w = 0, h = 0, w2 = 0, h2 = 0;
            if (std::string(name) == "deep.bmp")
                EXPECT_EQ(FirstDifference(ReadBytes(PathOf(name)), ReadBytes(single[1])), "")
                    << options[7];
            else
                EXPECT_EQ(FirstDifference(PngPixels(PathOf(name), w, h),
                                          PngPixels(single[1], w2, h2)), "")
                    << options[7];
        }
    }
}

TEST_F(ZelMpiTest, RefusesBadArgumentsOnce)
{
    EXPECT_EQ(RunMpi({"--export", PathOf("x.bmp"), "--size", "5x5"}), 2);
    // One line from rank 0, not one per process.
    EXPECT_EQ(log_.find("bad size"), log_.rfind("bad size")) << log_;
    EXPECT_FALSE(fs::exists(PathOf("x.bmp")));
    EXPECT_EQ(RunMpi({"--export", PathOf("x.bmp"), "--band-rows", "0"}), 2);
    EXPECT_EQ(RunMpi({"--export", PathOf("x.bmp"), "--values", PathOf("v")}), 2);
    EXPECT_NE(log_.find("--values"), std::string::npos) << log_;
    EXPECT_NE(RunMpi({"--export", PathOf("missing/x.bmp")}), 0);
    EXPECT_NE(log_.find("cannot write"), std::string::npos) << log_;
}

TEST_F(ZelMpiTest, SequenceFramesAreTheSingleExportsOfTheirWindows)
{
    const std::string doc = SaveDocument("path.zel", {Zoomed(TemplateId::Default, -0.5, 0.0, 1.5),
                                                      Zoomed(TemplateId::Dark, -0.7436, 0.1318, 0.002)});
    Picture a, b;
    ASSERT_TRUE(Load(doc, 1, a) && Load(doc, 2, b));
    std::ostringstream err;
    const fs::path frames = folder / "frames";
    ASSERT_EQ(RunMpi({"--sequence", frames.string(), "--document", doc, "--from", "1", "--to",
                      "2", "--frames", "5", "--size", "48x36"}), 0) << log_;
    for (int32_t k = 0; k < 5; ++k) {
        int32_t w = 0, h = 0;
        const std::string pixels = PngPixels((frames / FrameFileName(k)).string(), w, h);
        const Picture frame = SequenceFrame(a, b, k, 5);
        EXPECT_EQ(FirstDifference(pixels, BitmapPixels(Rendered(frame, 48, 36), 48, 36)), "")
            << "frame " << k;
    }
    EXPECT_EQ(Temporaries(frames), 0);
    // The single process writes the same files.
    const fs::path single = folder / "single";
    std::ostringstream out;
    CommandLineIo io{out, err, false, {}};
    io.pngWriter = MakePngWriter;
    io.pngComplete = PngFileComplete;
    ASSERT_EQ(RunCommandLine({"--sequence", single.string(), "--document", doc, "--from", "1",
                              "--to", "2", "--frames", "5", "--size", "48x36"}, io), 0)
        << err.str();
    for (int32_t k = 0; k < 5; ++k) {
        int32_t w = 0, h = 0, w2 = 0, h2 = 0;
        EXPECT_EQ(FirstDifference(PngPixels((single / FrameFileName(k)).string(), w, h),
                                  PngPixels((frames / FrameFileName(k)).string(), w2, h2)), "");
    }
}

// Starts a long run, waits until `ready` holds, kills one process other than rank 0 and
// returns mpirun's exit status.
int KillARankWhen(const std::vector<std::string>& args, const std::function<bool()>& ready)
{
    const pid_t mpirun = Start(Mpirun(args), "/dev/null");
    std::map<int, pid_t> ranks;
    for (int i = 0; i < 3000 && (ranks.size() < 3 || !ready()); ++i) {
        std::this_thread::sleep_for(10ms);
        ranks = RanksOf(mpirun);
    }
    EXPECT_EQ(ranks.size(), 3u);
    if (ranks.count(1) != 0)
        ::kill(ranks[1], SIGKILL);
    return Wait(mpirun);
}

TEST_F(ZelMpiTest, KilledRankFailsTheRunAndLeavesTheOldFile)
{
    const std::string doc = SaveDocument("slow.zel", {SlowPicture()});
    for (const char* name : {"poster.bmp", "poster.png"}) {
        const std::string out = PathOf(name);
        WriteBytes(out, "old");
        const auto started = std::chrono::steady_clock::now();
        const int status = KillARankWhen(
            {"--export", out, "--size", "200x200", "--document", doc, "--band-rows", "2"},
            [&] { return std::chrono::steady_clock::now() - started > 1500ms; });
        EXPECT_NE(status, 0) << name;
        EXPECT_TRUE(ReadBytes(out) == "old") << name;
        EXPECT_EQ(Temporaries(folder), 0) << name;
    }
}

TEST_F(ZelMpiTest, InterruptStopsEveryRank)
{
    const std::string doc = SaveDocument("slow.zel", {SlowPicture()});
    const std::string out = PathOf("poster.bmp");
    const pid_t mpirun = Start(Mpirun({"--export", out, "--size", "200x200", "--document", doc,
                                       "--band-rows", "2"}), PathOf("log.txt"));
    std::map<int, pid_t> ranks;
    for (int i = 0; i < 3000 && ranks.size() < 3; ++i) {
        std::this_thread::sleep_for(10ms);
        ranks = RanksOf(mpirun);
    }
    ASSERT_EQ(ranks.size(), 3u);
    std::this_thread::sleep_for(500ms);
    ::kill(mpirun, SIGINT);
    EXPECT_NE(Wait(mpirun), 0);
    // A rank killed as mpirun ends may take a moment to be gone.
    for (const auto& [rank, pid] : ranks) {
        for (int i = 0; i < 200 && !Ended(pid); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(Ended(pid)) << "rank " << rank << " still runs";
    }
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(Temporaries(folder), 0);
}

TEST_F(ZelMpiTest, SequenceResumesAfterAKillWithoutRedoingFrames)
{
    const Picture a = Zoomed(TemplateId::Default, -0.7436, 0.1318, 0.02);
    Picture b = SlowPicture();
    const std::string doc = SaveDocument("path.zel", {a, b});
    const fs::path frames = folder / "frames";
    const std::vector<std::string> args = {"--sequence", frames.string(), "--document", doc,
                                           "--from", "1", "--to", "2", "--frames", "8",
                                           "--size", "120x90"};
    auto finished = [&] {
        std::vector<int32_t> done;
        for (int32_t k = 0; k < 8; ++k) {
            if (fs::exists(frames / FrameFileName(k)))
                done.push_back(k);
        }
        return done;
    };
    EXPECT_NE(KillARankWhen(args, [&] { return finished().size() >= 2; }), 0);
    const std::vector<int32_t> before = finished();
    ASSERT_GE(before.size(), 2u);
    ASSERT_LT(before.size(), 8u) << "the run ended before a process could be killed";
    std::map<int32_t, std::pair<ino_t, long>> kept;
    for (int32_t k : before) {
        struct stat info {};
        ::stat((frames / FrameFileName(k)).c_str(), &info);
        kept[k] = {info.st_ino, long(info.st_mtim.tv_nsec)};
    }
    EXPECT_EQ(Temporaries(frames) <= 3, true);

    ASSERT_EQ(RunMpi(args), 0) << log_;
    const std::string toMake = std::to_string(8 - before.size()) + " of 8 frames to make";
    EXPECT_NE(log_.find(toMake), std::string::npos) << log_;
    for (const auto& [k, identity] : kept) {
        struct stat info {};
        ::stat((frames / FrameFileName(k)).c_str(), &info);
        EXPECT_EQ(info.st_ino, identity.first) << "frame " << k << " was made again";
        EXPECT_EQ(long(info.st_mtim.tv_nsec), identity.second) << "frame " << k;
    }
    for (int32_t k = 0; k < 8; ++k)
        EXPECT_TRUE(PngFileComplete((frames / FrameFileName(k)).string(), 120, 90)) << k;
    EXPECT_EQ(Temporaries(frames), 0);
}

}  // namespace
}  // namespace zel
