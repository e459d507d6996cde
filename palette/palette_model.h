#pragma once
// The palette model: the three level palettes of a picture and the rules that keep their
// weights filling their spans, and the editor that the palette bar and dialog work through.

#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>

#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

// Level numbers of the three palettes.
constexpr int32_t LEVEL_TOP = 4;
constexpr int32_t LEVEL_MIDDLE = 5;
constexpr int32_t LEVEL_BOTTOM = 6;

// What the second palette row of the bar shows.
constexpr int32_t EXTRA_SPARES = 1;
constexpr int32_t EXTRA_UPPER = 2;
constexpr int32_t EXTRA_BORDER = 3;

enum StepMode : int32_t { STEP_SPIN = 0, STEP_DIGIT = 1, STEP_ABSOLUTE = 2 };

// Sign bit of a STEP_DIGIT amount: decrease the digit.
constexpr int32_t kDigitDecrease = INT32_MIN;
constexpr int kStepCount = 12;
extern const std::array<int32_t, kStepCount> kStepTable;   // 1, 2, 5, 10, ... 5000
extern const std::array<int32_t, 11> kDigitTable;           // [position] = 10^(position - 1)

// The options an edit stored: a caller starts with NoOptionChanges(), and every entry that no
// longer holds kOptionUnchanged is the new value of that option.
constexpr int32_t kOptionUnchanged = INT32_MIN;
using OptionChanges = std::array<int32_t, kOptionCount>;
constexpr OptionChanges NoOptionChanges()
{
    OptionChanges changes{};
    changes.fill(kOptionUnchanged);
    return changes;
}

// Restores the invariant of level 4, 5 or 6: every weight in use at least 1, a terminal entry
// of weight 1 while the level interpolates (top and bottom), and the weights filling the span.
void RebalanceLevel(Picture& picture, int32_t level);
// Copies options, the three palettes, the two special entries and the filter and Base slots.
void CopyColouring(Picture& picture, const Picture& from);
// Gives the picture the source's palettes, refitted to the picture's own limit and expansion.
void ApplyPalette(Picture& picture, const Picture& source);

struct PaletteNotifications {
    std::function<void(int32_t index)> OptionChanged;  // options 1-7 after a new value
    std::function<void()> LevelEntriesChanged;         // currentLevel must be shown again
    std::function<void()> ExtraChanged;                // extraSelection changed
};

class PaletteEditor {
public:
    // Edits `palette` (the active palette); the load and save operations use `appPictures`.
    explicit PaletteEditor(Picture& palette, AppPictureTable& appPictures = AppPictures());
    PaletteEditor(const PaletteEditor&) = delete;
    PaletteEditor& operator=(const PaletteEditor&) = delete;

    void SetNotifications(PaletteNotifications notifications) { notify_ = std::move(notifications); }

    // Stores an option within its bounds, pushing the options it depends on; returns the value
    // stored (an index without a setter returns `value`). `changes` may be null.
    int32_t SetOption(int32_t index, int32_t value, bool increasing, int32_t* changes = nullptr);
    // One step of a spin, a digit or to an absolute value; true when the option changed.
    bool StepOption(int32_t index, int32_t amount, int32_t mode, int32_t* changes = nullptr);
    // A negative delta increases; returns the new expansion.
    int32_t ChangeExpand(int32_t delta, bool allowZero);
    void RotateLevel(int32_t direction);
    // Returns the level's span after the change, 0 when the weight could not move.
    int32_t ChangeWeight(int32_t level, int32_t entry, int32_t delta);
    // Rebalances the levels whose span or count differ from `before` (all without it).
    void RebalanceChanged(const int32_t* before = nullptr);
    void SelectLevel(int32_t level);
    void SelectExtra(int32_t which);
    void LoadFromSlot(int32_t slot);
    void LoadFromSet(int32_t k);
    void LoadFromPicture(const Picture* picture);
    void SaveToSet(int32_t k);

private:
    std::array<PaletteEntry, 3> ownSpares_{PaletteEntry{0, 1}, PaletteEntry{0, 1}, PaletteEntry{0, 1}};

public:
    Picture& palette;
    int32_t currentLevel = LEVEL_MIDDLE;
    int32_t extraSelection = EXTRA_SPARES;
    // Scratch colours; the owner points them at its own spare colours (the main frame's first
    // three), so that there is one array of them.
    std::span<PaletteEntry, 3> spareEntries{ownSpares_};
    int32_t stepIndex = 0;
    int32_t runCount = 0;

private:
    int32_t Store(int32_t index, int32_t value, bool notify, int32_t* changes);
    int32_t SetIterations(int32_t v, bool increasing, int32_t* changes);
    // A level's entry count, 2 to 16; raising it past its level's span raises the span first.
    int32_t SetEntryCount(int32_t index, int32_t spanIndex, int64_t v, bool increasing,
                          int32_t* changes);
    int32_t DigitStep(int32_t amount, int32_t old, bool& increasing) const;
    void Accelerate(int32_t value);
    void Raise(const std::function<void()>& notification) const;

    AppPictureTable& appPictures_;
    PaletteNotifications notify_;
};

}  // namespace zel
