#include "engine/deep_render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/row_kernels.h"
#include "model/big_float.h"
#include "model/float_exp.h"
#include "model/picture.h"

namespace zel {

namespace {

// Pixel spacings below 2^-960 take FloatExp differences: below it a difference's products with
// BLA coefficients and its rounding near the smallest normal double lose precision.
constexpr int64_t kWideSpacingExponent = -960;
// Reference steps between two looks at the stop request: a few milliseconds at any precision
// a picture can ask for.
constexpr int64_t kOrbitStopSteps = 32;
constexpr int64_t kBlaStopSteps = 1 << 14;
// A BLA step is taken while the difference's square stays below this fraction of the linear
// term. 2^-53 would be exact to double rounding; 2^-32 skips about twice as many steps at a
// minibrot and changed 2 values of 32136 there by one step of a value; 2^-24 changed a few more,
// some by several steps (bench/README.md).
constexpr double kBlaEpsilon = 0x1p-32;
// A BLA step never passes a reference point whose |Z|^2 reaches this: no full value inside a
// skip may escape, so the escape and its two squares always come from single steps.
constexpr double kBlaMaxNorm = 3.9;
constexpr std::size_t kKeptOrbits = 2;

std::atomic<bool> blaEnabled{true};

// Log2 of a positive wide number, roughly.
double Log2(const WideNumber& w)
{
    return std::log2(std::fabs(w.mantissa)) + double(w.exponent);
}

// Complex helpers over double and FloatExp.
inline double Abs(double v) { return std::fabs(v); }
inline FloatExp Abs(const FloatExp& v) { return FloatExp{std::fabs(v.m), v.e}; }
inline double ToD(double v) { return v; }
inline double ToD(const FloatExp& v) { return v.ToDouble(); }
template <typename T> T FromD(double v);
template <> double FromD<double>(double v) { return v; }
template <> FloatExp FromD<FloatExp>(double v) { return FloatExp::FromDouble(v); }
template <typename T> T FromWide(const WideNumber& w);
template <> double FromWide<double>(const WideNumber& w) { return w.ToDouble(); }
template <> FloatExp FromWide<FloatExp>(const WideNumber& w) { return FloatExp::FromWide(w); }
inline double Magnitude(double x, double y) { return std::hypot(x, y); }
inline FloatExp Magnitude(const FloatExp& x, const FloatExp& y)
{
    const FloatExp n = x * x + y * y;
    if (n.m == 0.0)
        return n;
    // n = m x 2^e with 1 <= m < 2: sqrt = sqrt(m x 2^(e mod 2)) x 2^(e div 2).
    const int64_t odd = n.e & 1;
    return FloatExp::Make(std::sqrt(n.m * (odd ? 2.0 : 1.0)), (n.e - odd) / 2);
}
inline bool Positive(double v) { return v > 0.0; }
inline bool Same(double a, double b) { return a == b; }
inline bool Same(const FloatExp& a, const FloatExp& b) { return a.m == b.m && a.e == b.e; }
inline double Divide(double a, double b) { return a / b; }
inline FloatExp Divide(const FloatExp& a, const FloatExp& b) { return FloatExp::Make(a.m / b.m, a.e - b.e); }
inline bool Positive(const FloatExp& v) { return v.m > 0.0; }

template <typename T>
struct Bla {
    T ax, ay, bx, by;  // z -> A z + B c
    T r;               // valid while |z| (taken as |re| + |im|) < r
};

template <typename T>
struct BlaTables {
    std::vector<std::vector<Bla<T>>> levels;  // level k: steps of 2^k from 1 + j 2^k
    int64_t Entries() const
    {
        int64_t n = 0;
        for (const auto& l : levels)
            n += int64_t(l.size());
        return n;
    }
};

}  // namespace

struct DeepOrbit {
    // What the orbit and its tables depend on.
    BigFloat re, im;
    int32_t limit = 0;
    WideNumber width, height;
    mpfr_prec_t bits = 0;
    bool wide = false;

    int64_t length = 0;  // Z_0 .. Z_length are stored
    // Steps computed at most: the limit, or the period of a minibrot's nucleus (whose Z_period
    // is 0, so that a pixel starts its orbit again exactly there).
    int64_t cap = 0;
    // The reference point less the window's centre (a nucleus chosen because the centre's own
    // orbit escaped early), and the nucleus' period (0: the reference is the centre).
    WideNumber offsetRe, offsetIm;
    int32_t period = 0;
    std::vector<double> zx, zy;
    std::vector<FloatExp> wx, wy;  // the same, for wide pictures
    BlaTables<double> bla;
    BlaTables<FloatExp> wideBla;

