#include "export/export_cli.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

#include "document/safe_file.h"
#include "model/zel_version.h"
#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "engine/row_pipeline.h"
#include "export/bitmap_writer.h"
#include "model/picture.h"
#include "numbers/format.h"
#include "platform/os_calls.h"

namespace zel {

namespace {

constexpr TemplateId kExportTemplates[] = {
    TemplateId::Default, TemplateId::Raised, TemplateId::Sunken, TemplateId::Dark,
    TemplateId::Design,  TemplateId::Set1,   TemplateId::Set2,   TemplateId::Set3,
    TemplateId::Set4};

constexpr const char* kUsage =
    "usage: zel --export OUT.bmp [--size WxH] [--template NAME | --document FILE.zel [--picture N]]";

// The window toolkit's own options, which the window program takes: those with a value and
// those without.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-style", "-stylesheet", "-display", "-geometry", "-title",
    "-name", "-session"};
constexpr std::string_view kToolkitFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                              "-sync"};
constexpr int kMaxSideDigits = 6;
constexpr int kMaxPictureDigits = 9;
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

std::string TemplateList()
{
    std::string list;
    for (TemplateId id : kExportTemplates) {
        if (!list.empty())
            list += ", ";
        list += TemplateName(id);
    }
    return list;
}

bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Decimal digits only, at most maxDigits of them.
bool ParseDigits(const std::string& text, int maxDigits, int32_t& value)
{
    if (text.empty() || text.size() > std::size_t(maxDigits) || text[0] < '0' || text[0] > '9')
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// One side of a size: 16 .. 20000.
bool ParseSide(const std::string& text, int32_t& side)
{
    int32_t value = 0;
    if (!ParseDigits(text, kMaxSideDigits, value) || value < kBitmapMinSide || value > kBitmapMaxSide)
        return false;
    side = value;
    return true;
}

// A picture number: at least 1.
bool ParsePictureNumber(const std::string& text, int32_t& number)
{
    int32_t value = 0;
    if (!ParseDigits(text, kMaxPictureDigits, value) || value < 1)
        return false;
    number = value;
    return true;
}

bool ParseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

void PrintHelp(std::ostream& out)
{
    out << kUsage << "\n"
        << "       zel --help\n"
        << "       zel [FILE.zel]\n"
        << "\n"
        << "Writes the picture of a built-in template to a 24-bit bitmap or PNG file, without a\n"
        << "window.\n"
        << "  --export OUT.bmp   the file to write; an existing file is replaced only when the\n"
        << "                     new one is complete; a name ending in .png writes a PNG file;\n"
        << "                     a FIFO or device (/dev/stdout) is written directly; a folder\n"
        << "                     is never replaced\n"
        << "  --size WxH         the size in pixels, each side 16..20000 (default 1024x768)\n"
        << "  --template NAME    " << TemplateList() << " (default Default)\n"
        << "  --document FILE    render a picture of a saved .zel document instead\n"
        << "  --picture N        the document's picture to render, from 1 (default 1)\n"
        << "  --help             show this text\n"
        << "  --version          show the program's version\n"
        << "OUT may be - for standard output (./- names a file called -). Without options zel\n"
        << "opens its window (and FILE.zel when given; -- ends the options).\n";
}

std::string TwoDigits(int32_t v)
{
    return FormatInt(v, FMT_FILL | 2);
}

class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool on, int32_t rows) : err_(err), on_(on), rows_(rows) {}

    void Update(int32_t done)
    {
        if (!on_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (done < rows_ && now - lastShown_ < kProgressInterval)
            return;
        lastShown_ = now;
        const long long elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
        const auto left = int32_t(done > 0 ? elapsedMs * (rows_ - done) / done / 1000 : 0);
        err_ << "\rzel: " << FormatInt(done, 0) << "/" << FormatInt(rows_, 0) << " rows, "
             << FormatInt(int32_t(100LL * done / rows_), 0) << "%, " << TwoDigits(left / 3600)
             << ":" << TwoDigits(left / 60 % 60) << ":" << TwoDigits(left % 60) << " left "
             << std::flush;
        shown_ = true;
    }

    void End()
    {
        if (shown_)
            err_ << "\n" << std::flush;
        shown_ = false;
    }

private:
    std::ostream& err_;
    bool on_;
    int32_t rows_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_{};
};

