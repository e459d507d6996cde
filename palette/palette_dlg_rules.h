#pragma once
// The rules behind the palette dialog that need no window: which controls a picture's masks
// switch off, the filter and Base words the controls edit, the calculator's stores, the
// stripes of a pane image and the digit drag on the value texts. The dialog shows what these
// compute.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/picture.h"

namespace zel {

// Control ids of the palette dialog.
enum : int32_t {
    IDC_PAL_EXIT = 2,
    IDC_PAL_RESET = 1010,        // "Sel-d" pane
    IDC_PAL_INITIAL = 1011,
    IDC_PAL_LAST_DOC = 1012,
    IDC_PAL_COUNT = 1015,
    IDC_PAL_COLORS = 1016,
    IDC_PAL_ITERAT = 1017,
    IDC_PAL_COUNT_SPIN = 1018,
    IDC_PAL_COLORS_SPIN = 1019,
    IDC_PAL_ITERAT_SPIN = 1020,
    IDC_PAL_ROTATE = 1021,
    IDC_PAL_UPPER = 1022,
    IDC_PAL_UPPER_SPIN = 1023,
    IDC_PAL_LOWER = 1024,
    IDC_PAL_BORDER = 1025,
    IDC_PAL_LOAD1 = 1026,
    IDC_PAL_LOAD2 = 1027,
    IDC_PAL_LOAD3 = 1028,
    IDC_PAL_LOAD4 = 1029,
    IDC_PAL_SAVE2 = 1030,
    IDC_PAL_SAVE1 = 1031,
    IDC_PAL_SAVE3 = 1032,
    IDC_PAL_SAVE4 = 1033,
    IDC_PAL_OFFSET = 1034,
    IDC_PAL_LOWER_SPIN = 1035,
    IDC_PAL_BORDER_SPIN = 1036,
    IDC_PAL_OFFSET_SPIN = 1037,
    IDC_PAL_SEL_MIDDLE = 1038,
    IDC_PAL_SEL_TOP = 1039,
    IDC_PAL_SEL_BOTTOM = 1040,
    IDC_PAL_SEL_UPPER = 1041,
    IDC_PAL_SEL_BORDER = 1042,
    IDC_PAL_DO_TOP = 1043,
    IDC_PAL_DO_BOTT = 1044,
    IDC_PAL_DO_BORD = 1045,
    IDC_PAL_DO_OFFS = 1046,
    IDC_PAL_NOBLACK = 1047,
    IDC_PAL_FILTAA = 1048,
    IDC_PAL_FILT3X3 = 1049,
    IDC_PAL_FILT5X5 = 1050,
    IDC_PAL_FILTBS = 1051,
    IDC_PAL_BASE_X = 1053,
    IDC_PAL_BASE_Y = 1055,
    IDC_PAL_BASE_Z = 1057,
    IDC_PAL_BASE_Z_SPIN = 1059,
    IDC_PAL_EXPAND_SPIN = 1061,
    IDC_PAL_EXPAND = 1063,
    IDC_PAL_AA_STRONG = 1066,
    IDC_PAL_AA_WEAK = 1068,
    IDC_PAL_AA_PATTERN = 1071,
    IDC_PAL_NOI_TOP = 1072,
    IDC_PAL_NOI_BOT = 1075,
    IDC_PAL_NOI_PAL = 1076,
    IDC_PAL_SMOOTH = 1077,
    IDC_PAL_BASE_X_SLIDER = 1078,
    IDC_PAL_BASE_Y_SLIDER = 1080,
    IDC_PAL_SHADE = 1081,
    IDC_PAL_SHAPE_IMAGE = 1083,
    IDC_PAL_SHAPE_PR = 1084,     // parabolic rised
    IDC_PAL_SHAPE_PS = 1085,     // parabolic sunken
    IDC_PAL_SHAPE_HR = 1086,     // hyperbolic rised
    IDC_PAL_SHAPE_HS = 1088,     // hyperbolic sunken
    IDC_PAL_GET = 1090,
    IDC_PAL_CALCULATOR = 1198,
    IDC_PAL_CALC_AREA = 1210,
    IDC_PAL_CALC_BASE = 3200,
};

// The dialog's result when "<-Get" closed it; 1 otherwise.
constexpr int32_t kPaletteGetExit = 321;
constexpr int32_t kPaletteNormalExit = 1;

// Controls that a bit of the picture's masks switches off. GF_BASE_OPTION off counts as the
// Base bit set.
struct MaskRule {
    uint32_t bit;
    std::span<const int32_t> ids;
};
std::span<const MaskRule> PaletteMaskRules();
// Whether `id` stays enabled for a picture with `masks`, with or without the Base option.
bool PaletteControlEnabled(int32_t id, uint32_t masks, bool baseOption);

// The anti-aliasing word (intParams 10) after its check box `bit` was toggled: "3Dw" and "3Ds"
// exclude each other, "2D" is independent.
int32_t ToggleAaMode(int32_t word, int32_t bit);

// The Base word (intParams 15): height in the engine's low bits, shape in bits 28-30.
int32_t BaseHeight(int32_t word);
// The height spin's proposed delta (negative raises the height), kept in 0..100; every bit
// outside the height stays.
int32_t StepBaseHeight(int32_t word, int32_t delta);
int32_t WithBaseShape(int32_t word, int32_t shape);

// The four shape radios in their order on the dialog, with the shape bits and image of each.
struct BaseShapeRadio {
    int32_t id;
    int32_t shape;
    int32_t image;
    int32_t help;
};
extern const std::array<BaseShapeRadio, 4> kBaseShapeRadios;
// The radio that shows the word's shape (the first one for a shape without radio).
const BaseShapeRadio& ShapeRadioOf(int32_t word);

// "<-Get": a locator percentage (horizontal << 16 | vertical) above 0 becomes the Base
// centre; false, and nothing stored, otherwise.
bool TakeLocatorCentre(Picture& picture, int32_t percent);

// The value a calculator store hands to StepOption: truncated toward zero after clamping
// into the range every option lives in, so that no double overflows the conversion; nothing
// for a value that is not a number.
std::optional<int32_t> CalcStoreAmount(double value);

// The calculator's variables: the first six are the options a store sets.
struct CalcVariable {
    const char* name;
    int32_t option;   // -1: not an option
};
extern const std::array<CalcVariable, 13> kPaletteCalcVariables;
constexpr int kStorableVariables = 6;
constexpr int kProbeVariable = 6;      // "X", "Y", "Z" follow
constexpr int kLimitVariable = 9;      // "Lower_limit", "Upper_limit" follow

// The stripes of a pane image: `count` steps across `width` pixels, the first (width mod
// count) one pixel wider; each paints all its pixels but the last (a stripe of one step of
// one pixel paints nothing). One stripe per step.
struct Stripe {
    int32_t left;
    int32_t width;
};
std::vector<Stripe> PaneStripes(int32_t width, int32_t count);

// The five value texts that can be dragged digit by digit, and their options.
struct DragText {
    int32_t id;
    int32_t option;
};
extern const std::array<DragText, 5> kDragTexts;

// The digit position (1 = last character) under a point `distance` pixels left of a value
// text's right edge: eight "0" are thought in front of the text, and the position is the
// first whose last j characters are wider than distance - 2. At most 10.
int32_t DigitUnderMouse(std::string_view text, int32_t distance,
                        const std::function<int32_t(std::string_view)>& width);
// The text shown while position j is hovered: zero-padded up to j characters.
std::string PaddedDigits(std::string_view text, int32_t position);

// A digit drag: the pointer is followed from its last position (never moved by the program);
// every second vertical movement steps the digit, down decreasing it.
class DigitDrag {
public:
    // `value` is the dragged option's value at the press, which Escape puts back.
    void Press(int32_t digit, int32_t y, int32_t value = 0);
    // The STEP_DIGIT amount for this move, or nothing.
    std::optional<int32_t> Move(int32_t y);
    void Release() { digit_ = 0; }
    // Escape: the drag ends; the value to put back, or nothing when no drag was on.
    std::optional<int32_t> Cancel();
    int32_t Digit() const { return digit_; }

private:
    int32_t digit_ = 0;
    int32_t lastY_ = 0;
    int32_t pressValue_ = 0;
    bool second_ = false;
};

}  // namespace zel
