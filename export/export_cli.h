#pragma once
// The command-line export: `zel --export OUT.bmp [--size WxH] [--template NAME]` renders the
// picture of a built-in template to a bitmap file without any window (a name ending in ".png"
// gives a PNG file with the same pixels); with `--document FILE.zel [--picture N]` it renders
// picture N of a saved document instead. --centre, --width and --limit move its window and
// limit, --values also writes its escape values (export_options.h reads the options).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "export/row_writer.h"
#include "model/app_pictures.h"

namespace zel {

struct Picture;
class ValuesWriter;

enum class ExportStatus { Done, BadSize, WriteFailed, Stopped };

struct ExportResult {
    ExportStatus status = ExportStatus::Done;
    int error = 0;  // errno seen when a write failed, 0 when unknown
};

// Renders the picture as one job whose frame and area are the whole bitmap (each side
// 16 .. 20000), rows bottom-up, and streams the file (headers and rows) to `out`. onRow gets
// the number of rows written after each row; returning false stops the export. While
// stopRequest reads non-zero the export stops, within a row however long its iterations.
ExportResult RenderBitmap(const Picture& picture, int32_t width, int32_t height, std::ostream& out,
                          const std::function<bool(int32_t rowsDone)>& onRow = {},
                          const std::atomic<int32_t>* stopRequest = nullptr);
// The same through any row writer made for width x height (its header, rows and Finish).
// With `values`, the escape values of each row go there too, before the row's pixels; a
// failed values write ends the export as WriteFailed (values->Ok() then reads false).
ExportResult RenderImage(const Picture& picture, int32_t width, int32_t height, RowWriter& writer,
                         const std::function<bool(int32_t rowsDone)>& onRow = {},
                         const std::atomic<int32_t>* stopRequest = nullptr,
                         ValuesWriter* values = nullptr);

// Where a PNG export whose temporary file is `temporary` keeps its rows: a short name in that
// folder, so the scratch file's own suffix fits even beside the longest names; a system folder
// when there is no temporary file (a device or FIFO is written directly).
std::string PngScratchBeside(const std::string& temporary);

// Makes the writer of a format that lives outside this library (PNG): the stream, the size and
// a path beside which the writer may keep a scratch file.
using RowWriterMaker = std::function<std::unique_ptr<RowWriter>(
    std::ostream& out, int32_t width, int32_t height, const std::string& scratchBeside)>;

// The output name that stands for standard output.
constexpr const char* kStandardOutputName = "-";

struct CommandLineIo {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;              // err is a terminal: keep a progress line on it
    std::function<bool()> interrupted;  // polled between rows
    RowWriterMaker pngWriter = {};      // writes names ending in ".png"; empty: refused
    const std::atomic<int32_t>* interruptRequest = nullptr;  // read inside long rows too
    // Whether a file is a whole PNG picture of a size (a sequence's finished frames); empty:
    // only a file's existence counts.
    std::function<bool(const std::string& path, int32_t width, int32_t height)> pngComplete = {};
};

// Writes one picture to a file (bitmap or PNG by its name) through a temporary file, with
// the command line's messages and progress; returns the exit status.
int ExportPicture(const Picture& picture, const std::string& outPath, int32_t width,
                  int32_t height, CommandLineIo& io);

constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitInterrupted = 130;

// The picture a request renders: the template's, or the document's picture (the document's
// own messages and any refusal go to err), with the request's window and limit applied.
// Returns kExitOk, kExitIoError (the document could not be used) or kExitBadArguments (the
// window cannot be a picture's), having written the reason to err.
int LoadExportPicture(const ExportRequest& request, Picture& picture, std::ostream& err);

// Runs the command line; returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, CommandLineIo& io);

// Whether the program's arguments ask for the command line rather than the window: any option
// before "--" other than the window toolkit's own (-style, -platform, ...). Unknown options
// are thus refused by the command line, with a message, before any window could open.
bool IsCommandLineRequest(int argc, const char* const* argv);
// The program's entry for such arguments: real streams, interrupt handling, exit status.
int CommandLineMain(int argc, const char* const* argv, RowWriterMaker pngWriter = {},
                    std::function<bool(const std::string&, int32_t, int32_t)> pngComplete = {});
// The flag that the program's stop signals (Ctrl-C, SIGTERM, SIGHUP) raise, and their handler
// installed (true) or the previous handlers back (false).
std::atomic<int32_t>& InterruptFlag();
void CatchStopSignals(bool on);

}  // namespace zel