std::string SystemReason(int error, const char* fallback)
{
    return error != 0 ? std::strerror(error) : fallback;
}

int Fail(CommandLineIo& io, const std::string& path, const std::string& reason)
{
    io.err << "zel: cannot write '" << path << "': " << reason << "\n";
    return kExitIoError;
}

// Reads the request's document and takes its picture; the document's own messages go to err.
bool LoadDocumentPicture(const ExportRequest& request, Picture& picture, CommandLineIo& io)
{
    std::atomic<uint32_t> flags{0};
    AppPictureTable appPictures;
    FillAppPictures(appPictures);
    MethodTable methods;
    RegisterMethods(methods);
    CZelDoc document(flags, appPictures, methods);
    document.SetMessageSink([&io](const std::string& text) { io.err << "zel: " << text << "\n"; });
    // Refused pictures would shift the numbering, so any problem refuses the whole file.
    if (document.Open(request.documentPath) != 0)
        return false;
    const Picture* chosen = document.PictureAt(request.pictureNumber - 1);
    if (chosen == nullptr) {
        io.err << "zel: " << request.documentPath << " has no picture "
               << FormatInt(request.pictureNumber, 0) << " (it holds "
               << FormatInt(document.PictureCount(), 0) << ")\n";
        return false;
    }
    picture.CopyFrom(*chosen);
    return true;
}

}  // namespace

std::string PngScratchBeside(const std::string& temporary)
{
    namespace fs = std::filesystem;
    if (temporary.empty()) {
        std::error_code ec;
        const fs::path folder = fs::temp_directory_path(ec);
        return ((ec ? fs::path("/tmp") : folder) / "zel-export").string();
    }
    const fs::path path = temporary;
    const std::string name = path.filename().string();
    constexpr std::size_t kTail = 12;
    const std::string tail = name.size() > kTail ? name.substr(name.size() - kTail) : name;
    return (path.parent_path() / ("zel-" + tail)).string();
}

namespace {

int Interrupted(CommandLineIo& io, const std::string& path, bool direct)
{
    if (direct)
        io.err << "zel: export interrupted; what reached '" << path << "' is incomplete\n";
    else
        io.err << "zel: export interrupted; '" << path << "' was not written\n";
    return kExitInterrupted;
}

int Export(const ExportRequest& request, CommandLineIo& io)
{
    Picture picture;
    if (request.documentPath.empty())
        picture.Reset(&BuiltInTemplate(request.picture));
    else if (!LoadDocumentPicture(request, picture, io))
        return kExitIoError;

    const auto stopRequested = [&io] { return io.interrupted && io.interrupted(); };
    const bool toOutput = request.outPath == kStandardOutputName;
    const std::string shownPath = toOutput ? "standard output" : request.outPath;
    const bool png = ImageFormatForName(request.outPath) == ImageFormat::Png;
    if (png && !io.pngWriter)
        return Fail(io, shownPath, "PNG files cannot be written by this program");
    SafeFileWriter file;
    if (!toOutput && !file.Open(request.outPath, WriteTarget::FileOrStream)) {
        if (stopRequested())
            return Interrupted(io, shownPath, false);
        return Fail(io, shownPath, file.Result().reason);
    }
    std::ostream& stream = toOutput ? io.out : file.Stream();

    std::unique_ptr<RowWriter> writer;
    if (png)
        writer = io.pngWriter(stream, request.width, request.height,
                              PngScratchBeside(toOutput ? std::string() : file.TemporaryPath()));
    else
        writer = std::make_unique<BitmapWriter>(stream, request.width, request.height);

    ProgressLine progress(io.err, io.progress, request.height);
    const ExportResult result =
        RenderImage(picture, request.width, request.height, *writer, [&](int32_t done) {
            progress.Update(done);
            return !stopRequested();
        }, io.interruptRequest);
    writer.reset();
    progress.End();

    // A stop signal can also end a write that waited for a reader.
    if (result.status == ExportStatus::Stopped ||
        (result.status == ExportStatus::WriteFailed && stopRequested())) {
        const bool direct = toOutput || file.Direct();
        if (!toOutput)
            file.Abandon();
        return Interrupted(io, shownPath, direct);
    }
    if (result.status != ExportStatus::Done) {
        const int error = !toOutput && file.StreamError() != 0 ? file.StreamError() : result.error;
        if (!toOutput)
            file.Abandon();
        return Fail(io, shownPath, SystemReason(error, "write error"));
    }
    if (toOutput) {
        errno = 0;
        if (!io.out.flush())
            return Fail(io, shownPath, SystemReason(errno, "write error"));
        return kExitOk;
    }
    const SafeWriteResult committed = file.Commit();
    if (!committed.ok)
        return Fail(io, shownPath, committed.reason);
    return kExitOk;
}

// Set by the signal handler and read by the rows being computed: lock-free, so safe in both.
std::atomic<int32_t> gInterrupted{0};
static_assert(std::atomic<int32_t>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    gInterrupted.store(1, std::memory_order_relaxed);
}

}  // namespace

