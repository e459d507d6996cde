#include "export/sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <tuple>
#include <vector>

#include "export/export_cli.h"
#include "model/big_float.h"
#include "model/deep_window.h"
#include "numbers/format.h"

namespace zel {

namespace {

constexpr const char* kSequenceUsage =
    "usage: zel --sequence DIR --from A --to B --frames N [--size WxH] [--document FILE.zel]\n"
    "                  [--centre RE,IM] [--width W] [--limit N]";

struct Axis {
    double low, high;
};

// One axis of frame t: the extent changes by a constant factor per frame, and the centre
// moves in step with it, so that one point of the plane stays where it is on the screen.
Axis AxisAt(Axis a, Axis b, double t)
{
    const double wa = a.high - a.low, wb = b.high - b.low;
    const double ca = (a.high + a.low) / 2, cb = (b.high + b.low) / 2;
    const double w = wa * std::pow(wb / wa, t);
    // Centre = cb + (ca - cb) * (w - wb) / (wa - wb): linear in the extent. Equal extents
    // (a pan) move the centre evenly instead.
    const double c = wa == wb ? ca + (cb - ca) * t : cb + (ca - cb) * ((w - wb) / (wa - wb));
    return {c - w / 2, c + w / 2};
}

// One axis of an end picture in arbitrary precision: its centre and its extent.
struct DeepAxis {
    BigFloat centre{64};
    WideNumber extent;
};

void SetFromWide(mpfr_ptr target, const WideNumber& value)
{
    mpfr_set_d(target, value.mantissa, MPFR_RNDN);
    mpfr_mul_2si(target, target, long(value.exponent), MPFR_RNDN);
}

// The two axes of a picture: its deep window when it has one, else its four doubles (their
// centres and extents are exact in enough bits).
void EndAxes(const Picture& p, DeepAxis& x, DeepAxis& y)
{
    if (DeepWindowMatches(p)) {
        for (auto [axis, text, extent] : {std::tuple{&x, &p.deep.centreRe, p.deep.width},
                                          std::tuple{&y, &p.deep.centreIm, p.deep.height}}) {
            mpfr_set_prec(axis->centre.get(), mpfr_prec_t(text->size() * 4 + 64));
            axis->centre.SetDecimal(*text);
            axis->extent = extent;
        }
        return;
    }
    constexpr mpfr_prec_t kExactBits = 2200;
    for (auto [axis, low, high] : {std::tuple{&x, p.xmin, p.xmax}, std::tuple{&y, p.ymin, p.ymax}}) {
        BigFloat a(kExactBits), b(kExactBits);
        mpfr_set_d(a.get(), low, MPFR_RNDN);
        mpfr_set_d(b.get(), high, MPFR_RNDN);
        mpfr_set_prec(axis->centre.get(), kExactBits);
        mpfr_add(axis->centre.get(), a.get(), b.get(), MPFR_RNDN);
        mpfr_div_2ui(axis->centre.get(), axis->centre.get(), 1, MPFR_RNDN);
        mpfr_sub(a.get(), b.get(), a.get(), MPFR_RNDN);
        long e = 0;
        const double m = mpfr_get_d_2exp(&e, a.get(), MPFR_RNDN);
        axis->extent = WideNumber::Make(m, e);
    }
}

double Log2(const WideNumber& v)
{
    return std::log2(v.mantissa) + double(v.exponent);
}

// Decimal text of a number, with as many digits as its precision holds.
std::string DecimalText(mpfr_srcptr value)
{
    if (mpfr_zero_p(value))
        return "0";
    const auto digits = std::size_t(double(mpfr_get_prec(value)) * 0.30103) + 3;
    std::vector<char> buffer(digits + 8);
    mpfr_exp_t e10 = 0;
    mpfr_get_str(buffer.data(), &e10, 10, digits, value, MPFR_RNDN);
    std::string mantissa(buffer.data()), text;
    if (mantissa.front() == '-') {
        text = "-";
        mantissa.erase(0, 1);
    }
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    return text + "0." + mantissa + "e" + std::to_string(int64_t(e10));
}

// Axis t of the way from a to b: the extent by a constant factor per step, the centre moved
// in step with it so that one point stays in place, in as many bits as the extent needs.
void DeepAxisAt(const DeepAxis& a, const DeepAxis& b, double t, std::string& centre,
                WideNumber& extent)
{
    const double lk = (1 - t) * Log2(a.extent) + t * Log2(b.extent);
    const double whole = std::floor(lk);
    extent = WideNumber::Make(std::exp2(lk - whole), int64_t(whole));
    constexpr mpfr_prec_t kFactorBits = 128;
    BigFloat f(kFactorBits), wa(kFactorBits), wb(kFactorBits), wk(kFactorBits);
    if (a.extent == b.extent) {
        mpfr_set_d(f.get(), 1 - t, MPFR_RNDN);
    } else {
        SetFromWide(wa.get(), a.extent);
        SetFromWide(wb.get(), b.extent);
        SetFromWide(wk.get(), extent);
        mpfr_sub(wk.get(), wk.get(), wb.get(), MPFR_RNDN);
        mpfr_sub(wa.get(), wa.get(), wb.get(), MPFR_RNDN);
        mpfr_div(f.get(), wk.get(), wa.get(), MPFR_RNDN);
    }
    // Bits from the centre's size down to well below a pixel of the frame.
    long magnitude = 1;
    for (mpfr_srcptr c : {a.centre.get(), b.centre.get()}) {
        if (!mpfr_zero_p(c))
            magnitude = std::max<long>(magnitude, long(mpfr_get_exp(c)));
    }
    const auto bits = mpfr_prec_t(std::max<long>(64, magnitude - long(extent.exponent) + 96));
    BigFloat c(bits), d(bits);
    mpfr_sub(d.get(), a.centre.get(), b.centre.get(), MPFR_RNDN);
    mpfr_mul(d.get(), d.get(), f.get(), MPFR_RNDN);
    mpfr_add(c.get(), b.centre.get(), d.get(), MPFR_RNDN);
    centre = DecimalText(c.get());
}

uint32_t BlendColour(uint32_t a, uint32_t b, int32_t step, int32_t steps)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t(a >> shift & 0xFF), cb = int32_t(b >> shift & 0xFF);
        out |= uint32_t(ca + (cb - ca) * step / steps) << shift;
    }
    return out;
}

