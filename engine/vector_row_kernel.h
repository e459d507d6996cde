// The vector iteration kernel, written once for any vector width. Included by the files that
// compile it for one instruction set each, inside their own unnamed namespace, after they
// define `struct Lanes` (the vector type and its few operations). No include guard: each of
// those files includes it exactly once.
//
// Each lane follows one pixel through the plain loop; when a lane's pixel is finished its
// value is written and the lane takes the next pixel of the row, so lanes never idle while
// pixels remain. Several independent groups of lanes hide the latency of the loop's chain.

template <int Groups>
bool VectorRowKernel(RowKernelArgs& a)
{
    constexpr int W = Lanes::kWidth;
    constexpr int L = W * Groups;
    using D = typename Lanes::D;

    alignas(64) double x[L], y[L], sum[L], prev[L], n[L], cx[L];
    int32_t pixel[L];
    int32_t next = 0;
    uint32_t live = 0;

    auto take = [&](int l) {
        x[l] = y[l] = sum[l] = prev[l] = n[l] = 0.0;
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
    const D two = Lanes::Set(2.0);
    const D four = Lanes::Set(4.0);
    const D one = Lanes::Set(1.0);
    const D limit = Lanes::Set(double(a.limit));
    int32_t budget = kStopCheckIterations;

    while (live != 0) {
        D vx[Groups], vy[Groups], vsum[Groups], vprev[Groups], vn[Groups], vcx[Groups];
        for (int g = 0; g < Groups; ++g) {
            vx[g] = Lanes::Load(x + g * W);
            vy[g] = Lanes::Load(y + g * W);
            vsum[g] = Lanes::Load(sum + g * W);
            vprev[g] = Lanes::Load(prev + g * W);
            vn[g] = Lanes::Load(n + g * W);
            vcx[g] = Lanes::Load(cx + g * W);
        }
        uint32_t done = 0;
        for (;;) {
            uint32_t found = 0;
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
            }
            done = found & live;
            if (done != 0 || --budget == 0)
                break;
        }
        for (int g = 0; g < Groups; ++g) {
            Lanes::Store(x + g * W, vx[g]);
            Lanes::Store(y + g * W, vy[g]);
            Lanes::Store(sum + g * W, vsum[g]);
            Lanes::Store(prev + g * W, vprev[g]);
            Lanes::Store(n + g * W, vn[g]);
        }
        if (done == 0) {
            budget = kStopCheckIterations;
            if (RowStopRequested(a.stop))
                return false;
            continue;
        }
        while (done != 0) {
            const int l = __builtin_ctz(done);
            done &= done - 1;
            a.out[pixel[l]] = PixelValue(a, int32_t(n[l]), sum[l], prev[l]);
            take(l);
        }
    }
    return true;
}