ExportResult RenderBitmap(const Picture& picture, int32_t width, int32_t height, std::ostream& out,
                          const std::function<bool(int32_t rowsDone)>& onRow,
                          const std::atomic<int32_t>* stopRequest)
{
    BitmapWriter writer(out, width, height);
    return RenderImage(picture, width, height, writer, onRow, stopRequest);
}

ExportResult RenderImage(const Picture& picture, int32_t width, int32_t height, RowWriter& writer,
                         const std::function<bool(int32_t rowsDone)>& onRow,
                         const std::atomic<int32_t>* stopRequest)
{
    if (width < kBitmapMinSide || width > kBitmapMaxSide || height < kBitmapMinSide ||
        height > kBitmapMaxSide)
        return {ExportStatus::BadSize, 0};

    // A writer's own error number, else whatever errno the failed call left.
    auto failure = [&writer]() {
        const int error = errno;
        return ExportResult{ExportStatus::WriteFailed, writer.Error() != 0 ? writer.Error() : error};
    };
    errno = 0;
    if (!writer.WriteHeader())
        return failure();

    constexpr int32_t kStop = 16;
    constexpr int32_t kWriteError = 6;
    int error = 0;
    PipelineHooks hooks;
    hooks.sink = [&](int32_t y, const uint8_t* pixels, int32_t) -> int32_t {
        errno = 0;
        if (!writer.WriteRow(pixels)) {
            error = writer.Error() != 0 ? writer.Error() : errno;
            return kWriteError;
        }
        if (onRow && !onRow(y + 1))
            return kStop;
        return 0;
    };

    RowPipeline pipeline;
    PipelineJob job = WholeFrameJob(picture, width, height, true);
    job.stopRequest = stopRequest;
    const JobResult result = pipeline.DrawJob(job, hooks);
    if (result.stopCode == kWriteError)
        return {ExportStatus::WriteFailed, error};
    if (result.stopCode != 0)
        return {ExportStatus::Stopped, 0};
    errno = 0;
    if (!writer.Finish())
        return failure();
    return {};
}

