#pragma once
// The slow truth for deep pictures: every pixel iterated in MPFR at full precision, no
// perturbation, giving the value the plain loop defines; and the engine's own values of the
// same pixels, taken from a row pipeline. Shared by the deep tests and the deep benchmark.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/deep_render.h"
#include "engine/row_kernels.h"
#include "engine/row_pipeline.h"
#include "model/big_float.h"
#include "model/picture.h"

namespace zel::deep_test {

struct Location {
    const char* name;
    std::string re, im;
};

// A picture of `pixelsWide` x `pixelsHigh` square pixels centred on the location.
inline Picture DeepPicture(const Location& at, const std::string& widthText, int32_t pixelsWide,
                           int32_t pixelsHigh, int32_t limit, int32_t expand = 20)
{
    Picture p;
    p.deep.centreRe = at.re;
    p.deep.centreIm = at.im;
    ReadWide(widthText, p.deep.width);
    p.deep.height = WideNumber::Make(p.deep.width.mantissa * pixelsHigh / pixelsWide,
                                     p.deep.width.exponent);
    const PlaneBounds b = RoundedBounds(p.deep);
    p.xmin = b.xmin;
    p.xmax = b.xmax;
    p.ymin = b.ymin;
    p.ymax = b.ymax;
    p.options[OO_ITERAT] = limit;
    p.options[OO_EXPAND] = expand;
    return p;
}

// The engine's values of a whole export of the picture: rows as the pipeline fetches them
// (margins included, W + 6 wide, H + 6 rows, the lowest row first).
inline std::vector<int32_t> EngineValues(const Picture& picture, int32_t width, int32_t height,
                                         int threads = 1)
{
    RowPipeline pipeline(threads);
    const PipelineJob job = WholeFrameJob(picture, width, height, true);
    const std::size_t stride = std::size_t(width) + 6;
    std::vector<int32_t> all;
    PipelineHooks hooks;
    hooks.fetchValues = [&](ComputeContext& c, int32_t, int32_t* values) {
        pipeline.ComputeValueRow(c);
        all.insert(all.end(), values, values + stride);
        return true;
    };
    pipeline.DrawJob(job, hooks);
    return all;
}

// The value of value-row `row`, column `col` (margins included) of that export, by MPFR.
class MpfrPixels {
public:
    // extraBits: precision beyond the 96 bits past the pixel spacing (a check of the check).
    MpfrPixels(const Picture& picture, int32_t width, int32_t height, int extraBits = 0)
        : width_(width), height_(height), limit_(picture.options[OO_ITERAT]),
          scale_(picture.options[OO_EXPAND] == 0 ? 1 : picture.options[OO_EXPAND])
    {
        const DeepPlane plane = PlaneOf(picture);
        const double spacing = std::log2(std::fabs(plane.width.mantissa)) +
                               double(plane.width.exponent) - std::log2(double(width));
        bits_ = mpfr_prec_t(96 + extraBits + std::max(0.0, -spacing));
        re_ = BigFloat(bits_);
        im_ = BigFloat(bits_);
        re_.SetDecimal(plane.centreRe);
        im_.SetDecimal(plane.centreIm);
        w_ = BigFloat(64);
        h_ = BigFloat(64);
        mpfr_set_d(w_.get(), plane.width.mantissa, MPFR_RNDN);
        mpfr_mul_2si(w_.get(), w_.get(), long(plane.width.exponent), MPFR_RNDN);
        mpfr_set_d(h_.get(), plane.height.mantissa, MPFR_RNDN);
        mpfr_mul_2si(h_.get(), h_.get(), long(plane.height.exponent), MPFR_RNDN);
    }

    int32_t Value(int32_t row, int32_t col) const
    {
        // Export rows run upwards from the frame's bottom: row 0 is 3 rows below it.
        const int64_t i = int64_t(col) - 3, j = int64_t(row) - 3;
        BigFloat cx(bits_), cy(bits_), x(bits_), y(bits_), xx(bits_), yy(bits_), xy(bits_);
        mpfr_mul_si(cx.get(), w_.get(), long(2 * i - width_), MPFR_RNDN);
        mpfr_div_si(cx.get(), cx.get(), long(2 * width_), MPFR_RNDN);
        mpfr_add(cx.get(), cx.get(), re_.get(), MPFR_RNDN);
        mpfr_mul_si(cy.get(), h_.get(), long(2 * j - height_), MPFR_RNDN);
        mpfr_div_si(cy.get(), cy.get(), long(2 * height_), MPFR_RNDN);
        mpfr_add(cy.get(), cy.get(), im_.get(), MPFR_RNDN);
        // The plain loop, with x and y exact and their squares' sum taken as doubles.
        double sum = 0.0, prev = 0.0;
        int32_t n = 0;
        while (n < limit_) {
            prev = sum;
            ++n;
            const double dx = mpfr_get_d(x.get(), MPFR_RNDN), dy = mpfr_get_d(y.get(), MPFR_RNDN);
            sum = dx * dx + dy * dy;
            mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
            mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
            mpfr_mul(xy.get(), x.get(), y.get(), MPFR_RNDN);
            mpfr_mul_2ui(xy.get(), xy.get(), 1, MPFR_RNDN);
            mpfr_add(y.get(), xy.get(), cy.get(), MPFR_RNDN);
            mpfr_sub(x.get(), xx.get(), yy.get(), MPFR_RNDN);
            mpfr_add(x.get(), x.get(), cx.get(), MPFR_RNDN);
            if (sum >= 4.0)
                break;
        }
        RowKernelArgs a;
        a.limit = limit_;
        a.scale = scale_;
        return PixelValue(a, n, sum, prev);
    }

private:
    int32_t width_, height_, limit_, scale_;
    mpfr_prec_t bits_ = 64;
    BigFloat re_, im_, w_, h_;
};

// Agreement of engine values with the reference on a set of pixels.
struct Agreement {
    int64_t pixels = 0, equal = 0, offByMoreThanOneCount = 0;
    double EqualShare() const { return pixels == 0 ? 1.0 : double(equal) / double(pixels); }
};

inline void Compare(int32_t engine, int32_t reference, int32_t scale, Agreement& a)
{
    ++a.pixels;
    if (engine == reference)
        ++a.equal;
    // Values within one count of each other differ by at most 2 x scale - 1.
    else if (std::abs(int64_t(engine) - reference) >= 2 * int64_t(scale))
        ++a.offByMoreThanOneCount;
}

}  // namespace zel::deep_test