bool ParseCount(const std::string& text, int32_t& value)
{
    if (text.empty() || text.size() > 5)
        return false;
    int32_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    value = v;
    return true;
}

void PrintSequenceHelp(std::ostream& out)
{
    out << kSequenceUsage << "\n"
        << "\n"
        << "Writes the frames of a zoom from picture A to picture B as frame00001.png,\n"
        << "frame00002.png, ... in DIR (made when missing). Each frame's width and height are a\n"
        << "constant factor of the frame before, and the zoom keeps one point of the plane in\n"
        << "place. The frames are coloured with B's palettes; when A's and B's palettes have\n"
        << "the same entries and weights and differ only in colours, the colours are blended\n"
        << "from A's to B's along the way. A rerun makes only the frames that are missing or\n"
        << "damaged, so a stopped job resumes where it was.\n"
        << "  --from A, --to B   template names (" << ExportTemplateList() << "),\n"
        << "                     or picture numbers of the document given with --document\n"
        << "  --frames N         2..99999 frames\n"
        << "  --size WxH         each frame's size, each side 16..20000 (default 1024x768)\n"
        << "  --document FILE    the document whose pictures --from and --to number\n"
        << "  --centre RE,IM, --width W, --limit N\n"
        << "                     B's window and limit, as zel --export takes them\n";
}

}  // namespace

bool IsSequenceRequest(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        if (a == "--sequence" || a.rfind("--sequence=", 0) == 0)
            return true;
    }
    return false;
}