std::string ParseExportArguments(const std::vector<std::string>& args, ExportRequest& request)
{
    bool haveExport = false, haveSize = false, haveTemplate = false, haveDocument = false,
         havePicture = false, optionsEnded = false;
    std::string firstUnexpected;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Nothing here takes plain arguments, but an unknown option is the likelier mistake.
        if (optionsEnded || name.empty() || name[0] != '-' || name == kStandardOutputName) {
            if (firstUnexpected.empty())
                firstUnexpected = "unexpected argument '" + args[i] + "'";
            continue;
        }
        if (name == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            const std::size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
                inlineValue = true;
            }
        }
        if (name == "--help" || name == "-h") {
            request.help = true;
            continue;
        }
        if (name == "--version") {
            request.version = true;
            continue;
        }
        const bool takesValue = name == "--export" || name == "--size" || name == "--template" ||
                                name == "--document" || name == "--picture";
        if (!takesValue)
            return "unknown option '" + args[i] + "'";
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return name + " needs a value";
            value = args[++i];
            // "--export -h" lost its file name; "--export=-h" or "./-h" names such a file.
            // A lone "-" is standard output.
            if (!value.empty() && value[0] == '-' && !(name == "--export" && value == "-"))
                return name == "--export" || name == "--document"
                           ? name + " needs a file name, not '" + value + "'"
                           : name + " needs a value, not '" + value + "'";
        }
        bool& seen = name == "--export"     ? haveExport
                     : name == "--size"     ? haveSize
                     : name == "--document" ? haveDocument
                     : name == "--picture"  ? havePicture
                                            : haveTemplate;
        if (seen)
            return name + " is given twice";
        seen = true;

        if (name == "--export") {
            if (value.empty())
                return "--export needs a file name";
            request.outPath = value;
        } else if (name == "--size") {
            if (!ParseSize(value, request.width, request.height))
                return "bad size '" + value + "': give WxH with each side 16..20000";
        } else if (name == "--document") {
            if (value.empty())
                return "--document needs a file name";
            request.documentPath = value;
        } else if (name == "--picture") {
            if (!ParsePictureNumber(value, request.pictureNumber))
                return "bad picture number '" + value + "': give a whole number from 1";
        } else {
            bool found = false;
            for (TemplateId id : kExportTemplates) {
                if (SameNameIgnoringCase(value, TemplateName(id))) {
                    request.picture = id;
                    found = true;
                }
            }
            if (!found)
                return "unknown template '" + value + "': choose one of " + TemplateList();
        }
    }
    if (!firstUnexpected.empty())
        return firstUnexpected;
    if (!request.help && !request.version && !haveExport)
        return "--export OUT.bmp is required";
    if (havePicture && !haveDocument)
        return "--picture needs --document FILE.zel";
    if (haveDocument && haveTemplate)
        return "--document and --template cannot be given together";
    return {};
}

int RunCommandLine(const std::vector<std::string>& args, CommandLineIo& io)
{
    ExportRequest request;
    const std::string reason = ParseExportArguments(args, request);
    if (request.help) {
        PrintHelp(io.out);
        return kExitOk;
    }
    if (request.version) {
        io.out << "zel " << kVersionNumber << "\n";
        return kExitOk;
    }
    if (!reason.empty()) {
        io.err << "zel: " << reason << "\n" << kUsage << "  (zel --help for more)\n";
        return kExitBadArguments;
    }
    std::error_code ec;
    if (!request.documentPath.empty() &&
        std::filesystem::equivalent(request.outPath, request.documentPath, ec) && !ec) {
        io.err << "zel: '" << request.outPath << "' is the document being read; the bitmap needs "
               << "a name of its own\n";
        return kExitBadArguments;
    }
    return Export(request, io);
}

bool IsCommandLineRequest(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        if (std::find(std::begin(kToolkitFlags), std::end(kToolkitFlags), arg) !=
            std::end(kToolkitFlags))
            continue;
        if (std::find(std::begin(kToolkitOptionsWithValue), std::end(kToolkitOptionsWithValue),
                      arg) != std::end(kToolkitOptionsWithValue)) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

int CommandLineMain(int argc, const char* const* argv, RowWriterMaker pngWriter)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLineIo io{std::cout, std::cerr, os::IsTerminal(stderr),
                     [] { return gInterrupted.load(std::memory_order_relaxed) != 0; }};
    io.pngWriter = std::move(pngWriter);
    io.interruptRequest = &gInterrupted;
    gInterrupted.store(0, std::memory_order_relaxed);
    // A stop signal must also end a wait in open() or write() (a FIFO without a reader), not
    // only the render between rows.
    os::InstallStopHandler(OnInterrupt);
    const int status = RunCommandLine(args, io);
    os::RestoreStopHandlers();
    return status;
}

}  // namespace zel
