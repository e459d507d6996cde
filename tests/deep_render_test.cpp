#include "engine/deep_render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "model/picture.h"
#include "model/app_pictures.h"
#include "tests/deep_reference.h"

namespace zel {
namespace {

using deep_test::Agreement;
using deep_test::Compare;
using deep_test::DeepPicture;
using deep_test::EngineValues;
using deep_test::Location;
using deep_test::MpfrPixels;

constexpr int32_t kWide = 16, kHigh = 12;
constexpr int32_t kStride = kWide + 6;

// Small pictures, every third pixel against MPFR: enough to catch a wrong step, a missed
// rebase or a skip that breaks an escape, fast enough for the sanitizer builds. The heavier
// comparisons are in bench/deep_bench.cpp.
void ExpectAgreement(const Location& at, const std::string& width, int32_t limit)
{
    SCOPED_TRACE(std::string(at.name) + " at width " + width);
    const Picture p = DeepPicture(at, width, kWide, kHigh, limit);
    ASSERT_TRUE(NeedsPerturbation(p, kWide, kHigh));
    const std::vector<int32_t> values = EngineValues(p, kWide, kHigh);
    ASSERT_EQ(values.size(), std::size_t(kStride) * (kHigh + 6));
    const MpfrPixels truth(p, kWide, kHigh);
    Agreement a;
    for (int32_t row = 1; row < kHigh + 6; row += 3)
        for (int32_t col = 1; col < kStride; col += 3)
            Compare(values[std::size_t(row) * kStride + col], truth.Value(row, col), 20, a);
    EXPECT_EQ(a.offByMoreThanOneCount, 0);
    EXPECT_GE(a.EqualShare(), 0.98) << a.equal << " of " << a.pixels;
}

const Location kMisiurewicz{"centred on the Misiurewicz point i", "0", "1"};
const Location kFilament{"on the real filament", "-1.99", "0"};
const Location kBulb{"inside the period-2 bulb", "-1.0000000000000000000001", "0.00000000000000000000013"};
// Just off the point i: the reference escapes long before the limit while the window still
// holds pixels of the set's filaments.
const Location kEscapes{"whose reference escapes early", "0.000000000000000000000000000000000000000000000000003",
                        "1.000000000000000000000000000000000000000000000000001"};

TEST(DeepRenderTest, ValuesMatchMpfrAtDoubleRange)
{
    for (const Location* at : {&kMisiurewicz, &kFilament, &kBulb})
        for (const char* width : {"1e-20", "1e-100"})
            ExpectAgreement(*at, width, 600);
    ExpectAgreement(kEscapes, "1e-50", 600);
}

TEST(DeepRenderTest, ValuesMatchMpfrPastTheDoubleExponent)
{
    ExpectAgreement(kMisiurewicz, "1e-300", 2000);
    ExpectAgreement(kMisiurewicz, "3e-620", 3000);
    ExpectAgreement(kFilament, "1e-400", 3000);
}

TEST(DeepRenderTest, WithoutBlaTheValuesAreTheSameAndThePoolGivesTheOneThreadValues)
{
    const Picture p = DeepPicture(kMisiurewicz, "1e-60", kWide, kHigh, 800);
    const std::vector<int32_t> one = EngineValues(p, kWide, kHigh, 1);
    EXPECT_EQ(EngineValues(p, kWide, kHigh, 2), one);
    SetDeepBlaEnabled(false);
    const std::vector<int32_t> plain = EngineValues(p, kWide, kHigh, 1);
    SetDeepBlaEnabled(true);
    int64_t same = 0;
    for (std::size_t i = 0; i < one.size(); ++i)
        same += one[i] == plain[i];
    EXPECT_GE(double(same) / double(one.size()), 0.98);
}

TEST(DeepRenderTest, ShallowPicturesKeepThePlainLoop)
{
    // Every template at the sizes pictures are drawn and exported.
    for (int t = 0; t < kTemplateCount; ++t) {
        Picture p;
        p.Reset(&BuiltInTemplate(TemplateId(t)));
        for (int32_t w : {64, 1024, 20000})
            EXPECT_FALSE(NeedsPerturbation(p, w, w * 3 / 4)) << t << " " << w;
    }
    Picture p;
    // 1e-12 wide at -0.74: 1e-15 per pixel is about 9 units in the last place of 0.74.
    p.xmin = -0.74;
    p.xmax = -0.74 + 1e-12;
    p.ymin = 0.1;
    p.ymax = 0.1 + 0.75e-12;
    EXPECT_FALSE(NeedsPerturbation(p, 1000, 750));
    EXPECT_TRUE(NeedsPerturbation(p, 2000, 1500));
    // Near zero the doubles hold tiny windows exactly: no perturbation even at 1e-200.
    p.xmin = -1e-200;
    p.xmax = 1e-200;
    p.ymin = -1e-200;
    p.ymax = 1e-200;
    EXPECT_FALSE(NeedsPerturbation(p, 1000, 1000));
    // A stale deep window is ignored: the doubles decide.
    Picture stale = DeepPicture(kMisiurewicz, "1e-100", kWide, kHigh, 100);
    stale.xmin = -2.0;
    stale.xmax = 1.0;
    stale.ymin = -1.0;
    stale.ymax = 1.0;
    EXPECT_FALSE(NeedsPerturbation(stale, kWide, kHigh));
}

TEST(DeepRenderTest, TheReferenceIsKeptForTheSameWindowAndLimitAndAStopDropsIt)
{
    ClearDeepOrbits();
    const Picture p = DeepPicture(kFilament, "1e-40", kWide, kHigh, 5000);
    const PixelRect frame{0, 0, kWide, kHigh};
    DeepJob first, second, other;
    ASSERT_EQ(PrepareDeepJob(p, frame, -3, -3, true, 5000, nullptr, first), DeepSetup::Ready);
    ASSERT_EQ(PrepareDeepJob(p, frame, 0, 0, false, 5000, nullptr, second), DeepSetup::Ready);
    EXPECT_EQ(first.orbit, second.orbit);
    EXPECT_EQ(StatsOf(first).length, 5000);
    ASSERT_EQ(PrepareDeepJob(p, frame, 0, 0, false, 4000, nullptr, other), DeepSetup::Ready);
    EXPECT_NE(other.orbit, first.orbit);

    std::atomic<int32_t> stop{16};
    DeepJob stopped;
    EXPECT_EQ(PrepareDeepJob(p, frame, 0, 0, false, 3000, &stop, stopped), DeepSetup::Stopped);
    EXPECT_FALSE(stopped.orbit);
    Picture shallow;
    EXPECT_EQ(PrepareDeepJob(shallow, frame, 0, 0, false, 3000, &stop, stopped), DeepSetup::Shallow);
    ClearDeepOrbits();
}

TEST(DeepRenderTest, AStopRequestGivesARowUp)
{
    const Picture p = DeepPicture(kBulb, "1e-30", kWide, kHigh, 1 << 16);
    DeepJob job;
    ASSERT_EQ(PrepareDeepJob(p, PixelRect{0, 0, kWide, kHigh}, 0, 0, false, 1 << 16, nullptr, job),
              DeepSetup::Ready);
    std::atomic<int32_t> stop{1};
    std::vector<int32_t> out(kWide);
    int32_t minCount = 1 << 30, maxCount = 0;
    EXPECT_FALSE(DeepRow(job, 0, kWide, out.data(), 1 << 16, 20, minCount, maxCount, &stop));
    ClearDeepOrbits();
}

}  // namespace
}  // namespace zel
