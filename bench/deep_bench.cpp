// Deep pictures: agreement with the MPFR-per-pixel reference on a table of locations and
// widths, speed against that reference and in whole pictures, the cost of raising the limit,
// and how soon a stop takes effect while a reference orbit is computed.
//
//   deep_bench check [PIXELS]      table of locations x widths (sparse grid + small picture)
//   deep_bench speed [RUNS]        1e-100 / 1e-1000 at 1024 x 768, and the MPFR ratio
//   deep_bench limits              limits 10^4, 10^5, 10^6 at one deep location
//   deep_bench stop                stop latency during the reference orbit
// Times are wall-clock medians of a few runs; the machine is shared, so compare ratios.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/deep_render.h"
#include "engine/row_pipeline.h"
#include "model/big_float.h"
#include "tests/deep_reference.h"

namespace {

using namespace zel;
using deep_test::Agreement;
using deep_test::Location;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string Text(mpfr_srcptr v, int digits)
{
    std::vector<char> buffer(std::size_t(digits) + 64);
    mpfr_snprintf(buffer.data(), buffer.size(), "%.*Re", digits, v);
    return buffer.data();
}

int DigitsFor(const std::string& width)
{
    WideNumber w;
    ReadWide(width, w);
    return int(-double(w.exponent) * 0.30103) + 40;
}

mpfr_prec_t BitsFor(const std::string& width)
{
    return mpfr_prec_t(double(DigitsFor(width)) * 3.33) + 64;
}

// centre + (fx + fy i) x width, as decimal text.
Location Offset(const char* name, const char* re, const char* im, double fx, double fy,
                const std::string& width)
{
    const mpfr_prec_t bits = BitsFor(width);
    BigFloat x(bits), y(bits), w(bits);
    x.SetDecimal(re);
    y.SetDecimal(im);
    w.SetDecimal(width);
    BigFloat t(bits);
    mpfr_mul_d(t.get(), w.get(), fx, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), t.get(), MPFR_RNDN);
    mpfr_mul_d(t.get(), w.get(), fy, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), t.get(), MPFR_RNDN);
    const int digits = DigitsFor(width);
    return Location{name, Text(x.get(), digits), Text(y.get(), digits)};
}

double Log2Abs(mpfr_srcptr a, mpfr_srcptr b)
{
    BigFloat n(64), s(64);
    mpfr_sqr(n.get(), a, MPFR_RNDN);
    mpfr_sqr(s.get(), b, MPFR_RNDN);
    mpfr_add(n.get(), n.get(), s.get(), MPFR_RNDN);
    if (mpfr_zero_p(n.get()))
        return -1e18;
    long e = 0;
    const double m = mpfr_get_d_2exp(&e, n.get(), MPFR_RNDN);
    return 0.5 * (std::log2(m) + double(e));
}

using Orbit = DerivativeOrbit;

double Log2Width(const std::string& width)
{
    WideNumber r;
    ReadWide(width, r);
    return std::log2(r.mantissa) + double(r.exponent);
}

// The Misiurewicz point of this pre-period and period nearest the seed.
Orbit Misiurewicz(const char* re, const char* im, int32_t pre, int32_t period,
                  const std::string& width)
{
    Orbit o(BitsFor(width));
    o.cx.SetDecimal(re);
    o.cy.SetDecimal(im);
    NewtonPoint(o.cx, o.cy, pre, period, Log2Width(width) - 80.0);
    return o;
}

// The nucleus of the lowest-period minibrot within the square root of a width of the orbit's
// c (close to a Misiurewicz point such a minibrot is about a width across): the period by the
// ball method, then Newton's method.
Location Nucleus(const char* name, Orbit& o, const std::string& width, int32_t& period)
{
    const double logR = Log2Width(width);
    const double logSearch = logR / 2.0;
    o.Reset();
    period = 0;
    for (int32_t n = 1; n < 100000; ++n) {
        o.Step();
        const double z = Log2Abs(o.x.get(), o.y.get());
        if (z > 10.0)
            break;
        if (z < Log2Abs(o.dx.get(), o.dy.get()) + logSearch) {
            period = n;
            break;
        }
    }
    if (period > 0)
        NewtonPoint(o.cx, o.cy, 0, period, logR - 80.0);
    const int digits = DigitsFor(width);
    return Location{name, Text(o.cx.get(), digits), Text(o.cy.get(), digits)};
}

