#include "palette/palette_dlg_rules.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base_surface.h"
#include "engine/filters.h"
#include "model/app_pictures.h"
#include "palette/palette_model.h"

namespace zel {
namespace {

TEST(PaletteMaskTest, EachMaskBitSwitchesOffItsControlsOnly)
{
    struct Case {
        uint32_t masks;
        bool baseOption;
        int32_t id;
        bool enabled;
    };
    const Case cases[] = {
        {0, true, IDC_PAL_FILTAA, true},
        {0, true, IDC_PAL_GET, true},
        {FL_FILTAA, true, IDC_PAL_FILTAA, false},
        {FL_FILTAA, true, 1150, false},
        {FL_FILTAA, true, IDC_PAL_AA_WEAK, true},   // the mode boxes stay
        {FL_FILT3X3, true, 1153, false},
        {FL_FILT3X3, true, IDC_PAL_SMOOTH, true},
        {FL_FILT5X5, true, IDC_PAL_FILT5X5, false},
        {FL_FILTBS, true, IDC_PAL_GET, false},
        {FL_FILTBS, true, IDC_PAL_SHAPE_IMAGE, false},
        {FL_FILTBS, true, IDC_PAL_BASE_Z_SPIN, false},
        {0, false, IDC_PAL_FILTBS, false},           // no Base option counts as the Base mask
        {0, false, IDC_PAL_BASE_X_SLIDER, false},
        {0, false, IDC_PAL_FILTAA, true},
        {FL_NO_EXP, true, IDC_PAL_EXPAND_SPIN, false},
        {FL_NO_EXP, true, IDC_PAL_EXPAND, true},
        {FL_NOI_PAL, true, IDC_PAL_NOI_PAL, false},
        {FL_NOI_PAL, true, IDC_PAL_LOAD1, false},
        {FL_NOI_PAL, true, IDC_PAL_LOAD4, false},
        {FL_NOI_PAL, true, IDC_PAL_INITIAL, false},
        {FL_NOI_PAL, true, IDC_PAL_LAST_DOC, false},
        {FL_NOI_PAL, true, IDC_PAL_RESET, true},     // "Sel-d" is not a set pane
        {FL_NOI_PAL, true, IDC_PAL_SAVE1, true},
        {FL_DO_TOP, true, 1135, false},
        {FL_DO_TOP, true, IDC_PAL_DO_TOP, false},
        {FL_DO_TOP, true, IDC_PAL_NOI_TOP, true},
        {FL_DO_BOTT, true, IDC_PAL_DO_BOTT, false},
        {FL_DO_OFFS, true, IDC_PAL_DO_OFFS, false},
        {FL_DO_BORD, true, 1138, false},
        {FL_NOBLACK, true, IDC_PAL_NOBLACK, false},
        {FL_NOBLACK, true, IDC_PAL_SEL_UPPER, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaletteControlEnabled(c.id, c.masks, c.baseOption), c.enabled)
            << std::hex << c.masks << std::dec << " id " << c.id << " base " << c.baseOption;
}

TEST(PaletteAaModeTest, TheTwo3DModesExcludeEachOther)
{
    struct Case {
        int32_t word;
        int32_t bit;
        int32_t expected;
    };
    const Case cases[] = {
        {0, AA_WEAK, AA_WEAK},
        {AA_WEAK, AA_WEAK, 0},
        {AA_WEAK, AA_STRONG, AA_STRONG},
        {AA_STRONG | AA_PATTERN, AA_WEAK, AA_WEAK | AA_PATTERN},
        {AA_STRONG, AA_STRONG, 0},
        {AA_WEAK, AA_PATTERN, AA_WEAK | AA_PATTERN},
        {AA_WEAK | AA_PATTERN, AA_PATTERN, AA_WEAK},
        {0x5 | AA_WEAK, AA_STRONG, 0x5 | AA_STRONG},   // other bits stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggleAaMode(c.word, c.bit), c.expected) << std::hex << c.word << " " << c.bit;
}

TEST(PaletteBaseWordTest, HeightUsesTheEnginesBitsAndKeepsTheRest)
{
    struct Case {
        int32_t word;
        int32_t delta;
        int32_t expected;
    };
    const Case cases[] = {
        {50, -1, 51},
        {50, 1, 49},
        {100, -1, 100},
        {0, 1, 0},
        {BASE_HYPERBOLIC | 50, -5, BASE_HYPERBOLIC | 55},
        {BASE_SHAPE_MASK | 100, -5, BASE_SHAPE_MASK | 100},
        // Bits above the engine's height stay as they are and do not count as height.
        {0x00FF0000 | 30, -1, 0x00FF0000 | 31},
        {0x00FF0000 | 30, 50, 0x00FF0000},
        {7, std::numeric_limits<int32_t>::min(), 100},
        {7, std::numeric_limits<int32_t>::max(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepBaseHeight(c.word, c.delta), c.expected) << std::hex << c.word << " " << c.delta;

    // The height shown is the height the engine reads.
    EXPECT_EQ(BaseHeight(0x00FF0000 | 30), 30);
    EXPECT_EQ(BaseHeight(0x00FF0000 | 30), (0x00FF0000 | 30) & BASE_HEIGHT_MASK);
    EXPECT_EQ(BaseHeight(BASE_RISED | 0x01230000 | 99), 99);
}

TEST(PaletteBaseWordTest, ShapeRadiosCarryTheirBitsAndImages)
{
    EXPECT_EQ(WithBaseShape(BASE_RISED | 40, BASE_HYPERBOLIC), BASE_HYPERBOLIC | 40);
    EXPECT_EQ(WithBaseShape(0x00FF0000 | 40, BASE_HYPERBOLIC | BASE_RISED), BASE_HYPERBOLIC | BASE_RISED | 0x00FF0000 | 40);
    EXPECT_EQ(WithBaseShape(BASE_SHAPE_MASK | 40, 0), 40);
    struct Case {
        int32_t word;
        int32_t radio;
        int32_t image;
    };
    const Case cases[] = {
        {20, IDC_PAL_SHAPE_PS, 146},
        {0x30000000 | 20, IDC_PAL_SHAPE_HS, 151},
        {0x20000000, IDC_PAL_SHAPE_HR, 152},
        {0x10000000 | 100, IDC_PAL_SHAPE_PR, 145},
        {0x40000000, IDC_PAL_SHAPE_PS, 146},   // a shape without a radio shows the first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShapeRadioOf(c.word).id, c.radio) << std::hex << c.word;
        EXPECT_EQ(ShapeRadioOf(c.word).image, c.image) << std::hex << c.word;
    }
}

TEST(PaletteLocatorTest, APositivePercentBecomesTheBaseCentre)
{
    Picture picture;
    picture.intParams[IP_BASE_X] = 7;
    picture.intParams[IP_BASE_Y] = 8;
    EXPECT_TRUE(TakeLocatorCentre(picture, 50 << 16 | 50));
    EXPECT_EQ(picture.intParams[IP_BASE_X], 50);
    EXPECT_EQ(picture.intParams[IP_BASE_Y], 50);
    EXPECT_TRUE(TakeLocatorCentre(picture, 25 << 16 | 0));
    EXPECT_EQ(picture.intParams[IP_BASE_X], 25);
    EXPECT_EQ(picture.intParams[IP_BASE_Y], 0);
    for (int32_t percent : {0, -1}) {
        EXPECT_FALSE(TakeLocatorCentre(picture, percent));
        EXPECT_EQ(picture.intParams[IP_BASE_X], 25);
        EXPECT_EQ(picture.intParams[IP_BASE_Y], 0);
    }
}

TEST(PaletteCalcStoreTest, StoresAreTruncatedAfterClampingIntoTheOptionRange)
{
    struct Case {
        double value;
        int32_t expected;
    };
    const Case cases[] = {
        {50.0, 50},
        {50.99, 50},
        {-0.5, 0},
        {-7.0, 0},
        {1e300, kMaxLimit},
        {-1e300, 0},
        {std::numeric_limits<double>::infinity(), kMaxLimit},
        {-std::numeric_limits<double>::infinity(), 0},
        {3e9, kMaxLimit},
    };
    for (const Case& c : cases) {
        const std::optional<int32_t> amount = CalcStoreAmount(c.value);
        ASSERT_TRUE(amount.has_value()) << c.value;
        EXPECT_EQ(*amount, c.expected) << c.value;
    }
    EXPECT_FALSE(CalcStoreAmount(std::nan("")).has_value());
}

TEST(PaletteCalcStoreTest, AHugeStoreEndsAtTheOptionsBound)
{
    Picture palette;
    palette.Reset(&BuiltInTemplate(TemplateId::Design));
    PaletteEditor editor(palette);
    const int32_t room = palette.options[OO_UPPER] - palette.options[OO_LOWER];
    ASSERT_GT(room, 50);

    // "Offset" = 50 within the room, then far beyond it.
    EXPECT_TRUE(editor.StepOption(OO_OFFSET, *CalcStoreAmount(50.0), STEP_ABSOLUTE));
    EXPECT_EQ(palette.options[OO_OFFSET], 50);
    EXPECT_TRUE(editor.StepOption(OO_OFFSET, *CalcStoreAmount(1e300), STEP_ABSOLUTE));
    EXPECT_EQ(palette.options[OO_OFFSET], room);
    EXPECT_TRUE(editor.StepOption(OO_OFFSET, *CalcStoreAmount(-1e300), STEP_ABSOLUTE));
    EXPECT_EQ(palette.options[OO_OFFSET], 0);
    EXPECT_TRUE(editor.StepOption(OO_ITERAT, *CalcStoreAmount(1e300), STEP_ABSOLUTE));
    EXPECT_EQ(palette.options[OO_ITERAT], 99999);
    // "Expand" has no setter: a store leaves it.
    const int32_t expand = palette.options[OO_EXPAND];
    EXPECT_FALSE(editor.StepOption(OO_EXPAND, *CalcStoreAmount(5.0), STEP_ABSOLUTE));
    EXPECT_EQ(palette.options[OO_EXPAND], expand);
}

TEST(PaletteCalcStoreTest, TheVariablesAreTheLevelOptionsInOrder)
{
    const int32_t options[kStorableVariables] = {OO_OFFSET, OO_LOWER, OO_COLORS, OO_UPPER, OO_ITERAT, OO_EXPAND};
    for (int k = 0; k < kStorableVariables; ++k)
        EXPECT_EQ(kPaletteCalcVariables[std::size_t(k)].option, options[k]) << k;
    EXPECT_STREQ(kPaletteCalcVariables[kProbeVariable].name, "X");
    EXPECT_STREQ(kPaletteCalcVariables[kLimitVariable].name, "Lower_limit");
    EXPECT_STREQ(kPaletteCalcVariables[kLimitVariable + 1].name, "Upper_limit");
    for (std::size_t k = kStorableVariables; k < kPaletteCalcVariables.size(); ++k)
        EXPECT_EQ(kPaletteCalcVariables[k].option, -1) << k;
}

TEST(PaneStripesTest, StepsShareTheWidthAndLeaveAGapEach)
{
    struct Case {
        int32_t width;
        int32_t count;
        std::vector<Stripe> expected;
    };
    const Case cases[] = {
        {10, 3, {{0, 3}, {4, 2}, {7, 2}}},
        {9, 3, {{0, 2}, {3, 2}, {6, 2}}},
        {16, 16, std::vector<Stripe>(16, Stripe{0, 0})},
        {5, 2, {{0, 2}, {3, 1}}},
        {2, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {10, 0, {}},
        {0, 4, {}},
    };
    for (const Case& c : cases) {
        std::vector<Stripe> expected = c.expected;
        if (c.width == 16)
            for (int32_t k = 0; k < 16; ++k)
                expected[std::size_t(k)].left = k;
        const std::vector<Stripe> stripes = PaneStripes(c.width, c.count);
        ASSERT_EQ(stripes.size(), expected.size()) << c.width << "/" << c.count;
        for (std::size_t k = 0; k < stripes.size(); ++k) {
            EXPECT_EQ(stripes[k].left, expected[k].left) << c.width << "/" << c.count << " #" << k;
            EXPECT_EQ(stripes[k].width, expected[k].width) << c.width << "/" << c.count << " #" << k;
        }
    }
}

TEST(DigitUnderMouseTest, CountsFromTheRightWithZerosInFront)
{
    // Every character 6 pixels wide.
    const auto width = [](std::string_view text) { return int32_t(text.size()) * 6; };
    struct Case {
        const char* text;
        int32_t distance;
        int32_t digit;
    };
    const Case cases[] = {
        {"128", 0, 1},
        {"128", 7, 1},
        {"128", 8, 2},    // the last character's 6 pixels no longer exceed 8 - 2
        {"128", 9, 2},
        {"128", 20, 4},   // left of the number: a zero in front
        {"128", 30, 5},
        {"128", 500, 10}, // never beyond the last digit position
        {"", 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitUnderMouse(c.text, c.distance, width), c.digit) << c.text << " @" << c.distance;
}

TEST(DigitUnderMouseTest, PaddingShowsTheZerosUpToTheHoveredDigit)
{
    EXPECT_EQ(PaddedDigits("128", 6), "000128");
    EXPECT_EQ(PaddedDigits("128", 3), "128");
    EXPECT_EQ(PaddedDigits("128", 1), "128");
    EXPECT_EQ(PaddedDigits("0", 4), "0000");
}

TEST(DigitDragTest, EverySecondVerticalMoveStepsFromTheLastPosition)
{
    DigitDrag drag;
    EXPECT_FALSE(drag.Move(10).has_value());   // no drag yet
    drag.Press(2, 100);
    EXPECT_EQ(drag.Digit(), 2);
    EXPECT_FALSE(drag.Move(100).has_value());  // no vertical movement
    EXPECT_FALSE(drag.Move(99).has_value());
    EXPECT_EQ(drag.Move(98), 2);               // up: increase
    EXPECT_FALSE(drag.Move(99).has_value());
    EXPECT_EQ(drag.Move(100), 2 | kDigitDecrease);
    // The pointer is never put back: far away it still steps by its own movement.
    EXPECT_FALSE(drag.Move(400).has_value());
    EXPECT_EQ(drag.Move(401), 2 | kDigitDecrease);
    drag.Release();
    EXPECT_EQ(drag.Digit(), 0);
    EXPECT_FALSE(drag.Move(10).has_value());
}

TEST(DigitDragTest, DraggingTheTensOfIteratStopsAtNine)
{
    Picture palette;
    palette.Reset(&BuiltInTemplate(TemplateId::Design));
    PaletteEditor editor(palette);
    ASSERT_TRUE(editor.StepOption(OO_ITERAT, 1024, STEP_ABSOLUTE));

    DigitDrag drag;
    drag.Press(2, 500);
    std::vector<int32_t> seen;
    for (int32_t y = 499; y > 470; --y)
        if (const std::optional<int32_t> amount = drag.Move(y)) {
            editor.StepOption(OO_ITERAT, *amount, STEP_DIGIT);
            seen.push_back(palette.options[OO_ITERAT]);
        }
    ASSERT_GE(seen.size(), 9u);
    EXPECT_EQ(seen[0], 1034);
    EXPECT_EQ(seen[5], 1084);
    EXPECT_EQ(seen[6], 1094);
    EXPECT_EQ(seen.back(), 1094);
    drag.Release();

    // Escape puts back the value of the press and ends the drag.
    EXPECT_FALSE(drag.Cancel().has_value());
    drag.Press(1, 500, palette.options[OO_ITERAT]);
    for (int32_t y = 501; y < 510; ++y)
        if (const std::optional<int32_t> amount = drag.Move(y))
            editor.StepOption(OO_ITERAT, *amount, STEP_DIGIT);
    EXPECT_EQ(palette.options[OO_ITERAT], 1090);
    const std::optional<int32_t> back = drag.Cancel();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(drag.Digit(), 0);
    EXPECT_FALSE(drag.Move(400).has_value());
    editor.StepOption(OO_ITERAT, 0, STEP_DIGIT);
    editor.StepOption(OO_ITERAT, *back, STEP_ABSOLUTE);
    EXPECT_EQ(palette.options[OO_ITERAT], 1094);

    // The hundreds digit is 0: dragging it down leaves the value.
    drag.Press(3, 500);
    for (int32_t y = 501; y < 510; ++y)
        if (const std::optional<int32_t> amount = drag.Move(y))
            editor.StepOption(OO_ITERAT, *amount, STEP_DIGIT);
    EXPECT_EQ(palette.options[OO_ITERAT], 1094);
}

}  // namespace
}  // namespace zel
