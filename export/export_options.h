#pragma once
// The options of a command-line export, read into a plain request and applied to the picture
// they choose, free of any stream, file or platform, so that every program that exports from
// the command line reads them the same way:
//   --export OUT [--size WxH] [--template NAME | --document FILE [--picture N]]
//   [--centre RE,IM] [--width W] [--limit N] [--values FILE]

#include <cstdint>
#include <string>
#include <vector>

#include "model/app_pictures.h"
#include "model/deep_window.h"

namespace zel {

struct Picture;
class MethodLookup;

struct ExportRequest {
    std::string outPath;
    int32_t width = 1024;
    int32_t height = 768;
    TemplateId picture = TemplateId::Default;
    std::string documentPath;   // when not empty: render a picture of this document
    int32_t pictureNumber = 1;  // 1-based number of the document's picture
    // The window, when either part is given: centre -+ planeWidth / 2 across and centre -+
    // planeWidth x height / width / 2 upwards (square pixels). The part not given is the
    // chosen picture's own.
    std::string centreRe;       // exact decimal text; empty: the picture's centre
    std::string centreIm;
    WideNumber planeWidth;      // 0: the picture's width
    int32_t limit = 0;          // the picture's iteration limit (OO_ITERAT); 0: its own
    std::string valuesPath;     // when not empty: the escape values are written here too
    bool help = false;
    bool version = false;

    bool SetsWindow() const { return !centreRe.empty() || planeWidth.mantissa != 0.0; }
};

// The largest iteration limit --limit takes.
constexpr int32_t kMaxExportLimit = 1 << 30;

// The names --template takes, separated by ", ".
std::string ExportTemplateList();

// Fills the request from the arguments (without the program name). Returns "" or the
// one-line reason why the arguments are refused.
std::string ParseExportArguments(const std::vector<std::string>& args, ExportRequest& request);

// Applies the request's window and limit to the chosen picture. The window's four doubles
// become its bounds, each rounded once, and the picture keeps the exact window beside them;
// the limit is taken as reading a stored record takes it, so the palette stays whole (see
// LimitRange). Returns "" or the one-line reason why the window cannot be a picture's.
std::string ApplyExportWindow(const ExportRequest& request, Picture& picture,
                              const MethodLookup& methods);

// The iteration limits a picture's palette and expansion allow.
struct LimitRange {
    int32_t lowest = 1;
    int32_t highest = kMaxExportLimit;
};
LimitRange AllowedLimits(const Picture& picture);

// The picture's centre as exact decimal text: the deep window's own, else the midpoint of
// the four doubles written out in full.
void PictureCentre(const Picture& picture, std::string& re, std::string& im);

}  // namespace zel
