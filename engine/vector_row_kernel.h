// The vector iteration kernel, written once for any vector width. Included by the files that
// compile it for one instruction set each, inside their own unnamed namespace, after they
// define `struct Lanes` (the vector type and its few operations). No include guard: each of
// those files includes it exactly once.
//
// Each lane follows one pixel through the plain loop; when a lane's pixel is finished its
// value is written and the lane takes the next pixel of the row, so lanes never idle while
// pixels remain. Several independent groups of lanes hide the latency of the loop's chain.
//
// Inside the set a pixel runs to the limit. Where the lanes have registers to spare
// (`Lanes::kWatchCycles`), once a pixel of the row has done so, lanes also watch for a cycle:
// each lane keeps one earlier z of its pixel (taken as its step count passes 16, 32, 64 ...),
// and a new z equal to it means the steps since then repeat for ever. Each of them was tested
// and none escaped, so the pixel would reach the limit: it gets the limit's value at once. An
// escape found at the same step wins, as it does in the plain loop. Where orbits settle too
// slowly (more pixels reach the limit watched than twice those found in a cycle, beyond one per
// lane) the watch costs more than it saves, and the row goes on without it.

// Steps between two looks at the lanes' step counts while cycles are watched for.
constexpr int32_t kWatchSteps = 64;

template <int Groups, bool Check>
struct StepLoop {
    using D = typename Lanes::D;
    static constexpr int W = Lanes::kWidth;

    // Steps every group until a live lane is done or the budget runs out, and with Check for at
    // most kWatchSteps steps (so that lanes keep new z's as their counts double); returns the
    // done lanes (escaped, at the limit or, with Check, back at its saved z) and sets `cycled`
    // to the last.
    static uint32_t Run(D* vx, D* vy, D* vsum, D* vprev, D* vn, const D* vcx,
                        [[maybe_unused]] const D* vsx, [[maybe_unused]] const D* vsy, D cy,
                        uint32_t live, const D& limit, int32_t& budget, uint32_t& cycled)
    {
        const D two = Lanes::Set(2.0);
        const D four = Lanes::Set(4.0);
        const D one = Lanes::Set(1.0);
        for (int32_t step = 1;; ++step) {
            uint32_t found = 0, same = 0;
#pragma GCC unroll 4
            for (int g = 0; g < Groups; ++g) {
                // prev = xx + yy; ++n; xx = x * x; yy = y * y; y = 2 * x * y + cy;
                // x = xx - yy + cx; escaped when xx + yy >= 4.
                vprev[g] = vsum[g];
                vn[g] = Lanes::Add(vn[g], one);
                const D xx = Lanes::Mul(vx[g], vx[g]);
                const D yy = Lanes::Mul(vy[g], vy[g]);
                vy[g] = Lanes::Add(Lanes::Mul(Lanes::Mul(two, vx[g]), vy[g]), cy);
                vx[g] = Lanes::Add(Lanes::Sub(xx, yy), vcx[g]);
                vsum[g] = Lanes::Add(xx, yy);
                const uint32_t m = Lanes::AtLeast(vsum[g], four) | Lanes::AtLeast(vn[g], limit);
                found |= m << (g * W);
                if constexpr (Check) {
                    const uint32_t e = Lanes::Equal(vx[g], vsx[g]) & Lanes::Equal(vy[g], vsy[g]);
                    same |= (e & ~m) << (g * W);
                }
            }
            const uint32_t done = (found | same) & live;
            if (done != 0 || --budget == 0 || (Check && step == kWatchSteps)) {
                cycled = same & live;
                return done;
            }
        }
    }
};