    DeepOrbit(mpfr_prec_t precision) : re(precision), im(precision), bits(precision) {}

    template <typename T> const std::vector<T>& Xs() const;
    template <typename T> const std::vector<T>& Ys() const;
    template <typename T> const BlaTables<T>& Tables() const;
};

template <> const std::vector<double>& DeepOrbit::Xs<double>() const { return zx; }
template <> const std::vector<double>& DeepOrbit::Ys<double>() const { return zy; }
template <> const std::vector<FloatExp>& DeepOrbit::Xs<FloatExp>() const { return wx; }
template <> const std::vector<FloatExp>& DeepOrbit::Ys<FloatExp>() const { return wy; }
template <> const BlaTables<double>& DeepOrbit::Tables<double>() const { return bla; }
template <> const BlaTables<FloatExp>& DeepOrbit::Tables<FloatExp>() const { return wideBla; }

namespace {

bool StopAsked(const std::atomic<int32_t>* stop)
{
    return stop != nullptr && stop->load(std::memory_order_relaxed) != 0;
}

// Z_{m+1} = Z_m^2 + C from Z_0 = 0 until |Z|^2 > 4 or the limit.
bool ComputeOrbit(DeepOrbit& o, const std::atomic<int32_t>* stop)
{
    const mpfr_prec_t p = o.bits;
    BigFloat x(p), y(p), xx(p), yy(p), xy(p);
    const int64_t limit = std::max<int64_t>(o.cap, 1);
    o.zx.assign(1, 0.0);
    o.zy.assign(1, 0.0);
    o.zx.reserve(std::size_t(std::min<int64_t>(limit + 1, 1 << 20)));
    o.zy.reserve(o.zx.capacity());
    if (o.wide) {
        o.wx.assign(1, FloatExp{});
        o.wy.assign(1, FloatExp{});
    }
    int64_t m = 0;
    while (m < limit) {
        if (m % kOrbitStopSteps == 0 && StopAsked(stop))
            return false;
        mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
        mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
        mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
        mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
        mpfr_add(y.get(), xy.get(), o.im.get(), MPFR_RNDN);
        mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
        mpfr_add(x.get(), x.get(), o.re.get(), MPFR_RNDN);
        ++m;
        const double dx = mpfr_get_d(x.get(), MPFR_RNDN);
        const double dy = mpfr_get_d(y.get(), MPFR_RNDN);
        o.zx.push_back(dx);
        o.zy.push_back(dy);
        if (o.wide) {
            long e = 0;
            double f = mpfr_get_d_2exp(&e, x.get(), MPFR_RNDN);
            o.wx.push_back(FloatExp::Make(f, e));
            f = mpfr_get_d_2exp(&e, y.get(), MPFR_RNDN);
            o.wy.push_back(FloatExp::Make(f, e));
        }
        if (dx * dx + dy * dy > 4.0)
            break;
    }
    o.length = m;
    return true;
}

// Single steps, then each level from pairs of the one below.
template <typename T>
bool BuildBla(const DeepOrbit& o, BlaTables<T>& t, const std::atomic<int32_t>* stop)
{
    const std::vector<T>& xs = o.Xs<T>();
    const std::vector<T>& ys = o.Ys<T>();
    // Bounds the largest |c| of any pixel, margins of a few pixels outside the frame included:
    // the larger extent is more than the half diagonal with room to spare.
    const WideNumber larger = Log2(o.width) >= Log2(o.height) ? o.width : o.height;
    const T cmax = FromWide<T>(WideNumber::Make(std::fabs(larger.mantissa), larger.exponent));
    const T zero = FromD<T>(0.0);
    t.levels.clear();
    const int64_t count = o.length - 1;  // steps m = 1 .. length - 1
    if (count < 1)
        return true;
    std::vector<Bla<T>> level;
    level.resize(std::size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const auto m = std::size_t(i + 1);
        Bla<T>& b = level[std::size_t(i)];
        b.ax = xs[m] * 2.0;
        b.ay = ys[m] * 2.0;
        b.bx = FromD<T>(1.0);
        b.by = zero;
        const double nx = o.zx[m + 1], ny = o.zy[m + 1];
        if (nx * nx + ny * ny >= kBlaMaxNorm)
            b.r = zero;
        else
            b.r = Magnitude(b.ax, b.ay) * kBlaEpsilon;
    }
    int64_t work = 0;
    for (;;) {
        const std::vector<Bla<T>>& below = level;
        const std::size_t pairs = below.size() / 2;
        std::vector<Bla<T>> next(pairs);
        for (std::size_t j = 0; j < pairs; ++j) {
            if (++work % kBlaStopSteps == 0 && StopAsked(stop))
                return false;
            const Bla<T>& x = below[2 * j];
            const Bla<T>& y = below[2 * j + 1];
            Bla<T>& b = next[j];
            b.ax = y.ax * x.ax - y.ay * x.ay;
            b.ay = y.ax * x.ay + y.ay * x.ax;
            b.bx = y.ax * x.bx - y.ay * x.by + y.bx;
            b.by = y.ax * x.by + y.ay * x.bx + y.by;
            const T ax = Magnitude(x.ax, x.ay);
            const T room = y.r - Magnitude(x.bx, x.by) * cmax;
            b.r = Positive(room) && Positive(ax) ? std::min(x.r, Divide(room, ax)) : zero;
        }
        t.levels.push_back(std::move(level));
        if (next.empty())
            break;
        level = std::move(next);
    }
    return true;
}

// After a step: the full value, and a rebase to the start of the orbit when it is smaller than
// the difference (or the orbit ends here).
inline bool Smaller(double fx, double fy, double dx, double dy)
{
    // |f| < |d| needs |f|_1 < sqrt(2) |d|_1: most steps are decided without the hypotenuses.
    const double f1 = std::fabs(fx) + std::fabs(fy), d1 = std::fabs(dx) + std::fabs(dy);
    return f1 < 1.5 * d1 && std::hypot(fx, fy) < std::hypot(dx, dy);
}

// One pixel from z = 0 to its count; false when a stop request gave it up.
template <typename T>
bool DeepPixel(const DeepOrbit& o, const T& cx, const T& cy, RowKernelArgs& a, int32_t& budget,
               int32_t& value)
{
    const std::vector<T>& Zx = o.Xs<T>();
    const std::vector<T>& Zy = o.Ys<T>();
    const double* zx = o.zx.data();
    const double* zy = o.zy.data();
    const BlaTables<T>& tables = o.Tables<T>();
    const int levels = blaEnabled.load(std::memory_order_relaxed) ? int(tables.levels.size()) : 0;
    const int64_t end = o.length;
    const int32_t limit = a.limit;
    T dx = FromD<T>(0.0), dy = FromD<T>(0.0);
    int64_t m = 0;
    int32_t n = 0;
    double s = 0.0, prev = 0.0;
    // The full value at an earlier rebase, and when to keep the next.
    T savedX = FromD<T>(0.0), savedY = savedX;
    bool saved = false;
    int64_t rebases = 0, nextSave = 16;
    for (;;) {
        if (n + 1 >= limit) {
            value = PixelValue(a, limit, s, prev);
            return true;
        }
        if (s >= 4.0) {
            value = PixelValue(a, n + 1, s, prev);
            return true;
        }
        if (--budget <= 0) {
            budget = kStopCheckIterations;
            if (RowStopRequested(a.stop))
                return false;
        }
        int best = -1;
        if (m >= 1 && levels > 0) {
            // The longest valid skip that starts here and ends before the limit.
            const T d1 = Abs(dx) + Abs(dy);
            const int64_t i = m - 1;
            for (int k = 0; k < levels; ++k) {
                const int64_t span = int64_t(1) << k;
                if ((i & (span - 1)) != 0 || n + span > int64_t(limit) - 1)
                    break;
                const std::size_t j = std::size_t(i >> k);
                if (j >= tables.levels[std::size_t(k)].size() ||
                    !(d1 < tables.levels[std::size_t(k)][j].r))
                    break;
                best = k;
            }
        }
        if (best >= 0) {
            const Bla<T>& b = tables.levels[std::size_t(best)][std::size_t((m - 1) >> best)];
            const T nx = b.ax * dx - b.ay * dy + (b.bx * cx - b.by * cy);
            const T ny = b.ax * dy + b.ay * dx + (b.bx * cy + b.by * cx);
            dx = nx;
            dy = ny;
            m += int64_t(1) << best;
            n += int32_t(1) << best;
        } else {
            // z' = (2 Z + z) z + c
            const T tx = Zx[std::size_t(m)] * 2.0 + dx;
            const T ty = Zy[std::size_t(m)] * 2.0 + dy;
            const T nx = tx * dx - ty * dy + cx;
            const T ny = tx * dy + ty * dx + cy;
            dx = nx;
            dy = ny;
            ++m;
            ++n;
        }
        const double fx = zx[m] + ToD(dx), fy = zy[m] + ToD(dy);
        prev = s;
        s = fx * fx + fy * fy;
        bool rebased = false;
        if constexpr (std::is_same_v<T, double>) {
            if (m == end || Smaller(fx, fy, dx, dy)) {
                dx = fx;
                dy = fy;
                rebased = true;
            }
        } else {
            const T wx = Zx[std::size_t(m)] + dx, wy = Zy[std::size_t(m)] + dy;
            if (m == end || (Abs(wx) + Abs(wy) < (Abs(dx) + Abs(dy)) * 1.5 &&
                             wx * wx + wy * wy < dx * dx + dy * dy)) {
                dx = wx;
                dy = wy;
                rebased = true;
            }
        }
        if (rebased) {
            m = 0;
            // From a rebase on, the steps depend on the full value alone (until skips near the
            // limit shorten): the same value again means the same steps for ever, none of which
            // escaped, so the pixel reaches the limit. Values are kept at rebases 16, 32, 64 ...
            if (saved && Same(dx, savedX) && Same(dy, savedY)) {
                value = PixelValue(a, limit, s, prev);
                return true;
            }
            if (++rebases == nextSave) {
                savedX = dx;
                savedY = dy;
                saved = true;
                nextSave *= 2;
            }
        }
    }
}

template <typename T>
bool DeepRowOf(const DeepJob& job, int32_t row, RowKernelArgs& a)
{
    const DeepOrbit& o = *job.orbit;
    const int64_t j = int64_t(job.rowOrigin) + row;
    double fy = double(2 * j - job.frameHeight) / double(2 * int64_t(job.frameHeight));
    if (!job.upwards)
        fy = -fy;
    const T cy = FromWide<T>(job.height) * fy - FromWide<T>(o.offsetIm);
    const T offsetRe = FromWide<T>(o.offsetRe);
    const T width = FromWide<T>(job.width);
    const double halfWidth = 2.0 * double(job.frameWidth);
    int32_t budget = kStopCheckIterations;
    for (int32_t col = 0; col < a.count; ++col) {
        const int64_t i = int64_t(job.colOrigin) + col;
        const T cx = width * (double(2 * i - job.frameWidth) / halfWidth) - offsetRe;
        if (!DeepPixel<T>(o, cx, cy, a, budget, a.out[col]))
            return false;
    }
    return true;
}

std::mutex& KeptLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<const DeepOrbit>>& Kept()
{
    static std::vector<std::shared_ptr<const DeepOrbit>> kept;
    return kept;
}

double SpacingLog2(const WideNumber& extent, int32_t pixels)
{
    return Log2(extent) - std::log2(double(pixels));
}

WideNumber ExactDifference(double high, double low)
{
    BigFloat d(2200);
    mpfr_set_d(d.get(), high, MPFR_RNDN);
    mpfr_sub_d(d.get(), d.get(), low, MPFR_RNDN);
    if (mpfr_zero_p(d.get()))
        return WideNumber{};
    long e = 0;
    const double f = mpfr_get_d_2exp(&e, d.get(), MPFR_RNDN);
    return WideNumber::Make(f, e);
}

// The midpoint of two doubles, rounded to the number's precision.
void SetMidpoint(BigFloat& out, double low, double high)
{
    BigFloat sum(2200);
    mpfr_set_d(sum.get(), low, MPFR_RNDN);
    mpfr_add_d(sum.get(), sum.get(), high, MPFR_RNDN);
    mpfr_div_2ui(sum.get(), sum.get(), 1, MPFR_RNDN);
    mpfr_set(out.get(), sum.get(), MPFR_RNDN);
}

WideNumber WideOf(mpfr_srcptr v)
{
    if (mpfr_zero_p(v))
        return WideNumber{};
    long e = 0;
    const double f = mpfr_get_d_2exp(&e, v, MPFR_RNDN);
    return WideNumber::Make(f, e);
}

// The period of the lowest-period minibrot within `radius` of the orbit's centre, by the ball
// method (the first n with |Z_n| < |dZ_n/dc| radius) on the stored orbit; 0 for none (or when a
// stop request came, which sets `stopped`).
int32_t BallPeriod(const DeepOrbit& o, const WideNumber& radius, const std::atomic<int32_t>* stop,
                   bool& stopped)
{
    const FloatExp r = FloatExp::FromWide(radius);
    FloatExp dx, dy;  // dZ/dc
    for (int64_t n = 0; n < o.length; ++n) {
        if (n % kBlaStopSteps == 0 && StopAsked(stop)) {
            stopped = true;
            return 0;
        }
        // dZ' = 2 Z dZ + 1
        const FloatExp zx = FloatExp::FromDouble(o.zx[std::size_t(n)]);
        const FloatExp zy = FloatExp::FromDouble(o.zy[std::size_t(n)]);
        const FloatExp nx = (zx * dx - zy * dy) * 2.0 + FloatExp::FromDouble(1.0);
        const FloatExp ny = (zx * dy + zy * dx) * 2.0;
        dx = nx;
        dy = ny;
        const FloatExp zx1 = FloatExp::FromDouble(o.zx[std::size_t(n + 1)]);
        const FloatExp zy1 = FloatExp::FromDouble(o.zy[std::size_t(n + 1)]);
        const FloatExp d = Magnitude(dx, dy) * r;
        if (Magnitude(zx1, zy1) < d)
            return n + 1 < INT32_MAX ? int32_t(n + 1) : 0;
    }
    return 0;
}

// Newton's method on Z_period(c) = 0 from the orbit's centre; false when it does not settle
// within `radius` of the centre (or a stop request came).
bool Nucleus(const DeepOrbit& o, int32_t period, const WideNumber& radius, BigFloat& re,
             BigFloat& im, const std::atomic<int32_t>* stop)
{
    mpfr_set(re.get(), o.re.get(), MPFR_RNDN);
    mpfr_set(im.get(), o.im.get(), MPFR_RNDN);
    // Settled once a step moves less than 2^-48 of the radius.
    const double limit = std::log2(radius.mantissa) + double(radius.exponent);
    if (!NewtonPoint(re, im, 0, period, limit - 48.0, stop))
        return false;
    BigFloat d(o.bits);
    mpfr_sub(d.get(), re.get(), o.re.get(), MPFR_RNDN);
    const WideNumber ox = WideOf(d.get());
    mpfr_sub(d.get(), im.get(), o.im.get(), MPFR_RNDN);
    const WideNumber oy = WideOf(d.get());
    return (ox.mantissa == 0.0 || Log2(ox) < limit) && (oy.mantissa == 0.0 || Log2(oy) < limit);
}

// The reference point. Where the centre's orbit stays bounded to the limit, the centre lies in
// a minibrot or bulb: the nucleus of the lowest-period minibrot near the window takes its place.
// Its orbit comes back to 0 after its period, where every pixel starts again exactly, so pixels
// inside meet the same full values again and are known to reach the limit. Where the centre's
// orbit escapes, it stays the reference: its orbit follows the window's filaments and spirals
// (a Misiurewicz point's neighbourhood, say) for as long as the pixels around it, which a
// nucleus' orbit does not, and pixels that outlive it go on by rebasing.
std::shared_ptr<DeepOrbit> PeriodicReference(std::shared_ptr<DeepOrbit> centre,
                                             const std::atomic<int32_t>* stop, bool& stopped)
{
    stopped = false;
    if (centre->length < centre->cap)
        return centre;
    // Twice the larger extent: the window and its surroundings.
    const WideNumber& larger = Log2(centre->width) >= Log2(centre->height) ? centre->width : centre->height;
    const WideNumber radius = WideNumber::Make(larger.mantissa, larger.exponent + 1);
    const int32_t period = BallPeriod(*centre, radius, stop, stopped);
    if (period <= 0)
        return centre;
    auto o = std::make_shared<DeepOrbit>(centre->bits);
    if (!Nucleus(*centre, period, radius, o->re, o->im, stop)) {
        stopped = StopAsked(stop);
        return centre;
    }
    o->limit = centre->limit;
    o->width = centre->width;
    o->height = centre->height;
    o->wide = centre->wide;
    o->period = period;
    o->cap = std::min<int64_t>(period, centre->limit);
    BigFloat d(centre->bits);
    mpfr_sub(d.get(), o->re.get(), centre->re.get(), MPFR_RNDN);
    o->offsetRe = WideOf(d.get());
    mpfr_sub(d.get(), o->im.get(), centre->im.get(), MPFR_RNDN);
    o->offsetIm = WideOf(d.get());
    if (!ComputeOrbit(*o, stop)) {
        stopped = true;
        return centre;
    }
    // A nucleus' orbit comes back to (almost exactly) 0 after its period.
    if (o->length < o->cap)
        return centre;
    const double back = std::hypot(o->zx[std::size_t(o->length)], o->zy[std::size_t(o->length)]);
    if (o->cap == period && !(back < 1e-3))
        return centre;
    return o;
}

}  // namespace

DerivativeOrbit::DerivativeOrbit(mpfr_prec_t bits)
    : cx(bits), cy(bits), x(bits), y(bits), dx(bits), dy(bits), t_(bits), u_(bits)
{
}

void DerivativeOrbit::Reset()
{
    for (BigFloat* v : {&x, &y, &dx, &dy})
        mpfr_set_zero(v->get(), 1);
}

void DerivativeOrbit::Step()
{
    // dz' = 2 z dz + 1 (from the old z), z' = z^2 + c
    mpfr_mul(t_.get(), x.get(), dx.get(), MPFR_RNDN);
    mpfr_mul(u_.get(), y.get(), dy.get(), MPFR_RNDN);
    mpfr_sub(t_.get(), t_.get(), u_.get(), MPFR_RNDN);
    mpfr_mul(u_.get(), x.get(), dy.get(), MPFR_RNDN);
    mpfr_fma(dy.get(), y.get(), dx.get(), u_.get(), MPFR_RNDN);
    mpfr_mul_2ui(dy.get(), dy.get(), 1, MPFR_RNDN);
    mpfr_mul_2ui(dx.get(), t_.get(), 1, MPFR_RNDN);
    mpfr_add_ui(dx.get(), dx.get(), 1, MPFR_RNDN);
    mpfr_mul(t_.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_sqr(u_.get(), x.get(), MPFR_RNDN);
    mpfr_fms(x.get(), y.get(), y.get(), u_.get(), MPFR_RNDN);
    mpfr_neg(x.get(), x.get(), MPFR_RNDN);
    mpfr_add(x.get(), x.get(), cx.get(), MPFR_RNDN);
    mpfr_mul_2ui(y.get(), t_.get(), 1, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), cy.get(), MPFR_RNDN);
}

bool NewtonPoint(BigFloat& re, BigFloat& im, int32_t pre, int32_t period, double settled,
                 const std::atomic<int32_t>* stop)
{
    const mpfr_prec_t p = std::max(re.Bits(), im.Bits());
    DerivativeOrbit o(p);
    BigFloat fx(p), fy(p), gx(p), gy(p), den(p), qx(p), qy(p), t(p);
    mpfr_set(o.cx.get(), re.get(), MPFR_RNDN);
    mpfr_set(o.cy.get(), im.get(), MPFR_RNDN);
    for (int iteration = 0; iteration < 64; ++iteration) {
        o.Reset();
        for (int32_t n = 0; n < pre + period; ++n) {
            if (n % kOrbitStopSteps == 0 && StopAsked(stop))
                return false;
            if (n == pre) {
                mpfr_set(fx.get(), o.x.get(), MPFR_RNDN);
                mpfr_set(fy.get(), o.y.get(), MPFR_RNDN);
                mpfr_set(gx.get(), o.dx.get(), MPFR_RNDN);
                mpfr_set(gy.get(), o.dy.get(), MPFR_RNDN);
            }
            o.Step();
        }
        // F = z_{pre+period} - z_pre, F' likewise; c -= F / F'
        mpfr_sub(fx.get(), o.x.get(), fx.get(), MPFR_RNDN);
        mpfr_sub(fy.get(), o.y.get(), fy.get(), MPFR_RNDN);
        mpfr_sub(gx.get(), o.dx.get(), gx.get(), MPFR_RNDN);
        mpfr_sub(gy.get(), o.dy.get(), gy.get(), MPFR_RNDN);
        mpfr_sqr(den.get(), gx.get(), MPFR_RNDN);
        mpfr_fma(den.get(), gy.get(), gy.get(), den.get(), MPFR_RNDN);
        if (mpfr_zero_p(den.get()) || !mpfr_number_p(den.get()))
            return false;
        mpfr_mul(qx.get(), fx.get(), gx.get(), MPFR_RNDN);
        mpfr_fma(qx.get(), fy.get(), gy.get(), qx.get(), MPFR_RNDN);
        mpfr_mul(qy.get(), fy.get(), gx.get(), MPFR_RNDN);
        mpfr_mul(t.get(), fx.get(), gy.get(), MPFR_RNDN);
        mpfr_sub(qy.get(), qy.get(), t.get(), MPFR_RNDN);
        mpfr_div(qx.get(), qx.get(), den.get(), MPFR_RNDN);
        mpfr_div(qy.get(), qy.get(), den.get(), MPFR_RNDN);
        mpfr_sub(o.cx.get(), o.cx.get(), qx.get(), MPFR_RNDN);
        mpfr_sub(o.cy.get(), o.cy.get(), qy.get(), MPFR_RNDN);
        if (!mpfr_number_p(o.cx.get()) || !mpfr_number_p(o.cy.get()))
            return false;
        const WideNumber sx = WideOf(qx.get()), sy = WideOf(qy.get());
        const double step = std::max(sx.mantissa == 0.0 ? -1e300 : Log2(sx),
                                     sy.mantissa == 0.0 ? -1e300 : Log2(sy));
        if (step < settled) {
            mpfr_set(re.get(), o.cx.get(), MPFR_RNDN);
            mpfr_set(im.get(), o.cy.get(), MPFR_RNDN);
            return true;
        }
    }
    return false;
}

DeepPlane PlaneOf(const Picture& window)
{
    DeepPlane p;
    p.xmin = window.xmin;
    p.xmax = window.xmax;
    p.ymin = window.ymin;
    p.ymax = window.ymax;
    if (DeepWindowMatches(window)) {
        p.centreRe = window.deep.centreRe;
        p.centreIm = window.deep.centreIm;
        p.width = window.deep.width;
        p.height = window.deep.height;
    } else {
        p.width = ExactDifference(window.xmax, window.xmin);
        p.height = ExactDifference(window.ymax, window.ymin);
    }
    return p;
}

bool NeedsPerturbation(const Picture& window, int32_t frameWidth, int32_t frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return false;
    const bool deep = window.deep.IsSet() && DeepWindowMatches(window);
    const double w = window.xmax - window.xmin, h = window.ymax - window.ymin;
    if (!deep && !(w > 0.0 && h > 0.0 && std::isfinite(w) && std::isfinite(h)))
        return false;
    const WideNumber width = deep ? window.deep.width : WideNumber::FromDouble(w);
    const WideNumber height = deep ? window.deep.height : WideNumber::FromDouble(h);
    if (!(width.mantissa > 0.0 && height.mantissa > 0.0))
        return false;
    const double spacing = std::min(SpacingLog2(width, frameWidth), SpacingLog2(height, frameHeight));
    const double largest = std::max({std::fabs(window.xmin), std::fabs(window.xmax),
                                     std::fabs(window.ymin), std::fabs(window.ymax)});
    if (!std::isfinite(largest))
        return false;
    // A unit in the last place of the largest bound (the smallest subnormal step at zero).
    const double ulp = largest >= std::numeric_limits<double>::min()
                           ? double(std::ilogb(largest)) - 52.0
                           : -1074.0;
    return spacing < ulp + std::log2(kDeepSpacingUlps);
}

DeepSetup PrepareDeepJob(const Picture& window, const PixelRect& frame, int32_t areaLeft,
                         int32_t areaTop, bool upwards, int32_t limit,
                         const std::atomic<int32_t>* stop, DeepJob& job)
{
    job = DeepJob{};
    const int32_t fw = frame.Width(), fh = frame.Height();
    if (limit < 1 || !NeedsPerturbation(window, fw, fh))
        return DeepSetup::Shallow;
    const DeepPlane plane = PlaneOf(window);
    const double spacing = std::min(SpacingLog2(plane.width, fw), SpacingLog2(plane.height, fh));
    const auto bits = mpfr_prec_t(std::min<double>(72.0 + std::max(0.0, -std::floor(spacing)),
                                                   double(MPFR_PREC_MAX)));
    const bool wide = spacing < double(kWideSpacingExponent);

    auto orbit = std::make_shared<DeepOrbit>(bits);
    if (plane.centreRe.empty()) {
        SetMidpoint(orbit->re, plane.xmin, plane.xmax);
        SetMidpoint(orbit->im, plane.ymin, plane.ymax);
    } else {
        orbit->re.SetDecimal(plane.centreRe);
        orbit->im.SetDecimal(plane.centreIm);
    }
    orbit->limit = limit;
    orbit->width = plane.width;
    orbit->height = plane.height;
    orbit->wide = wide;

    std::shared_ptr<const DeepOrbit> found;
    {
        std::lock_guard<std::mutex> lock(KeptLock());
        for (const auto& k : Kept()) {
            if (k->bits == bits && k->wide == wide && k->limit == limit &&
                k->width == plane.width && k->height == plane.height &&
                mpfr_equal_p(k->re.get(), orbit->re.get()) &&
                mpfr_equal_p(k->im.get(), orbit->im.get())) {
                found = k;
                break;
            }
        }
    }
    if (!found) {
        orbit->cap = limit;
        if (!ComputeOrbit(*orbit, stop))
            return DeepSetup::Stopped;
        bool stopped = false;
        std::shared_ptr<DeepOrbit> chosen = PeriodicReference(orbit, stop, stopped);
        if (stopped)
            return DeepSetup::Stopped;
        // The kept entry answers for the window's centre.
        if (chosen != orbit) {
            mpfr_set(chosen->re.get(), orbit->re.get(), MPFR_RNDN);
            mpfr_set(chosen->im.get(), orbit->im.get(), MPFR_RNDN);
            orbit = chosen;
        }
        const bool built = wide ? BuildBla(*orbit, orbit->wideBla, stop)
                                : BuildBla(*orbit, orbit->bla, stop);
        if (!built)
            return DeepSetup::Stopped;
        found = orbit;
        std::lock_guard<std::mutex> lock(KeptLock());
        auto& kept = Kept();
        kept.insert(kept.begin(), found);
        if (kept.size() > kKeptOrbits)
            kept.resize(kKeptOrbits);
    }
    job.orbit = found;
    job.width = plane.width;
    job.height = plane.height;
    job.frameWidth = fw;
    job.frameHeight = fh;
    job.colOrigin = areaLeft - frame.left;
    job.rowOrigin = areaTop - frame.top;
    job.upwards = upwards;
    return DeepSetup::Ready;
}

bool DeepRow(const DeepJob& job, int32_t row, int32_t count, int32_t* out, int32_t limit,
             int32_t scale, int32_t& minCount, int32_t& maxCount,
             const std::atomic<int32_t>* stop)
{
    RowKernelArgs a;
    a.count = count;
    a.limit = limit;
    a.scale = scale == 0 ? 1 : scale;
    a.out = out;
    a.minCount = minCount;
    a.maxCount = maxCount;
    a.stop = stop;
    const bool done = job.orbit->wide ? DeepRowOf<FloatExp>(job, row, a) : DeepRowOf<double>(job, row, a);
    if (done) {
        minCount = a.minCount;
        maxCount = a.maxCount;
    }
    return done;
}

DeepOrbitStats StatsOf(const DeepJob& job)
{
    DeepOrbitStats s;
    if (!job.orbit)
        return s;
    const DeepOrbit& o = *job.orbit;
    s.length = o.length;
    s.bits = o.bits;
    s.wide = o.wide;
    s.period = o.period;
    s.blaEntries = o.wide ? o.wideBla.Entries() : o.bla.Entries();
    s.bytes = (o.zx.capacity() + o.zy.capacity()) * sizeof(double) +
              (o.wx.capacity() + o.wy.capacity()) * sizeof(FloatExp) +
              std::size_t(o.bla.Entries()) * sizeof(Bla<double>) +
              std::size_t(o.wideBla.Entries()) * sizeof(Bla<FloatExp>);
    return s;
}

void ClearDeepOrbits()
{
    std::lock_guard<std::mutex> lock(KeptLock());
    Kept().clear();
}

void SetDeepBlaEnabled(bool enabled)
{
    blaEnabled.store(enabled, std::memory_order_relaxed);
}

}  // namespace zel
