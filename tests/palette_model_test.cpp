#include "palette/palette_model.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/internal_errors.h"
#include "model/app_pictures.h"
#include "test_pictures.h"

namespace zel {
namespace {

std::vector<int32_t> Weights(const Palette& p, int n)
{
    std::vector<int32_t> w;
    for (int i = 0; i < n; ++i)
        w.push_back(p[size_t(i)].weight);
    return w;
}

std::vector<uint32_t> Colours(const Palette& p, int n)
{
    std::vector<uint32_t> c;
    for (int i = 0; i < n; ++i)
        c.push_back(p[size_t(i)].color);
    return c;
}

void SetWeights(Palette& p, const std::vector<int32_t>& weights)
{
    for (size_t i = 0; i < weights.size(); ++i)
        p[i].weight = weights[i];
}

// A consistent palette: limit 128 x 1, four top entries of weight 1 (OO_UPPER 124), four bottom
// entries of weight 1 (OO_LOWER 4), offset 2, sixteen middle entries of weight 1.
Picture Design()
{
    return TemplatePicture(TemplateId::Design);
}

// ---------------------------------------------------------------------------------------------
// RebalanceLevel

struct RebalanceCase {
    const char* name;
    int32_t level;
    uint32_t flags;
    int32_t count;
    int32_t span;  // written into the option that defines the level's span
    std::vector<int32_t> weights;
    std::vector<int32_t> expected;
    bool missed;
};

TEST(RebalanceLevelTest, FitsTheWeightsToTheSpan)
{
    const RebalanceCase cases[] = {
        {"middle 3,3,3 to 12", LEVEL_MIDDLE, 0, 3, 12, {3, 3, 3}, {4, 4, 4}, false},
        {"middle 3,3,3 to 7", LEVEL_MIDDLE, 0, 3, 7, {3, 3, 3}, {3, 2, 2}, false},
        {"middle already fitting", LEVEL_MIDDLE, 0, 2, 9, {4, 5}, {4, 5}, false},
        {"top terminal", LEVEL_TOP, 0, 4, 10, {1, 1, 1, 1}, {3, 3, 3, 1}, false},
        {"top terminal from large", LEVEL_TOP, 0, 4, 10, {50, 5, 5, 9}, {7, 1, 1, 1}, false},
        {"top without interpolation", LEVEL_TOP, FL_NOI_TOP, 4, 10, {1, 1, 1, 1}, {3, 3, 2, 2}, false},
        {"bottom terminal", LEVEL_BOTTOM, 0, 3, 11, {2, 2, 9}, {5, 5, 1}, false},
        {"bottom without interpolation", LEVEL_BOTTOM, FL_NOI_BOT, 3, 11, {2, 2, 9}, {2, 2, 7}, false},
        {"span below the count", LEVEL_MIDDLE, 0, 4, 3, {1, 1, 1, 1}, {}, true},
        {"zero weights", LEVEL_MIDDLE, 0, 3, 7, {0, 0, 0}, {3, 2, 2}, false},
    };
    for (const RebalanceCase& c : cases) {
        Picture p = Design();
        p.flags = c.flags;
        Palette* entries = nullptr;
        switch (c.level) {
        case LEVEL_TOP:
            entries = &p.top;
            p.options[OO_TOPPAL] = c.count;
            p.options[OO_UPPER] = 128 - c.span;
            break;
        case LEVEL_MIDDLE:
            entries = &p.middle;
            p.options[OO_PALETT] = c.count;
            p.options[OO_COLORS] = c.span;
            break;
        default:
            entries = &p.bottom;
            p.options[OO_BOTPAL] = c.count;
            p.options[OO_LOWER] = c.span;
            break;
        }
        SetWeights(*entries, c.weights);
        const Palette untouched = *entries;
        internalErrors = 0;
        RebalanceLevel(p, c.level);
        if (!c.missed) {
            EXPECT_EQ(Weights(*entries, c.count), c.expected) << c.name;
        }
        EXPECT_EQ(internalErrors.load(), c.missed ? IE_REBALANCE : 0u) << c.name;
        for (int i = c.count; i < kPaletteSize; ++i)
            EXPECT_EQ((*entries)[size_t(i)], untouched[size_t(i)]) << c.name << " entry " << i;
    }
    internalErrors = 0;
}

TEST(RebalanceLevelTest, TopSpanCountsAnExpansionOfZeroAsOne)
{
    Picture p = Design();
    p.options[OO_EXPAND] = 0;
    p.options[OO_UPPER] = 118;
    RebalanceLevel(p, LEVEL_TOP);
    EXPECT_EQ(Weights(p.top, 4), (std::vector<int32_t>{3, 3, 3, 1}));
}

TEST(RebalanceLevelTest, OtherLevelNumbersDoNothing)
{
    Picture p = Design();
    p.options[OO_COLORS] = 40;
    const Picture before = p;
    for (int32_t level : {0, 3, 7, -5})
        RebalanceLevel(p, level);
    EXPECT_EQ(p, before);
}

// ---------------------------------------------------------------------------------------------
// CopyColouring and ApplyPalette

TEST(CopyColouringTest, CopiesOnlyTheColouring)
{
    Picture from = TemplatePicture(TemplateId::Sunken);
    from.flags = 0x123;
    from.masks = 0x456;
    from.ident = MakeIdent('A', 'b', 'c', 'd');
    from.xmax = 9;
    from.realParams[0] = 5;
    for (int i = 0; i < kIntParamCount; ++i)
        from.intParams[size_t(i)] = 100 + i;
    from.options[12] = 77;

    Picture p = Design();
    const Picture before = p;
    CopyColouring(p, from);
    EXPECT_EQ(p.options, from.options);
    EXPECT_EQ(p.middle, from.middle);
    EXPECT_EQ(p.top, from.top);
    EXPECT_EQ(p.bottom, from.bottom);
    EXPECT_EQ(p.upperColor, from.upperColor);
    EXPECT_EQ(p.borderColor, from.borderColor);
    for (int i = 0; i < kIntParamCount; ++i)
        EXPECT_EQ(p.intParams[size_t(i)], i < 9 ? before.intParams[size_t(i)] : 100 + i) << i;
    EXPECT_EQ(p.flags, before.flags);
    EXPECT_EQ(p.masks, before.masks);
    EXPECT_EQ(p.ident, before.ident);
    EXPECT_EQ(p.xmax, before.xmax);
    EXPECT_EQ(p.realParams, before.realParams);
}

TEST(ApplyPaletteTest, EqualLimitsTakeTheSourceLevels)
{
    Picture p = Design();
    p.flags = FL_DO_TOP | FL_FILTAA;
    p.xmin = -1.75;
    p.intParams[2] = 33;
    Picture source = TemplatePicture(TemplateId::Set1);  // limit 127 x 1, upper 100, lower 16
    source.options[OO_ITERAT] = 128;
    source.options[OO_UPPER] = 101;
    source.options[OO_BORDER] = 7;
    source.intParams[12] = 3;
    source.flags = FL_NOI_PAL;

    ApplyPalette(p, source);
    EXPECT_EQ(p.options[OO_UPPER], 101);
    EXPECT_EQ(p.options[OO_LOWER], 16);
    EXPECT_EQ(p.options[OO_COLORS], 64);
    EXPECT_EQ(p.options[OO_PALETT], 8);
    EXPECT_EQ(p.options[OO_BORDER], 7);
    EXPECT_EQ(p.intParams[12], 3);
    EXPECT_EQ(p.intParams[2], 33);
    EXPECT_EQ(p.flags, FL_DO_TOP | FL_FILTAA);
    EXPECT_EQ(p.xmin, -1.75);
    EXPECT_EQ(Colours(p.middle, 8), Colours(source.middle, 8));
    // Top span 27 with a terminal entry: 9, 9, 8 and 1 (the set's 9, 9, 9, 1 refitted).
    EXPECT_EQ(Weights(p.top, 4), (std::vector<int32_t>{9, 9, 8, 1}));
    EXPECT_EQ(Weights(p.middle, 8), Weights(source.middle, 8));
}

TEST(ApplyPaletteTest, DifferentLimitsKeepThePictureLevels)
{
    Picture p = Design();  // limit 128, upper 124, lower 4, offset 2, colours 16
    Picture source = TemplatePicture(TemplateId::Set3);  // limit 127, 16 middle entries of 3
    ApplyPalette(p, source);
    EXPECT_EQ(p.options[OO_ITERAT], 128);
    EXPECT_EQ(p.options[OO_UPPER], 124);
    EXPECT_EQ(p.options[OO_LOWER], 4);
    EXPECT_EQ(p.options[OO_OFFSET], 2);
    EXPECT_EQ(p.options[OO_COLORS], 16);
    EXPECT_EQ(Colours(p.middle, 16), Colours(source.middle, 16));
    EXPECT_EQ(Weights(p.middle, 16), std::vector<int32_t>(16, 1));
    EXPECT_EQ(Weights(p.top, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Weights(p.bottom, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Colours(p.bottom, 4), Colours(source.bottom, 4));
}

TEST(ApplyPaletteTest, KeepsTheExpansionAndRaisesTheCycleToTheEntryCount)
{
    Picture p = Design();
    p.options[OO_EXPAND] = 2;
    p.options[OO_UPPER] = 252;
    p.options[OO_COLORS] = 10;
    p.options[OO_PALETT] = 10;
    Picture source = Design();
    source.options[OO_ITERAT] = 50;
    source.options[OO_PALETT] = 16;
    ApplyPalette(p, source);
    EXPECT_EQ(p.options[OO_EXPAND], 2);
    EXPECT_EQ(p.options[OO_PALETT], 16);
    EXPECT_EQ(p.options[OO_COLORS], 16);
}

// ---------------------------------------------------------------------------------------------
// PaletteEditor

class PaletteEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillAppPictures(app);
        active = Design();
        editor.SetNotifications({
            [this](int32_t index) { events.push_back("option " + std::to_string(index)); },
            [this] { events.push_back("entries"); },
            [this] { events.push_back("extra"); },
        });
        internalErrors = 0;
    }
    void TearDown() override { EXPECT_EQ(internalErrors.load(), 0u); }

    int32_t& Option(int index) { return active.options[size_t(index)]; }

    AppPictureTable app;
    Picture active;
    PaletteEditor editor{active, app};
    std::vector<std::string> events;
};

struct SetCase {
    const char* name;
    int index;
    int32_t value;
    bool increasing;
    std::vector<std::pair<int, int32_t>> start;     // options changed before the call
    int32_t result;
    std::vector<std::pair<int, int32_t>> stored;    // every option the call stored
};

TEST_F(PaletteEditorTest, SetOptionBoundsAndPushes)
{
    // Design: palett 16, colors 16, iterat 128, upper 124, lower 4, offset 2, border 0,
    // expand 1, toppal 4, botpal 4.
    const SetCase cases[] = {
        {"palett above 16", OO_PALETT, 17, true, {{OO_COLORS, 40}, {OO_PALETT, 15}}, 16,
         {{OO_PALETT, 16}}},
        {"palett raises colors", OO_PALETT, 14, true, {{OO_PALETT, 8}, {OO_COLORS, 10}}, 14,
         {{OO_COLORS, 14}, {OO_PALETT, 14}}},
        {"palett raises colors up to the limit", OO_PALETT, 14, true,
         {{OO_ITERAT, 12}, {OO_UPPER, 8}, {OO_PALETT, 8}, {OO_COLORS, 10}}, 12,
         {{OO_COLORS, 12}, {OO_PALETT, 12}}},
        {"palett below 2", OO_PALETT, 1, false, {}, 2, {{OO_PALETT, 2}}},
        {"colors lower palett", OO_COLORS, 5, false, {{OO_PALETT, 8}, {OO_COLORS, 10}}, 5,
         {{OO_PALETT, 5}, {OO_COLORS, 5}}},
        {"colors never below 2", OO_COLORS, 1, false, {}, 2, {{OO_PALETT, 2}, {OO_COLORS, 2}}},
        {"colors up to the limit", OO_COLORS, 500, true, {}, 128, {{OO_COLORS, 128}}},
        {"iterat above 99999", OO_ITERAT, 100005, true, {{OO_UPPER, 90}}, 99999,
         {{OO_ITERAT, 99999}}},
        {"iterat down pushes levels", OO_ITERAT, 1, false, {{OO_COLORS, 32}}, 8,
         {{OO_PALETT, 8}, {OO_COLORS, 8}, {OO_UPPER, 6}, {OO_TOPPAL, 2}, {OO_ITERAT, 8}}},
        {"iterat down with expansion 3", OO_ITERAT, 5, false,
         {{OO_EXPAND, 3}, {OO_OFFSET, 10}, {OO_LOWER, 20}, {OO_UPPER, 290}, {OO_COLORS, 60},
          {OO_PALETT, 6}},
         11, {{OO_COLORS, 33}, {OO_UPPER, 31}, {OO_TOPPAL, 2}, {OO_ITERAT, 11}}},
        {"short top span follows the limit", OO_ITERAT, 110, true, {{OO_ITERAT, 100}, {OO_UPPER, 96}},
         110, {{OO_ITERAT, 110}, {OO_UPPER, 106}}},
        {"long top span stays", OO_ITERAT, 110, true, {{OO_ITERAT, 100}, {OO_UPPER, 90}}, 110,
         {{OO_ITERAT, 110}}},
        {"upper at most limit - 2", OO_UPPER, 200, true, {}, 126, {{OO_TOPPAL, 2}, {OO_UPPER, 126}}},
        {"upper pushes toppal", OO_UPPER, 123, true, {{OO_UPPER, 100}, {OO_TOPPAL, 8}}, 123,
         {{OO_TOPPAL, 5}, {OO_UPPER, 123}}},
        {"upper not below offset + lower", OO_UPPER, 3, false, {}, 6, {{OO_UPPER, 6}}},
        {"lower at most upper - offset", OO_LOWER, 200, true, {}, 122, {{OO_LOWER, 122}}},
        {"lower pushes botpal", OO_LOWER, 3, false, {}, 3, {{OO_BOTPAL, 3}, {OO_LOWER, 3}}},
        {"lower not below 2", OO_LOWER, -7, false, {}, 2, {{OO_BOTPAL, 2}, {OO_LOWER, 2}}},
        {"offset at most upper - lower", OO_OFFSET, 500, true, {}, 120, {{OO_OFFSET, 120}}},
        {"offset not below 0", OO_OFFSET, -1, false, {}, 0, {{OO_OFFSET, 0}}},
        {"border at most 100", OO_BORDER, 101, true, {}, 100, {{OO_BORDER, 100}}},
        {"border not below 0", OO_BORDER, -3, false, {{OO_BORDER, 5}}, 0, {{OO_BORDER, 0}}},
        {"toppal enlarges the top span", OO_TOPPAL, 6, true, {}, 6, {{OO_UPPER, 122}, {OO_TOPPAL, 6}}},
        {"toppal held by the levels below", OO_TOPPAL, 9, true, {{OO_LOWER, 118}, {OO_OFFSET, 3}}, 7,
         {{OO_UPPER, 121}, {OO_TOPPAL, 7}}},
        {"toppal at most 16", OO_TOPPAL, 20, true, {{OO_UPPER, 80}}, 16, {{OO_TOPPAL, 16}}},
        {"toppal not below 2", OO_TOPPAL, 0, false, {}, 2, {{OO_TOPPAL, 2}}},
        {"botpal raises lower", OO_BOTPAL, 6, true, {}, 6, {{OO_LOWER, 6}, {OO_BOTPAL, 6}}},
        {"botpal at most 16", OO_BOTPAL, 30, true, {{OO_LOWER, 40}}, 16, {{OO_BOTPAL, 16}}},
        {"expand has no setter", OO_EXPAND, 5, true, {}, 5, {}},
        {"reserved options have no setter", 12, 9, true, {}, 9, {}},
    };
    for (const SetCase& c : cases) {
        active = Design();
        for (const auto& [index, value] : c.start)
            Option(index) = value;
        Picture expected = active;
        for (const auto& [index, value] : c.stored)
            expected.options[size_t(index)] = value;
        OptionChanges changes = NoOptionChanges();
        EXPECT_EQ(editor.SetOption(c.index, c.value, c.increasing, changes.data()), c.result) << c.name;
        EXPECT_EQ(active, expected) << c.name;
        OptionChanges expectedChanges = NoOptionChanges();
        for (const auto& [index, value] : c.stored)
            expectedChanges[size_t(index)] = value;
        EXPECT_EQ(changes, expectedChanges) << c.name;
    }
}

TEST_F(PaletteEditorTest, OnlyTheLevelValuesNotify)
{
    Option(OO_PALETT) = 8;
    Option(OO_COLORS) = 10;
    editor.SetOption(OO_PALETT, 12, true);
    editor.SetOption(OO_BOTPAL, 3, false);
    editor.SetOption(OO_BORDER, 4, true);
    editor.SetOption(OO_BORDER, 4, true);
    EXPECT_EQ(events, (std::vector<std::string>{"option 1", "option 6"}));
}

TEST_F(PaletteEditorTest, UpperCannotStepDownBelowOffsetPlusLower)
{
    Option(OO_UPPER) = 6;
    Option(OO_TOPPAL) = 4;
    EXPECT_FALSE(editor.StepOption(OO_UPPER, 1, STEP_SPIN));
    EXPECT_EQ(Option(OO_UPPER), 6);
}

TEST_F(PaletteEditorTest, SpinAccelerates)
{
    const int32_t expected[] = {129, 130, 131, 132, 134, 136, 138, 140, 145, 150, 155, 160, 170};
    for (int32_t value : expected) {
        EXPECT_TRUE(editor.StepOption(OO_ITERAT, -3, STEP_SPIN));
        EXPECT_EQ(Option(OO_ITERAT), value);
    }
    // A single click starts over with steps of 1.
    EXPECT_TRUE(editor.StepOption(OO_ITERAT, -1, STEP_SPIN));
    EXPECT_EQ(Option(OO_ITERAT), 171);
    EXPECT_EQ(editor.stepIndex, 0);
    EXPECT_EQ(editor.runCount, 1);
}

TEST_F(PaletteEditorTest, SingleClicksNeverAccelerate)
{
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(editor.StepOption(OO_ITERAT, -1, STEP_SPIN));
        EXPECT_EQ(Option(OO_ITERAT), 128 + i);
        EXPECT_EQ(editor.runCount, 1);
    }
    EXPECT_TRUE(editor.StepOption(OO_BORDER, -1, STEP_SPIN));
    EXPECT_EQ(Option(OO_BORDER), 1);
    EXPECT_TRUE(editor.StepOption(OO_BORDER, 1, STEP_SPIN));
    EXPECT_EQ(Option(OO_BORDER), 0);
}

TEST_F(PaletteEditorTest, SmallValuesDropBackToSmallerSteps)
{
    Option(OO_BORDER) = 50;
    editor.stepIndex = 3;
    editor.runCount = 5;
    const int32_t expected[] = {40, 35, 30, 28, 26, 24, 22, 20, 19, 18};
    for (int32_t value : expected) {
        EXPECT_TRUE(editor.StepOption(OO_BORDER, 3, STEP_SPIN));
        EXPECT_EQ(Option(OO_BORDER), value);
    }
}

struct DigitCase {
    int32_t start;
    int32_t amount;
    int32_t result;
    bool changed;
};

TEST_F(PaletteEditorTest, DigitStepsNeitherCarryNorBorrow)
{
    const DigitCase cases[] = {
        {205, kDigitDecrease | 2, 205, false},
        {205, 2, 215, true},
        {209, 1, 209, false},
        {209, kDigitDecrease | 1, 208, true},
        {205, kDigitDecrease | 3, 105, true},
        {205, 3, 305, true},
        {295, 2, 295, false},
        {205, 10, 205, false},
        {205, kDigitDecrease | 10, 205, false},
        {205, 0, 205, false},
        {12345, 5, 22345, true},
        {92345, 5, 92345, false},
    };
    for (const DigitCase& c : cases) {
        active = Design();
        Option(OO_ITERAT) = c.start;
        Option(OO_UPPER) = c.start - 4;
        editor.stepIndex = 4;
        editor.runCount = 7;
        EXPECT_EQ(editor.StepOption(OO_ITERAT, c.amount, STEP_DIGIT), c.changed)
            << c.start << " " << c.amount;
        EXPECT_EQ(Option(OO_ITERAT), c.result) << c.start << " " << c.amount;
        EXPECT_EQ(editor.stepIndex, 0);
        EXPECT_EQ(editor.runCount, 1);
    }
}

TEST_F(PaletteEditorTest, AbsoluteStepsClampAndReportChanges)
{
    OptionChanges changes = NoOptionChanges();
    EXPECT_TRUE(editor.StepOption(OO_COLORS, 40, STEP_ABSOLUTE, changes.data()));
    EXPECT_EQ(Option(OO_COLORS), 40);
    OptionChanges expected = NoOptionChanges();
    expected[OO_COLORS] = 40;
    EXPECT_EQ(changes, expected);
    // The sixteen middle weights of 1 now fill the new cycle.
    EXPECT_EQ(Weights(active.middle, 16),
              (std::vector<int32_t>{3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_FALSE(editor.StepOption(OO_COLORS, 40, STEP_ABSOLUTE));
    EXPECT_TRUE(editor.StepOption(OO_BORDER, 250, STEP_ABSOLUTE));
    EXPECT_EQ(Option(OO_BORDER), 100);
}

TEST_F(PaletteEditorTest, OptionsWithoutSetterNeverReportAChange)
{
    EXPECT_FALSE(editor.StepOption(OO_EXPAND, 5, STEP_ABSOLUTE));
    EXPECT_FALSE(editor.StepOption(OO_EXPAND, -3, STEP_SPIN));
    EXPECT_EQ(Option(OO_EXPAND), 1);
}

TEST_F(PaletteEditorTest, StepOptionSpecialIndices)
{
    OptionChanges changes = NoOptionChanges();
    EXPECT_TRUE(editor.StepOption(-1, 0, STEP_SPIN, changes.data()));
    EXPECT_EQ(changes, active.options);
    EXPECT_FALSE(editor.StepOption(-1, 0, STEP_SPIN));
    EXPECT_FALSE(editor.StepOption(16, -3, STEP_SPIN, changes.data()));
    EXPECT_FALSE(editor.StepOption(-2, -3, STEP_SPIN));
}

TEST_F(PaletteEditorTest, StepRebalancesOnlyTheChangedLevels)
{
    editor.SelectLevel(LEVEL_BOTTOM);
    events.clear();
    // Raising the top level value shrinks the top span from 4 to 2 (two entries remain).
    EXPECT_TRUE(editor.StepOption(OO_UPPER, 126, STEP_ABSOLUTE));
    EXPECT_EQ(Option(OO_TOPPAL), 2);
    EXPECT_EQ(Weights(active.top, 2), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"option 3"}));

    events.clear();
    EXPECT_TRUE(editor.StepOption(OO_LOWER, 9, STEP_ABSOLUTE));
    EXPECT_EQ(Weights(active.bottom, 4), (std::vector<int32_t>{3, 3, 2, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"option 4", "entries"}));
}

TEST_F(PaletteEditorTest, RebalanceChangedComparesWithBefore)
{
    const auto before = active.options;
    Option(OO_COLORS) = 32;
    SetWeights(active.top, {5, 5, 5, 5});
    editor.RebalanceChanged(before.data());
    EXPECT_EQ(Weights(active.middle, 16), std::vector<int32_t>(16, 2));
    EXPECT_EQ(Weights(active.top, 4), (std::vector<int32_t>{5, 5, 5, 5}));
    EXPECT_EQ(events, std::vector<std::string>{"entries"});

    events.clear();
    editor.RebalanceChanged();
    EXPECT_EQ(Weights(active.top, 4), (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(events, std::vector<std::string>{"entries"});
}

TEST_F(PaletteEditorTest, EmptySpansCountAsUnchanged)
{
    Option(OO_LOWER) = 0;
    SetWeights(active.bottom, {7, 7, 7, 7});
    editor.RebalanceChanged();
    EXPECT_EQ(Weights(active.bottom, 4), (std::vector<int32_t>{7, 7, 7, 7}));
}

TEST_F(PaletteEditorTest, ChangeExpandScalesTheLevels)
{
    EXPECT_EQ(editor.ChangeExpand(-1, false), 2);
    EXPECT_EQ(Option(OO_UPPER), 248);
    EXPECT_EQ(Option(OO_LOWER), 8);
    EXPECT_EQ(Option(OO_OFFSET), 4);
    EXPECT_EQ(Weights(active.top, 4), (std::vector<int32_t>{3, 2, 2, 1}));
    EXPECT_EQ(Weights(active.bottom, 4), (std::vector<int32_t>{3, 2, 2, 1}));
    EXPECT_EQ(events, (std::vector<std::string>{"option 3", "option 5", "option 4", "option 7",
                                                "entries"}));

    EXPECT_EQ(editor.ChangeExpand(1, false), 1);
    EXPECT_EQ(Option(OO_UPPER), 124);
    EXPECT_EQ(Option(OO_LOWER), 4);
    EXPECT_EQ(Option(OO_OFFSET), 2);
}

TEST_F(PaletteEditorTest, ChangeExpandToZeroOnlyWhenAllowed)
{
    EXPECT_EQ(editor.ChangeExpand(1, false), 1);
    EXPECT_EQ(editor.ChangeExpand(5, false), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(editor.ChangeExpand(1, true), 0);
    EXPECT_EQ(Option(OO_EXPAND), 0);
    EXPECT_EQ(Option(OO_UPPER), 124);
    EXPECT_EQ(editor.ChangeExpand(-2, true), 2);
    EXPECT_EQ(Option(OO_UPPER), 248);
}

TEST_F(PaletteEditorTest, ChangeExpandStopsAt100AndShrinksTheCycle)
{
    Option(OO_EXPAND) = 98;
    Option(OO_UPPER) = 98 * 128 - 4;
    Option(OO_LOWER) = 4;
    EXPECT_EQ(editor.ChangeExpand(-5, false), 100);

    active = Design();
    Option(OO_EXPAND) = 2;
    Option(OO_UPPER) = 252;
    Option(OO_COLORS) = 200;
    SetWeights(active.middle, std::vector<int32_t>(16, 12));
    Option(OO_COLORS) = 192;
    EXPECT_EQ(editor.ChangeExpand(1, false), 1);
    EXPECT_EQ(Option(OO_COLORS), 128);
    EXPECT_EQ(Option(OO_UPPER), 126);
    EXPECT_EQ(Option(OO_LOWER), 2);
    EXPECT_EQ(Option(OO_BOTPAL), 2);
    EXPECT_EQ(Weights(active.middle, 16), std::vector<int32_t>(16, 8));
    // The top span halved to 2: its entry count follows so that the weights still fit.
    EXPECT_EQ(Option(OO_TOPPAL), 2);
    EXPECT_EQ(Weights(active.top, 2), (std::vector<int32_t>{1, 1}));
}

TEST_F(PaletteEditorTest, ShrinkingKeepsATopSpanOfTwo)
{
    Option(OO_EXPAND) = 100;
    Option(OO_ITERAT) = 10;
    Option(OO_UPPER) = 998;
    Option(OO_TOPPAL) = 2;
    Option(OO_LOWER) = 100;
    Option(OO_OFFSET) = 0;
    Option(OO_COLORS) = 16;
    EXPECT_EQ(editor.ChangeExpand(99, false), 1);
    EXPECT_EQ(Option(OO_TOPPAL), 2);
    EXPECT_EQ(Option(OO_UPPER), 8);
    EXPECT_EQ(Option(OO_LOWER), 2);
}

TEST_F(PaletteEditorTest, RotateLevel)
{
    Option(OO_PALETT) = 3;
    Option(OO_COLORS) = 6;
    for (int i = 0; i < 4; ++i)
        active.middle[size_t(i)] = {0xA0u + uint32_t(i), 2};
    const Picture start = active;

    editor.RotateLevel(1);
    EXPECT_EQ(Colours(active.middle, 4), (std::vector<uint32_t>{0xA1, 0xA2, 0xA0, 0xA3}));
    EXPECT_EQ(events, std::vector<std::string>{"entries"});
    active = start;
    editor.RotateLevel(-1);
    EXPECT_EQ(Colours(active.middle, 4), (std::vector<uint32_t>{0xA2, 0xA0, 0xA1, 0xA3}));
    active = start;
    editor.RotateLevel(0);
    EXPECT_EQ(active, start);
}

TEST_F(PaletteEditorTest, RotateMovesWeightsAndKeepsTheTerminalEntry)
{
    editor.SelectLevel(LEVEL_TOP);
    Option(OO_UPPER) = 118;
    SetWeights(active.top, {5, 3, 1, 1});
    editor.RotateLevel(1);
    EXPECT_EQ(Weights(active.top, 4), (std::vector<int32_t>{5, 2, 2, 1}));
    EXPECT_EQ(Colours(active.top, 4), (std::vector<uint32_t>{0xC04040, 0x800000, 0x400000, 0xFFC0C0}));
}

struct WeightCase {
    const char* name;
    int32_t level, entry, delta;
    std::vector<std::pair<int, int32_t>> start;
    int32_t startWeight;  // 0: the entry keeps its weight of 1
    int32_t span;
    int32_t weight;
    int option;
    int32_t optionAfter;
};

TEST_F(PaletteEditorTest, ChangeWeightMovesTheSpan)
{
    const WeightCase cases[] = {
        {"middle grows", LEVEL_MIDDLE, 2, 3, {}, 0, 19, 4, OO_COLORS, 19},
        {"middle at the limit", LEVEL_MIDDLE, 2, 5, {{OO_ITERAT, 16}, {OO_UPPER, 12}}, 0, 16, 1,
         OO_COLORS, 16},
        {"middle stops at weight 1", LEVEL_MIDDLE, 0, -5, {{OO_COLORS, 18}}, 3, 16, 1, OO_COLORS, 16},
        {"weight 1 cannot shrink", LEVEL_MIDDLE, 0, -5, {}, 0, 0, 1, OO_COLORS, 16},
        {"top grows", LEVEL_TOP, 1, 2, {}, 0, 6, 3, OO_UPPER, 122},
        {"top shrinks", LEVEL_TOP, 1, -3, {{OO_UPPER, 120}}, 5, 5, 2, OO_UPPER, 123},
        {"bottom grows", LEVEL_BOTTOM, 0, 6, {}, 0, 10, 7, OO_LOWER, 10},
        {"bottom held by upper", LEVEL_BOTTOM, 0, 500, {}, 0, 122, 119, OO_LOWER, 122},
        {"no such entry", LEVEL_MIDDLE, 16, 1, {}, 0, 0, 1, OO_COLORS, 16},
        {"no such level", 3, 0, 1, {}, 0, 0, 1, OO_COLORS, 16},
        {"nothing to do", LEVEL_MIDDLE, 0, 0, {}, 0, 0, 1, OO_COLORS, 16},
    };
    for (const WeightCase& c : cases) {
        active = Design();
        for (const auto& [index, value] : c.start)
            Option(index) = value;
        Palette& entries = c.level == LEVEL_TOP      ? active.top
                           : c.level == LEVEL_BOTTOM ? active.bottom
                                                     : active.middle;
        if (c.startWeight != 0)
            entries[size_t(c.entry)].weight = c.startWeight;
        EXPECT_EQ(editor.ChangeWeight(c.level, c.entry, c.delta), c.span) << c.name;
        EXPECT_EQ(entries[size_t(std::min(c.entry, 15))].weight, c.weight) << c.name;
        EXPECT_EQ(Option(c.option), c.optionAfter) << c.name;
    }
}

TEST_F(PaletteEditorTest, SelectLevelAndExtra)
{
    editor.SelectExtra(EXTRA_BORDER);
    EXPECT_EQ(editor.extraSelection, EXTRA_BORDER);
    EXPECT_EQ(events, std::vector<std::string>{"extra"});
    events.clear();
    editor.SelectLevel(LEVEL_TOP);
    EXPECT_EQ(editor.currentLevel, LEVEL_TOP);
    EXPECT_EQ(editor.extraSelection, EXTRA_SPARES);
    EXPECT_EQ(events, (std::vector<std::string>{"extra", "entries"}));
    events.clear();
    editor.SelectLevel(7);
    editor.SelectExtra(4);
    EXPECT_EQ(editor.currentLevel, LEVEL_TOP);
    EXPECT_EQ(editor.extraSelection, EXTRA_SPARES);
    EXPECT_TRUE(events.empty());
}

TEST_F(PaletteEditorTest, LoadFromSlotKeepsTheActiveLimit)
{
    for (int32_t slot : {AP_LAST_USED, AP_DOC_PALETTE}) {
        active = Design();
        Option(OO_ITERAT) = 300;
        app[size_t(slot)].flags = 0x70000 | FL_NOI_PAL;
        events.clear();
        editor.LoadFromSlot(slot);
        EXPECT_EQ(Option(OO_ITERAT), 300) << slot;
        EXPECT_EQ(app[size_t(slot)].options[OO_ITERAT], 300) << slot;
        EXPECT_EQ(active.middle, app[size_t(slot)].middle) << slot;
        EXPECT_EQ(active.flags, 0x70000u | FL_NOI_PAL) << slot;
        EXPECT_EQ(events, std::vector<std::string>{"entries"});
    }
}

TEST_F(PaletteEditorTest, LoadFromSetKeepsTheLargerLimit)
{
    // Palette set 2 has limit 320, set 1 has 127.
    const Picture lastDocument = app[AP_DOC_PALETTE];
    Option(OO_ITERAT) = 200;
    editor.LoadFromSet(2);
    EXPECT_EQ(app[AP_DOC_PALETTE], lastDocument);
    EXPECT_EQ(Option(OO_ITERAT), 320);
    EXPECT_EQ(active.middle, app[AP_SET2].middle);
    EXPECT_EQ(active.flags, 0x70000u);
    editor.LoadFromSet(1);
    EXPECT_EQ(Option(OO_ITERAT), 320);
    EXPECT_EQ(Option(OO_UPPER), 99);
    EXPECT_EQ(active.middle, app[AP_SET1].middle);
    EXPECT_EQ(events, (std::vector<std::string>{"entries", "entries"}));
    const Picture before = active;
    editor.LoadFromSet(0);
    editor.LoadFromSet(5);
    EXPECT_EQ(active, before);
}

TEST_F(PaletteEditorTest, LoadFromPictureTakesItsLimit)
{
    Picture shown = TemplatePicture(TemplateId::Sunken);
    shown.xmax = 0.5;
    editor.LoadFromPicture(&shown);
    EXPECT_EQ(Option(OO_ITERAT), 90);
    EXPECT_EQ(active.options, shown.options);
    EXPECT_EQ(active.flags, shown.flags);
    EXPECT_EQ(active.xmax, 1.1);
    events.clear();
    const Picture before = active;
    editor.LoadFromPicture(nullptr);
    EXPECT_EQ(active, before);
    EXPECT_TRUE(events.empty());
}

TEST_F(PaletteEditorTest, SaveToSetCopiesEverything)
{
    active.xmax = 0.25;
    editor.SaveToSet(4);
    EXPECT_EQ(app[AP_SET4], active);
    const AppPictureTable before = app;
    editor.SaveToSet(0);
    editor.SaveToSet(5);
    EXPECT_EQ(app, before);
}

TEST(PaletteTablesTest, StepAndDigitTables)
{
    EXPECT_EQ(kStepTable, (std::array<int32_t, 12>{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000,
                                                    5000}));
    EXPECT_EQ(kDigitTable[1], 1);
    EXPECT_EQ(kDigitTable[4], 1000);
    EXPECT_EQ(kDigitTable[10], 1000000000);
}

}  // namespace
}  // namespace zel
