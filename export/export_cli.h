#pragma once
// The command-line export: `zel --export OUT.bmp [--size WxH] [--template NAME]` renders the
// picture of a built-in template to a bitmap file without any window (a name ending in ".png"
// gives a PNG file with the same pixels); with `--document FILE.zel [--picture N]` it renders
// picture N of a saved document instead.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/row_writer.h"
#include "model/app_pictures.h"

namespace zel {

struct Picture;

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
ExportResult RenderImage(const Picture& picture, int32_t width, int32_t height, RowWriter& writer,
                         const std::function<bool(int32_t rowsDone)>& onRow = {},
                         const std::atomic<int32_t>* stopRequest = nullptr);

// Where a PNG export whose temporary file is `temporary` keeps its rows: a short name in that
// folder, so the scratch file's own suffix fits even beside the longest names; a system folder
// when there is no temporary file (a device or FIFO is written directly).
std::string PngScratchBeside(const std::string& temporary);

// Makes the writer of a format that lives outside this library (PNG): the stream, the size and
// a path beside which the writer may keep a scratch file.
using RowWriterMaker = std::function<std::unique_ptr<RowWriter>(
    std::ostream& out, int32_t width, int32_t height, const std::string& scratchBeside)>;

struct ExportRequest {
    std::string outPath;
    int32_t width = 1024;
    int32_t height = 768;
    TemplateId picture = TemplateId::Default;
    std::string documentPath;   // when not empty: render a picture of this document
    int32_t pictureNumber = 1;  // 1-based number of the document's picture
    bool help = false;
    bool version = false;
};

// The output name that stands for standard output.
constexpr const char* kStandardOutputName = "-";

// Fills the request from the arguments (without the program name). Returns "" or the
// one-line reason why the arguments are refused.
std::string ParseExportArguments(const std::vector<std::string>& args, ExportRequest& request);

struct CommandLineIo {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;              // err is a terminal: keep a progress line on it
    std::function<bool()> interrupted;  // polled between rows
    RowWriterMaker pngWriter = {};      // writes names ending in ".png"; empty: refused
    const std::atomic<int32_t>* interruptRequest = nullptr;  // read inside long rows too
};

constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitInterrupted = 130;

// Runs the command line; returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, CommandLineIo& io);

// Whether the program's arguments ask for the command line rather than the window: any option
// before "--" other than the window toolkit's own (-style, -platform, ...). Unknown options
// are thus refused by the command line, with a message, before any window could open.
bool IsCommandLineRequest(int argc, const char* const* argv);
// The program's entry for such arguments: real streams, interrupt handling, exit status.
int CommandLineMain(int argc, const char* const* argv, RowWriterMaker pngWriter = {});

}  // namespace zel