template <int Groups>
bool VectorRowKernel(RowKernelArgs& a)
{
    constexpr int W = Lanes::kWidth;
    constexpr int L = W * Groups;
    using D = typename Lanes::D;
    // The first step count at which a lane keeps its pixel's z; then at each doubling.
    constexpr double kFirstSave = 16.0;

    alignas(64) double x[L], y[L], sum[L], prev[L], n[L], cx[L], sx[L], sy[L];
    double nextSave[L];
    int32_t pixel[L];
    int32_t next = 0;
    uint32_t live = 0;
    bool watch = false;   // a pixel of this row reached the limit: look for cycles
    int32_t cycles = 0;   // pixels the watch found in a cycle
    int32_t misses = 0;   // pixels that reached the limit while watched
    bool gaveUp = false;  // the watch did not pay in this row

    auto take = [&](int l) {
        x[l] = y[l] = sum[l] = prev[l] = n[l] = 0.0;
        // NaN never equals anything: no cycle before the first z is kept.
        sx[l] = sy[l] = std::numeric_limits<double>::quiet_NaN();
        nextSave[l] = kFirstSave;
        if (next < a.count) {
            pixel[l] = next;
            cx[l] = PixelX(a, next);
            ++next;
            live |= 1u << l;
        } else {
            pixel[l] = -1;
            cx[l] = 0.0;
            live &= ~(1u << l);
        }
    };
    for (int l = 0; l < L; ++l)
        take(l);

    const D cy = Lanes::Set(a.cy);
    const D limit = Lanes::Set(double(a.limit));
    int32_t budget = kStopCheckIterations;

    while (live != 0) {
        if (Lanes::kWatchCycles && watch) {
            for (int l = 0; l < L; ++l) {
                if (n[l] >= nextSave[l]) {
                    sx[l] = x[l];
                    sy[l] = y[l];
                    nextSave[l] = 2.0 * n[l];
                }
            }
        }
        D vx[Groups], vy[Groups], vsum[Groups], vprev[Groups], vn[Groups], vcx[Groups];
        D vsx[Groups], vsy[Groups];
        for (int g = 0; g < Groups; ++g) {
            vx[g] = Lanes::Load(x + g * W);
            vy[g] = Lanes::Load(y + g * W);
            vsum[g] = Lanes::Load(sum + g * W);
            vprev[g] = Lanes::Load(prev + g * W);
            vn[g] = Lanes::Load(n + g * W);
            vcx[g] = Lanes::Load(cx + g * W);
            vsx[g] = Lanes::Load(sx + g * W);
            vsy[g] = Lanes::Load(sy + g * W);
        }
        uint32_t cycled = 0;
        uint32_t done = 0;
        if (Lanes::kWatchCycles && watch)
            done = StepLoop<Groups, true>::Run(vx, vy, vsum, vprev, vn, vcx, vsx, vsy, cy, live,
                                               limit, budget, cycled);
        else
            done = StepLoop<Groups, false>::Run(vx, vy, vsum, vprev, vn, vcx, vsx, vsy, cy, live,
                                                limit, budget, cycled);
        for (int g = 0; g < Groups; ++g) {
            Lanes::Store(x + g * W, vx[g]);
            Lanes::Store(y + g * W, vy[g]);
            Lanes::Store(sum + g * W, vsum[g]);
            Lanes::Store(prev + g * W, vprev[g]);
            Lanes::Store(n + g * W, vn[g]);
        }
        if (done == 0) {
            if (budget == 0) {
                budget = kStopCheckIterations;
                if (RowStopRequested(a.stop))
                    return false;
            }
            continue;
        }
        while (done != 0) {
            const int l = __builtin_ctz(done);
            done &= done - 1;
            const bool cycle = (cycled >> l) & 1u;
            const int32_t steps = cycle ? a.limit : int32_t(n[l]);
            if (cycle) {
                ++cycles;
            } else if (steps == a.limit && !watch) {
                watch = !gaveUp;
            } else if (steps == a.limit && ++misses > L + 2 * cycles) {
                // Most pixels of the row reach the limit without a cycle found: here orbits
                // settle too slowly for the watch to pay.
                watch = false;
                gaveUp = true;
            }
            a.out[pixel[l]] = PixelValue(a, steps, sum[l], prev[l]);
            take(l);
        }
    }
    return true;
}