std::string ParseSequenceArguments(const std::vector<std::string>& args, SequenceRequest& request,
                                   std::ostream& err)
{
    std::string fromText, toText;
    bool haveFolder = false, haveFrames = false;
    // The options a sequence shares with an export (size, document, and the end's window
    // and limit) are read by the export's own parser, as the end picture's request.
    std::vector<std::string> shared = {"--export=frames"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        const std::size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        if (name == "--help" || name == "-h") {
            request.help = true;
            continue;
        }
        if (name == "--export" || name == "--values" || name == "--template" || name == "--picture")
            return name + " is not an option of a sequence";
        if (name != "--sequence" && name != "--from" && name != "--to" && name != "--frames") {
            shared.push_back(args[i]);
            // A value that follows its option goes with it.
            if (!inlineValue && name.rfind("--", 0) == 0 && i + 1 < args.size())
                shared.push_back(args[++i]);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return name + " needs a value";
            value = args[++i];
            if (!value.empty() && value[0] == '-')
                return name + " needs a value, not '" + value + "'";
        }
        if (value.empty())
            return name + " needs a value";
        std::string* text = name == "--from" ? &fromText : name == "--to" ? &toText : nullptr;
        bool* seen = name == "--sequence" ? &haveFolder : name == "--frames" ? &haveFrames : nullptr;
        if ((text != nullptr && !text->empty()) || (seen != nullptr && *seen))
            return name + " is given twice";
        if (text != nullptr) {
            *text = value;
            continue;
        }
        *seen = true;
        if (name == "--sequence") {
            request.folder = value;
        } else if (!ParseCount(value, request.frames) || request.frames < 2 ||
                   request.frames > kMaxSequenceFrames) {
            return "bad frame count '" + value + "': give a whole number 2..99999";
        }
    }
    if (request.help)
        return {};
    ExportRequest end;
    if (std::string reason = ParseExportArguments(shared, end); !reason.empty())
        return reason;
    if (!haveFolder)
        return "--sequence DIR is required";
    if (fromText.empty() || toText.empty())
        return "--from and --to are required";
    if (!haveFrames)
        return "--frames N is required";
    request.width = end.width;
    request.height = end.height;

    // The start is picture A as it stands; the end is B with the window and limit given.
    ExportRequest start;
    start.width = end.width;
    start.height = end.height;
    start.documentPath = end.documentPath;
    ExportRequest* ends[2] = {&start, &end};
    const std::string* names[2] = {&fromText, &toText};
    for (int k = 0; k < 2; ++k) {
        if (end.documentPath.empty()) {
            ExportRequest named;
            const std::string reason =
                ParseExportArguments({"--export=frames", "--template", *names[k]}, named);
            if (!reason.empty())
                return reason;
            ends[k]->picture = named.picture;
        } else if (!ParseCount(*names[k], ends[k]->pictureNumber) || ends[k]->pictureNumber < 1) {
            return "bad picture number '" + *names[k] + "': give a whole number from 1";
        }
    }
    if (LoadExportPicture(start, request.from, err) != kExitOk)
        return "picture A cannot be used";
    if (LoadExportPicture(end, request.to, err) != kExitOk)
        return "picture B cannot be used";
    return {};
}

bool PalettesShared(const Picture& a, const Picture& b)
{
    for (int o : {OO_PALETT, OO_COLORS, OO_TOPPAL, OO_BOTPAL}) {
        if (a.options[o] != b.options[o])
            return false;
    }
    for (int i = 0; i < kPaletteSize; ++i) {
        if (a.middle[i].weight != b.middle[i].weight || a.top[i].weight != b.top[i].weight ||
            a.bottom[i].weight != b.bottom[i].weight)
            return false;
    }
    return a.upperColor.weight == b.upperColor.weight &&
           a.borderColor.weight == b.borderColor.weight;
}

