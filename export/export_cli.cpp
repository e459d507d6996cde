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
#include "export/sequence.h"
#include "export/values_writer.h"
#include "model/picture.h"
#include "numbers/format.h"
#include "platform/os_calls.h"

namespace zel {

namespace {

constexpr const char* kUsage =
    "usage: zel --export OUT.bmp [--size WxH] [--template NAME | --document FILE.zel [--picture N]]\n"
    "           [--centre RE,IM] [--width W] [--limit N] [--values FILE]";

// The window toolkit's own options, which the window program takes: those with a value and
// those without.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-style", "-stylesheet", "-display", "-geometry", "-title",
    "-name", "-session"};
constexpr std::string_view kToolkitFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                              "-sync"};
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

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
        << "  --template NAME    " << ExportTemplateList() << " (default Default)\n"
        << "  --document FILE    render a picture of a saved .zel document instead\n"
        << "  --picture N        the document's picture to render, from 1 (default 1)\n"
        << "  --centre RE,IM     the centre of the window, two decimal numbers of any length\n"
        << "                     (-0.743643887037151,0.131825904205330); default: the\n"
        << "                     picture's own\n"
        << "  --width W          the window's full width, a decimal number above 0 with any\n"
        << "                     exponent (3, 2.5e-13, 1e-500); default: the picture's own.\n"
        << "                     With --centre or --width the height is W x height / width of\n"
        << "                     the size, so pixels are square\n"
        << "  --limit N          the iteration limit, 1.." << FormatInt(kMaxExportLimit, 0)
        << "; it is raised or\n"
        << "                     lowered where the picture's palette needs it\n"
        << "  --values FILE      also write the escape values: \"ZELV\", width and height as\n"
        << "                     32-bit little-endian numbers, 4 zero bytes, then one 32-bit\n"
        << "                     little-endian value per pixel, the bottom row first, each row\n"
        << "                     left to right (before the offset and the Base surface)\n"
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
bool LoadDocumentPicture(const ExportRequest& request, Picture& picture, std::ostream& err)
{
    std::atomic<uint32_t> flags{0};
    AppPictureTable appPictures;
    FillAppPictures(appPictures);
    MethodTable methods;
    RegisterMethods(methods);
    CZelDoc document(flags, appPictures, methods);
    document.SetMessageSink([&err](const std::string& text) { err << "zel: " << text << "\n"; });
    // Refused pictures would shift the numbering, so any problem refuses the whole file.
    if (document.Open(request.documentPath) != 0)
        return false;
    const Picture* chosen = document.PictureAt(request.pictureNumber - 1);
    if (chosen == nullptr) {
        err << "zel: " << request.documentPath << " has no picture "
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

// The optional second file of an export: the escape values.
struct ValuesFile {
    SafeFileWriter file;
    std::unique_ptr<ValuesWriter> writer;
};

// Writes the picture the request chose (and its values when asked).
int ExportLoaded(const ExportRequest& request, const Picture& picture, CommandLineIo& io)
{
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
    ValuesFile values;
    if (!request.valuesPath.empty()) {
        if (!values.file.Open(request.valuesPath, WriteTarget::FileOrStream)) {
            if (!toOutput)
                file.Abandon();
            if (stopRequested())
                return Interrupted(io, request.valuesPath, false);
            return Fail(io, request.valuesPath, values.file.Result().reason);
        }
        values.writer = std::make_unique<ValuesWriter>(values.file.Stream(), request.width,
                                                       request.height);
    }
    // Both files end the same way: kept when the export is complete, else given up.
    const auto abandon = [&] {
        const bool direct =
            toOutput || file.Direct() || (values.writer && values.file.Direct());
        if (!toOutput)
            file.Abandon();
        if (values.writer)
            values.file.Abandon();
        return direct;
    };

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
        }, io.interruptRequest, values.writer.get());
    writer.reset();
    progress.End();

    // A stop signal can also end a write that waited for a reader.
    if (result.status == ExportStatus::Stopped ||
        (result.status == ExportStatus::WriteFailed && stopRequested())) {
        const bool direct = abandon();
        return Interrupted(io, shownPath, direct);
    }
    if (result.status != ExportStatus::Done) {
        const bool valuesFailed = values.writer && !values.writer->Ok();
        const int streamError = valuesFailed ? values.file.StreamError()
                                : toOutput   ? 0
                                             : file.StreamError();
        const int error = streamError != 0 ? streamError : result.error;
        abandon();
        return Fail(io, valuesFailed ? request.valuesPath : shownPath,
                    SystemReason(error, "write error"));
    }
    if (values.writer) {
        const SafeWriteResult committed = values.file.Commit();
        if (!committed.ok) {
            if (!toOutput)
                file.Abandon();
            return Fail(io, request.valuesPath, committed.reason);
        }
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

int Export(const ExportRequest& request, CommandLineIo& io)
{
    Picture picture;
    if (const int status = LoadExportPicture(request, picture, io.err); status != kExitOk)
        return status;
    return ExportLoaded(request, picture, io);
}

// Set by the signal handler and read by the rows being computed: lock-free, so safe in both.
std::atomic<int32_t> gInterrupted{0};
static_assert(std::atomic<int32_t>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    gInterrupted.store(1, std::memory_order_relaxed);
}

}  // namespace

int ExportPicture(const Picture& picture, const std::string& outPath, int32_t width,
                  int32_t height, CommandLineIo& io)
{
    ExportRequest request;
    request.outPath = outPath;
    request.width = width;
    request.height = height;
    return ExportLoaded(request, picture, io);
}

ExportResult RenderBitmap(const Picture& picture, int32_t width, int32_t height, std::ostream& out,
                          const std::function<bool(int32_t rowsDone)>& onRow,
                          const std::atomic<int32_t>* stopRequest)
{
    BitmapWriter writer(out, width, height);
    return RenderImage(picture, width, height, writer, onRow, stopRequest);
}

ExportResult RenderImage(const Picture& picture, int32_t width, int32_t height, RowWriter& writer,
                         const std::function<bool(int32_t rowsDone)>& onRow,
                         const std::atomic<int32_t>* stopRequest, ValuesWriter* values)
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
    if (values != nullptr && !values->WriteHeader())
        return {ExportStatus::WriteFailed, errno};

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
    if (values != nullptr) {
        // Value row v is picture row v - kAreaMargin, the rows in the file's order, each with
        // kAreaMargin values of margin on either side.
        hooks.fetchValues = [&](ComputeContext& context, int32_t v, int32_t* row) {
            pipeline.ComputeValueRow(context);
            if (context.stopped != 0 || v < kAreaMargin || v >= height + kAreaMargin)
                return true;
            errno = 0;
            if (values->WriteRow(row + kAreaMargin))
                return true;
            error = errno;
            return false;
        };
    }
    PipelineJob job = WholeFrameJob(picture, width, height, true);
    job.stopRequest = stopRequest;
    const JobResult result = pipeline.DrawJob(job, hooks);
    if (result.stopCode == kWriteError || result.endedEarly)
        return {ExportStatus::WriteFailed, error};
    if (result.stopCode != 0)
        return {ExportStatus::Stopped, 0};
    errno = 0;
    if (!writer.Finish())
        return failure();
    if (values != nullptr && !values->Finish())
        return {ExportStatus::WriteFailed, errno};
    return {};
}