// The locations of the table at one width.
std::vector<Location> LocationsAt(const std::string& width, std::vector<std::string>& notes)
{
    std::vector<Location> at;
    const int digits = DigitsFor(width);
    // M(4,1), the tip of the period-3 bulb's antenna, and the minibrot nearest it.
    Orbit tip = Misiurewicz("-0.1010963638456221", "0.9562865108091415", 4, 1, width);
    const Location tipPoint{"", Text(tip.cx.get(), digits), Text(tip.cy.get(), digits)};
    int32_t period = 0;
    at.push_back(Nucleus("near a minibrot", tip, width, period));
    notes.push_back("minibrot period " + std::to_string(period));
    // M(3,1) (-0.228 + 1.115i) has a rotating multiplier: the set winds around it. A third of a
    // width off it.
    Orbit spiral = Misiurewicz("-0.2282", "1.1151", 3, 1, width);
    at.push_back(Offset("in a spiral", Text(spiral.cx.get(), digits).c_str(),
                        Text(spiral.cy.get(), digits).c_str(), 0.31, 0.17, width));
    at.push_back(Location{"on a filament", "-1.99", "0"});
    at.push_back(Location{"inside a large bulb", "-1.0000000000000000000001", "0.00000000000000000000013"});
    at.push_back(Location{"on a Misiurewicz point", tipPoint.re, tipPoint.im});
    at.push_back(Offset("reference escapes early", "0", "1", 0.3, 0.2, width));
    return at;
}

int32_t LimitFor(const std::string& width)
{
    WideNumber w;
    ReadWide(width, w);
    const double digits = -double(w.exponent) * 0.30103;
    return std::max<int32_t>(2000, int32_t(digits * 6));
}

// Horizontal neighbours with equal values: blocks raise it, smearing too.
double EqualNeighbours(const std::vector<int32_t>& v, int32_t stride, int32_t rows)
{
    int64_t same = 0, all = 0;
    for (int32_t r = 3; r < rows - 3; ++r)
        for (int32_t c = 3; c + 1 < stride - 3; ++c) {
            same += v[std::size_t(r) * stride + c] == v[std::size_t(r) * stride + c + 1];
            ++all;
        }
    return all ? double(same) / double(all) : 0.0;
}

int Check(int32_t side)
{
    const char* widths[] = {"1e-20", "1e-50", "1e-100", "1e-300", "1e-600", "1e-1000"};
    std::printf("| width | location | limit | sparse grid equal | whole %dx%d equal | off > 1 count | equal neighbours engine / MPFR |\n", side, side * 3 / 4);
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const char* width : widths) {
        std::vector<std::string> notes;
        const std::vector<Location> locations = LocationsAt(width, notes);
        const int32_t limit = LimitFor(width);
        for (const Location& at : locations) {
            // The sparse grid: every 16th pixel of a 256 x 192 picture.
            const int32_t gw = 256, gh = 192;
            Picture grid = deep_test::DeepPicture(at, width, gw, gh, limit);
            const std::vector<int32_t> gv = deep_test::EngineValues(grid, gw, gh, 2);
            const deep_test::MpfrPixels gt(grid, gw, gh);
            Agreement sparse;
            for (int32_t r = 3; r < gh + 3; r += 16)
                for (int32_t c = 3; c < gw + 3; c += 16)
                    deep_test::Compare(gv[std::size_t(r) * (gw + 6) + c], gt.Value(r, c), 20, sparse);
            // A small whole picture.
            const int32_t sw = side, sh = side * 3 / 4;
            Picture small = deep_test::DeepPicture(at, width, sw, sh, limit);
            const std::vector<int32_t> sv = deep_test::EngineValues(small, sw, sh, 2);
            const deep_test::MpfrPixels st(small, sw, sh);
            std::vector<int32_t> tv(sv.size());
            Agreement whole;
            for (int32_t r = 0; r < sh + 6; ++r)
                for (int32_t c = 0; c < sw + 6; ++c) {
                    tv[std::size_t(r) * (sw + 6) + c] = st.Value(r, c);
                    if (r >= 3 && r < sh + 3 && c >= 3 && c < sw + 3)
                        deep_test::Compare(sv[std::size_t(r) * (sw + 6) + c], tv[std::size_t(r) * (sw + 6) + c], 20, whole);
                }
            std::printf("| %s | %s | %d | %lld/%lld | %lld/%lld | %lld | %.3f / %.3f |\n", width,
                        at.name, limit, (long long)sparse.equal, (long long)sparse.pixels,
                        (long long)whole.equal, (long long)whole.pixels,
                        (long long)(sparse.offByMoreThanOneCount + whole.offByMoreThanOneCount),
                        EqualNeighbours(sv, sw + 6, sh + 6), EqualNeighbours(tv, sw + 6, sh + 6));
            std::fflush(stdout);
        }
        for (const std::string& n : notes)
            std::printf("(at %s: %s)\n", width, n.c_str());
    }
    return 0;
}

// Whole picture through the pipeline with colours (no file): seconds.
double Render(const Picture& p, int32_t w, int32_t h, int threads, bool fresh)
{
    if (fresh)
        ClearDeepOrbits();
    RowPipeline pipeline(threads);
    const PipelineJob job = WholeFrameJob(p, w, h, true);
    PipelineHooks hooks;
    const auto start = Clock::now();
    pipeline.DrawJob(job, hooks);
    return Seconds(start);
}

