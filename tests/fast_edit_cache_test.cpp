// The fast-edit cache: which rows a job finds, where it finds them, and when it starts afresh.

#include <gtest/gtest.h>

#include <vector>

#include "engine/fast_edit_cache.h"

namespace zel {
namespace {

constexpr int32_t kScreenWidth = 40;
constexpr PixelRect kFrame{2, 3, 12, 9};  // 10 x 6 pixels: 16 x 12 value rows with margins

class FastEditCacheTest : public ::testing::Test {
protected:
    void SetUp() override { cache.Reset(std::vector<int32_t>(40 * 40, -1)); }

    static FastEditCache::Key KeyFor(const PixelRect& frame, int32_t iterations = 100)
    {
        return {0x6C655A24u, 1.0, -2.0, 1.2, -1.2, iterations, 1, frame, kScreenWidth, {}};
    }

    // Value v * 1000 + x for value row v and column x of a row of `width` values.
    static std::vector<int32_t> RowValues(int32_t v, int32_t width)
    {
        std::vector<int32_t> row(static_cast<size_t>(width));
        for (int32_t x = 0; x < width; ++x)
            row[size_t(x)] = v * 1000 + x;
        return row;
    }

    // Draws the whole frame as a storing job, keeping rows 0 .. rows - 1.
    void StoreFrame(const FastEditCache::Key& key, int32_t rows = kFrame.Height() + 6)
    {
        cache.BeginJob(key, kFrame, kFrame, kScreenWidth, true, true);
        cache.StartRows();
        for (int32_t v = 0; v < rows; ++v) {
            ASSERT_FALSE(cache.Has(v)) << v;
            cache.Store(v, RowValues(v, kFrame.Width() + 6).data());
        }
    }

    FastEditCache cache;
};

TEST_F(FastEditCacheTest, TheSameFrameDrawnAgainFindsEveryRow)
{
    StoreFrame(KeyFor(kFrame));
    cache.BeginJob(KeyFor(kFrame), kFrame, kFrame, kScreenWidth, true, true);
    cache.StartRows();
    EXPECT_TRUE(cache.Reading());
    EXPECT_TRUE(cache.HasAll());
    for (int32_t v = 0; v < kFrame.Height() + 6; ++v) {
        ASSERT_TRUE(cache.Has(v)) << v;
        const std::vector<int32_t> expected = RowValues(v, kFrame.Width() + 6);
        EXPECT_EQ(std::vector<int32_t>(cache.Row(v), cache.Row(v) + expected.size()), expected);
    }
    EXPECT_FALSE(cache.Has(kFrame.Height() + 6));
}

TEST_F(FastEditCacheTest, AnAreaInsideTheFrameReadsItsPartOfTheRows)
{
    StoreFrame(KeyFor(kFrame));
    const PixelRect area{5, 5, 9, 8};  // 3 columns and 2 rows in from the frame's corner
    cache.BeginJob(KeyFor(kFrame), kFrame, area, kScreenWidth, true, true);
    cache.StartRows();
    EXPECT_TRUE(cache.HasAll());
    for (int32_t v = 0; v < area.Height() + 6; ++v) {
        ASSERT_TRUE(cache.Has(v)) << v;
        EXPECT_EQ(cache.Row(v)[0], (v + 2) * 1000 + 3) << v;
        EXPECT_EQ(cache.Row(v)[area.Width() + 5], (v + 2) * 1000 + 3 + area.Width() + 5) << v;
    }
}

TEST_F(FastEditCacheTest, WhatTheRowsDoNotCoverIsComputed)
{
    const struct {
        const char* name;
        PixelRect area;
        FastEditCache::Key key;
        bool mayUse;
    } cases[] = {
        {"other iteration limit", kFrame, KeyFor(kFrame, 101), true},
        {"not to be used", kFrame, KeyFor(kFrame), false},
        {"columns past the frame", PixelRect{1, 3, 12, 9}, KeyFor(kFrame), true},
    };
    for (const auto& c : cases) {
        SetUp();
        StoreFrame(KeyFor(kFrame));
        cache.BeginJob(c.key, kFrame, c.area, kScreenWidth, false, c.mayUse);
        cache.StartRows();
        EXPECT_FALSE(cache.HasAll()) << c.name;
        EXPECT_FALSE(cache.Has(3)) << c.name;
    }
}

TEST_F(FastEditCacheTest, AStoppedDrawKeepsOnlyTheRowsItFinished)
{
    StoreFrame(KeyFor(kFrame), 5);
    cache.BeginJob(KeyFor(kFrame), kFrame, kFrame, kScreenWidth, true, true);
    cache.StartRows();
    EXPECT_TRUE(cache.Reading());
    EXPECT_FALSE(cache.HasAll());
    EXPECT_TRUE(cache.Has(4));
    EXPECT_FALSE(cache.Has(5));
}

TEST_F(FastEditCacheTest, ANewKeyStartsTheRowsAfresh)
{
    StoreFrame(KeyFor(kFrame));
    // A whole frame with another limit stores two rows: only those are there for it afterwards.
    StoreFrame(KeyFor(kFrame, 200), 2);
    cache.BeginJob(KeyFor(kFrame), kFrame, kFrame, kScreenWidth, false, true);
    cache.StartRows();
    EXPECT_FALSE(cache.Reading());
    cache.BeginJob(KeyFor(kFrame, 200), kFrame, kFrame, kScreenWidth, true, true);
    cache.StartRows();
    EXPECT_TRUE(cache.Has(1));
    EXPECT_FALSE(cache.Has(2));
}

TEST_F(FastEditCacheTest, OnlyAWholeFrameThatFitsTheBufferIsStored)
{
    const PixelRect tall{0, 35, 10, 45};  // with its margins past the end of the buffer
    const struct {
        const char* name;
        PixelRect frame, area;
    } cases[] = {
        {"part of the frame", kFrame, PixelRect{3, 4, 11, 8}},
        {"past the buffer", tall, tall},
        {"above the screen", PixelRect{0, -2, 10, 6}, PixelRect{0, -2, 10, 6}},
    };
    for (const auto& c : cases) {
        SetUp();
        cache.BeginJob(KeyFor(c.frame), c.frame, c.area, kScreenWidth, true, true);
        cache.StartRows();
        cache.Store(0, RowValues(0, c.area.Width() + 6).data());
        cache.BeginJob(KeyFor(c.frame), c.frame, c.area, kScreenWidth, true, true);
        cache.StartRows();
        EXPECT_FALSE(cache.Reading()) << c.name;
        EXPECT_FALSE(cache.Has(0)) << c.name;
    }
}

TEST_F(FastEditCacheTest, ANewBufferForgetsTheRows)
{
    StoreFrame(KeyFor(kFrame));
    cache.Reset(std::vector<int32_t>(40 * 40));
    cache.BeginJob(KeyFor(kFrame), kFrame, kFrame, kScreenWidth, true, true);
    cache.StartRows();
    EXPECT_FALSE(cache.Reading());
    cache.Reset({});
    EXPECT_TRUE(cache.Empty());
}

}  // namespace
}  // namespace zel
