#pragma once
// Pictures deeper than the double grid can draw: one reference orbit at the window's centre in
// MPFR, every pixel iterated as a small difference from it in hardware arithmetic, rebased to
// the start of the orbit whenever its full value becomes smaller than its difference, with
// bivariate linear approximation tables (BLA) to skip many steps at once. Windows whose pixel
// spacing leaves a double's exponent range use FloatExp for differences and coefficients.
//
// When it is used: a picture's pixel spacing (the smaller of width / frame width and
// height / frame height) below kDeepSpacingUlps units in the last place of the largest of its
// four bounds, i.e. where neighbouring pixels' coordinates would differ by fewer than 8 steps
// of the double grid. Every picture above that keeps the plain loop and its exact bytes.
//
// The values are those the plain loop defines (count x scale less the correction term from
// |z|^2 at the last two steps), with z = reference + difference.

#include <atomic>
#include <cstdint>
#include <memory>

#include "model/big_float.h"
#include "model/deep_window.h"
#include "model/pixel_rect.h"

namespace zel {

struct Picture;
struct DeepOrbit;

// Pixel spacing, in units in the last place of the window's largest bound, below which a
// picture is drawn by perturbation.
constexpr double kDeepSpacingUlps = 8.0;

// The plane window a picture is drawn on: its deep window when that is set and current, else
// its four doubles.
struct DeepPlane {
    std::string centreRe, centreIm;  // exact decimal text (empty: use the doubles' midpoints)
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    WideNumber width, height;
};
DeepPlane PlaneOf(const Picture& window);

// True where the picture's window on a frame of this size is drawn by perturbation.
bool NeedsPerturbation(const Picture& window, int32_t frameWidth, int32_t frameHeight);

// One job's perturbation set-up, carried to every row by ComputeContext::deep.
struct DeepJob {
    std::shared_ptr<const DeepOrbit> orbit;
    WideNumber width, height;      // full extents of the frame's window
    int32_t frameWidth = 1, frameHeight = 1;
    int32_t colOrigin = 0;         // the area's first column (margin included) from the frame's left
    int32_t rowOrigin = 0;         // its first row from the frame's top
    bool upwards = false;          // rows run from ymin upwards (an export)
};

enum class DeepSetup { Shallow, Ready, Stopped };

// Sets `job` up for drawing `window` on `frame` with this limit: Shallow when the plain loop
// draws it, Stopped when `stop` read non-zero while the reference orbit or its tables were
// being computed (they are then dropped). Reference orbits and tables are kept for the last few
// windows and limits, so a palette edit or a second job on the same window reuses them.
DeepSetup PrepareDeepJob(const Picture& window, const PixelRect& frame, int32_t areaLeft,
                         int32_t areaTop, bool upwards, int32_t limit,
                         const std::atomic<int32_t>* stop, DeepJob& job);

// Values of `count` pixels of value row `row` of the job's area. Returns false when `stop`
// made it give the row up.
bool DeepRow(const DeepJob& job, int32_t row, int32_t count, int32_t* out, int32_t limit,
             int32_t scale, int32_t& minCount, int32_t& maxCount,
             const std::atomic<int32_t>* stop);

// What the last reference orbits cost, for benchmarks and tests.
struct DeepOrbitStats {
    int64_t length = 0;        // reference steps stored
    int64_t bits = 0;          // MPFR precision
    bool wide = false;         // FloatExp differences
    int64_t blaEntries = 0;
    int32_t period = 0;        // the reference is a nucleus of this period (0: the centre)
    std::size_t bytes = 0;
};
DeepOrbitStats StatsOf(const DeepJob& job);
// z and dz/dc of one parameter c in MPFR, for finding reference points (and locations in
// benchmarks).
struct DerivativeOrbit {
    BigFloat cx, cy, x, y, dx, dy;
    explicit DerivativeOrbit(mpfr_prec_t bits);
    void Reset();  // z = dz = 0
    void Step();   // dz' = 2 z dz + 1, z' = z^2 + c

private:
    BigFloat t_, u_;
};

// Newton's method on z_{pre + period}(c) = z_pre(c) (a minibrot's nucleus for pre = 0, a
// Misiurewicz point otherwise) from (re, im), in place at their precision, until a step moves c
// by less than 2^settled. False when it does not settle within 64 steps or a stop request came.
bool NewtonPoint(BigFloat& re, BigFloat& im, int32_t pre, int32_t period, double settled,
                 const std::atomic<int32_t>* stop = nullptr);

// Forgets the kept reference orbits.
void ClearDeepOrbits();
// Tuning for tests: skip no steps by BLA (false) or use the tables (true, the default).
void SetDeepBlaEnabled(bool enabled);

}  // namespace zel