Picture SequenceFrame(const Picture& from, const Picture& to, int32_t frame, int32_t frames)
{
    Picture p;
    p.CopyFrom(to);
    const int32_t steps = frames - 1;
    if (frame <= 0) {
        p.xmin = from.xmin;
        p.xmax = from.xmax;
        p.ymin = from.ymin;
        p.ymax = from.ymax;
        p.deep = DeepWindowMatches(from) ? from.deep : DeepWindow{};
    } else if (frame < steps && (DeepWindowMatches(from) || DeepWindowMatches(to))) {
        // An end deeper than doubles hold: the frame's window in arbitrary precision, the
        // doubles its rounding.
        const double t = double(frame) / steps;
        DeepAxis ax, ay, bx, by;
        EndAxes(from, ax, ay);
        EndAxes(to, bx, by);
        DeepWindow window;
        DeepAxisAt(ax, bx, t, window.centreRe, window.width);
        DeepAxisAt(ay, by, t, window.centreIm, window.height);
        const PlaneBounds bounds = RoundedBounds(window);
        p.xmin = bounds.xmin;
        p.xmax = bounds.xmax;
        p.ymin = bounds.ymin;
        p.ymax = bounds.ymax;
        p.deep = window;
    } else if (frame < steps) {
        p.deep = DeepWindow{};
        const double t = double(frame) / steps;
        const Axis x = AxisAt({from.xmin, from.xmax}, {to.xmin, to.xmax}, t);
        const Axis y = AxisAt({from.ymin, from.ymax}, {to.ymin, to.ymax}, t);
        p.xmin = x.low;
        p.xmax = x.high;
        p.ymin = y.low;
        p.ymax = y.high;
    }
    if (PalettesShared(from, to)) {
        const int32_t step = std::clamp(frame, 0, steps);
        for (int i = 0; i < kPaletteSize; ++i) {
            p.middle[i].color = BlendColour(from.middle[i].color, to.middle[i].color, step, steps);
            p.top[i].color = BlendColour(from.top[i].color, to.top[i].color, step, steps);
            p.bottom[i].color = BlendColour(from.bottom[i].color, to.bottom[i].color, step, steps);
        }
        p.upperColor.color = BlendColour(from.upperColor.color, to.upperColor.color, step, steps);
        p.borderColor.color = BlendColour(from.borderColor.color, to.borderColor.color, step, steps);
    }
    return p;
}

std::string FrameFileName(int32_t frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.png", int(frame + 1));
    return name;
}

std::vector<int32_t> FramesToMake(const SequenceRequest& request, const CommandLineIo& io)
{
    std::vector<int32_t> frames;
    for (int32_t k = 0; k < request.frames; ++k) {
        const std::string path = (std::filesystem::path(request.folder) / FrameFileName(k)).string();
        std::error_code ec;
        const bool exists = std::filesystem::is_regular_file(path, ec);
        const bool complete =
            exists && (!io.pngComplete || io.pngComplete(path, request.width, request.height));
        if (!complete)
            frames.push_back(k);
    }
    return frames;
}

std::string PrepareSequenceFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return ec.message();
    if (!std::filesystem::is_directory(folder, ec))
        return "it is not a folder";
    return {};
}

int MakeFrame(const SequenceRequest& request, int32_t frame, CommandLineIo& io)
{
    const Picture picture = SequenceFrame(request.from, request.to, frame, request.frames);
    const std::string path = (std::filesystem::path(request.folder) / FrameFileName(frame)).string();
    return ExportPicture(picture, path, request.width, request.height, io);
}

int RunSequence(const std::vector<std::string>& args, CommandLineIo& io)
{
    SequenceRequest request;
    const std::string reason = ParseSequenceArguments(args, request, io.err);
    if (request.help) {
        PrintSequenceHelp(io.out);
        return kExitOk;
    }
    if (!reason.empty()) {
        io.err << "zel: " << reason << "\n" << kSequenceUsage << "  (zel --sequence --help for more)\n";
        return kExitBadArguments;
    }
    if (!io.pngWriter) {
        io.err << "zel: PNG files cannot be written by this program\n";
        return kExitIoError;
    }
    if (const std::string problem = PrepareSequenceFolder(request.folder); !problem.empty()) {
        io.err << "zel: cannot make the folder '" << request.folder << "': " << problem << "\n";
        return kExitIoError;
    }
    const std::vector<int32_t> frames = FramesToMake(request, io);
    io.err << "zel: " << FormatInt(int32_t(frames.size()), 0) << " of "
           << FormatInt(request.frames, 0) << " frames to make\n";
    const bool progress = io.progress;
    io.progress = false;
    int status = kExitOk;
    for (std::size_t i = 0; i < frames.size() && status == kExitOk; ++i) {
        if (progress)
            io.err << "\rzel: frame " << FormatInt(frames[i] + 1, 0) << " ("
                   << FormatInt(int32_t(i + 1), 0) << "/" << FormatInt(int32_t(frames.size()), 0)
                   << ") " << std::flush;
        status = MakeFrame(request, frames[i], io);
    }
    if (progress)
        io.err << "\n";
    io.progress = progress;
    return status;
}

}  // namespace zel