int LoadExportPicture(const ExportRequest& request, Picture& picture, std::ostream& err)
{
    picture.Reset();
    if (request.documentPath.empty())
        picture.Reset(&BuiltInTemplate(request.picture));
    else if (!LoadDocumentPicture(request, picture, err))
        return kExitIoError;
    MethodTable methods;
    RegisterMethods(methods);
    const std::string reason = ApplyExportWindow(request, picture, methods);
    if (!reason.empty()) {
        err << "zel: " << reason << "\n";
        return kExitBadArguments;
    }
    if (request.limit != 0 && picture.options[OO_ITERAT] != request.limit) {
        const LimitRange range = AllowedLimits(picture);
        err << "zel: the limit is " << FormatInt(picture.options[OO_ITERAT], 0) << ", not "
            << FormatInt(request.limit, 0) << ": this picture's palette takes "
            << FormatInt(range.lowest, 0) << ".." << FormatInt(range.highest, 0) << "\n";
    }
    return kExitOk;
}

int RunCommandLine(const std::vector<std::string>& args, CommandLineIo& io)
{
    if (IsSequenceRequest(args))
        return RunSequence(args, io);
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
    // Neither file may be the document being read, nor the other file.
    const auto same = [](const std::string& a, const std::string& b) {
        if (a.empty() || b.empty() || a == kStandardOutputName || b == kStandardOutputName)
            return false;
        std::error_code ec;
        if (std::filesystem::equivalent(a, b, ec) && !ec)
            return true;
        // Names of files still to be made: the same once links and dots are resolved.
        std::error_code ea, eb;
        const auto pa = std::filesystem::weakly_canonical(a, ea);
        const auto pb = std::filesystem::weakly_canonical(b, eb);
        return !ea && !eb && pa == pb;
    };
    for (const std::string* written : {&request.outPath, &request.valuesPath}) {
        if (same(*written, request.documentPath)) {
            io.err << "zel: '" << *written << "' is the document being read; the "
                   << (written == &request.outPath ? "bitmap" : "values file")
                   << " needs a name of its own\n";
            return kExitBadArguments;
        }
    }
    if (same(request.outPath, request.valuesPath)) {
        io.err << "zel: '" << request.valuesPath << "' is the picture's file too; the values "
               << "need a file of their own\n";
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

std::atomic<int32_t>& InterruptFlag()
{
    return gInterrupted;
}

void CatchStopSignals(bool on)
{
    if (!on) {
        os::RestoreStopHandlers();
        return;
    }
    gInterrupted.store(0, std::memory_order_relaxed);
    // A stop signal must also end a wait in open() or write() (a FIFO without a reader), not
    // only the render between rows.
    os::InstallStopHandler(OnInterrupt);
}

int CommandLineMain(int argc, const char* const* argv, RowWriterMaker pngWriter,
                    std::function<bool(const std::string&, int32_t, int32_t)> pngComplete)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLineIo io{std::cout, std::cerr, os::IsTerminal(stderr),
                     [] { return gInterrupted.load(std::memory_order_relaxed) != 0; }};
    io.pngWriter = std::move(pngWriter);
    io.pngComplete = std::move(pngComplete);
    io.interruptRequest = &gInterrupted;
    CatchStopSignals(true);
    const int status = RunCommandLine(args, io);
    CatchStopSignals(false);
    return status;
}

}  // namespace zel