int Speed(int runs)
{
    for (const char* width : {"1e-100", "1e-1000"}) {
        std::vector<std::string> notes;
        const std::vector<Location> locations = LocationsAt(width, notes);
        for (const Location* at : {&locations[1], &locations[0]}) {
            const int32_t limit = 100000;
            const Picture p = deep_test::DeepPicture(*at, width, 1024, 768, limit);
            std::vector<double> reference, rows;
            DeepJob job;
            for (int i = 0; i < runs; ++i) {
                ClearDeepOrbits();
                const auto start = Clock::now();
                PrepareDeepJob(p, PixelRect{0, 0, 1024, 768}, -3, -3, true, limit, nullptr, job);
                reference.push_back(Seconds(start));
                // The job finds the kept orbit: its time is the rows' (and colouring's).
                rows.push_back(Render(p, 1024, 768, 0, false));
            }
            const DeepOrbitStats s = StatsOf(job);
            std::printf("%s %s, limit %d, 1024x768, both threads: reference and tables %.2f s + rows "
                        "%.2f s = %.2f s (orbit %lld steps%s, %lld bits, %s, %lld BLA entries, %.1f MB)\n",
                        width, at->name, limit, Median(reference), Median(rows),
                        Median(reference) + Median(rows), (long long)s.length,
                        s.period ? (", nucleus of period " + std::to_string(s.period)).c_str() : "",
                        (long long)s.bits, s.wide ? "FloatExp" : "double", (long long)s.blaEntries,
                        double(s.bytes) / 1e6);
            // MPFR per pixel on a sample against the engine's time per pixel.
            const deep_test::MpfrPixels truth(p, 1024, 768);
            const auto start = Clock::now();
            int samples = 0;
            for (int32_t r = 100; r < 768 && Seconds(start) < 20.0; r += 97)
                for (int32_t c = 100; c < 1024 && Seconds(start) < 20.0; c += 131, ++samples)
                    (void)truth.Value(r, c);
            const double mpfrPerPixel = Seconds(start) / samples;
            const double enginePerPixel = (Median(reference) + Median(rows)) / (1024.0 * 768.0);
            std::printf("  MPFR per pixel %.3f ms (%d samples), engine %.3f us per pixel with its "
                        "reference: %.0fx\n",
                        mpfrPerPixel * 1e3, samples, enginePerPixel * 1e6, mpfrPerPixel / enginePerPixel);
            std::fflush(stdout);
        }
    }
    return 0;
}

int Limits()
{
    const char* width = "1e-100";
    std::vector<std::string> notes;
    const std::vector<Location> locations = LocationsAt(width, notes);
    for (const Location* at : {&locations[1], &locations[0]}) {
        for (const bool bla : {true, false}) {
            SetDeepBlaEnabled(bla);
            for (int32_t limit : {10000, 100000, 1000000}) {
                // Without BLA, or inside the minibrot, the largest limit takes minutes here.
                if (limit > 100000 && (!bla || at == &locations[0]))
                    continue;
                const Picture p = deep_test::DeepPicture(*at, width, 320, 240, limit);
                std::vector<double> whole;
                for (int i = 0; i < 3; ++i)
                    whole.push_back(Render(p, 320, 240, 0, true));
                std::printf("%s %s, BLA %s, limit %d, 320x240: %.3f s\n", width, at->name,
                            bla ? "on" : "off", limit, Median(whole));
                std::fflush(stdout);
            }
        }
    }
    SetDeepBlaEnabled(true);
    return 0;
}

int Stop()
{
    for (const char* width : {"1e-100", "1e-1000", "1e-5000"}) {
        std::vector<std::string> notes;
        const Location at{"on a filament", "-1.99", "0"};
        const Picture p = deep_test::DeepPicture(at, width, 1024, 768, 1 << 24);
        std::vector<double> latency;
        for (int i = 0; i < 5; ++i) {
            ClearDeepOrbits();
            std::atomic<int32_t> stop{0};
            Clock::time_point asked;
            std::thread worker([&] {
                DeepJob job;
                PrepareDeepJob(p, PixelRect{0, 0, 1024, 768}, 0, 0, true, 1 << 24, &stop, job);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            asked = Clock::now();
            stop.store(16);
            worker.join();
            latency.push_back(Seconds(asked) * 1e3);
        }
        std::printf("%s: stop during the reference orbit took effect in %.2f ms (median of 5, max %.2f)\n",
                    width, Median(latency), *std::max_element(latency.begin(), latency.end()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "where") { std::vector<std::string> n; for (auto& l : LocationsAt(argv[2], n)) std::printf("%s|%s|%s\n", l.name, l.re.c_str(), l.im.c_str()); for (auto& x : n) std::printf("%s\n", x.c_str()); return 0; }
    const std::string what = argc > 1 ? argv[1] : "check";
    if (what == "check")
        return Check(argc > 2 ? std::atoi(argv[2]) : 32);
    if (what == "speed")
        return Speed(argc > 2 ? std::atoi(argv[2]) : 3);
    if (what == "limits")
        return Limits();
    if (what == "stop")
        return Stop();
    std::fprintf(stderr, "usage: deep_bench check [PIXELS] | speed | limits | stop\n");
    return 2;
}
