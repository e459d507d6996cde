#pragma once
// What the parameter dialog edits: the numeric parameters of the current picture's method
// (for the Mandelbrot method the centre and half-range of both axes), one at a time, with
// every typed text checked as it changes. Platform-free; the dialog shows what this holds.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fractal_method.h"

namespace zel {

struct Picture;

constexpr int kParamSlots = 13;
constexpr int kRealParamSlots = 8;       // slots 0-7 hold reals, 8-11 integers
constexpr int kNoParamSlot = 12;         // behind rows that show no parameter
constexpr int kParamRows = 7;            // the list: three before the selection, three after
constexpr std::size_t kParamEditMax = 22;

// How the dialog ends.
constexpr int32_t PARAMS_DISCARD = 0;
constexpr int32_t PARAMS_EXIT_REDRAW = 8;

// The edit box's state: its text is acceptable (pale green) or not (pale orange).
constexpr int32_t PARAMS_ACCEPTABLE = 0;
constexpr int32_t PARAMS_NOT_ACCEPTABLE = 2;

struct ParamRow {
    std::string name;
    std::string value;
};

class ParamsModel {
public:
    // Every slot unnamed ("Unknown ") and zero, then the picture's window as centres and
    // half-ranges in slots 0-3, its real and integer parameters in slots 4-7 and 8-11.
    void ParamsFromPicture(const Picture& picture);
    // Lets the method in slot 0 of the table name its parameters and give their bounds.
    void InitParams(const MethodTable& methods);
    // Numbers the parameters in display order and makes the shown texts of every slot.
    void BuildTexts();
    // The method's name and the picture's ident: 'Mandelbrot fractal   <$Zel> ident'.
    std::string Title(const MethodTable& methods) const;

    // Redraws the list around the selection: the rows, the edit text, the bounds.
    void Refresh();
    // Checks the edit text, stores its number in the selected slot and returns the state.
    int32_t Check(std::string_view text);
    // The up-down control: commits the edit text, then a change of 0 or less selects the next
    // parameter and a positive one the previous, and refreshes.
    void Spin(int32_t delta);

    // Whether slots 0-3 describe a usable window: every value finite, and each axis a
    // non-empty span whose bounds, and the centre and range taken back from them, are finite.
    // When not, the edited slot is re-formatted, the first slot at fault is selected (if it is
    // shown) and the edit box shows the error state.
    bool CheckWindow();
    // Writes the window of slots 0-3 into the picture: centre plus and minus the magnitude of
    // the half-range on each axis.
    void WriteWindow(Picture& target) const;

    int32_t ParamCount() const { return paramCount; }
    int32_t Selected() const { return selected; }
    int32_t SelectedSlot() const { return order[std::size_t(std::max(selected, 0))]; }
    const MethodParam& Slot(int slot) const { return paramSlots[std::size_t(slot)]; }
    // The rows top to bottom; the middle one (3) is the selected parameter, its value is in
    // EditText().
    const std::array<ParamRow, kParamRows>& Rows() const { return rows; }
    const std::string& EditText() const { return editText; }
    bool EditWritable() const { return paramCount > 0; }
    const std::string& MinText() const { return minShown; }
    const std::string& MaxText() const { return maxShown; }
    int32_t EditState() const { return editState; }
    const std::string& ValueText(int slot) const { return valueText[std::size_t(slot)]; }

private:
    static bool IsRealSlot(int slot) { return slot >= 0 && slot < kRealParamSlots; }
    void StoreNumber(int slot, std::string_view text);
    void FormatSlot(int slot);

    // The parameters by slot ("slots" is a keyword in window code).
    std::array<MethodParam, kParamSlots> paramSlots{};
    std::array<int32_t, kParamSlots> order{};
    int32_t paramCount = 0;
    int32_t selected = 0;
    std::array<std::string, kParamSlots> valueText, minText, maxText;
    uint32_t ident = 0;
    std::array<ParamRow, kParamRows> rows{};
    std::string editText;
    std::string minShown, maxShown;
    int32_t editState = PARAMS_NOT_ACCEPTABLE;
};

}  // namespace zel
