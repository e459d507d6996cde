#pragma once

#include <cstdint>
#include <vector>

#include "phrase_list.h"
#include "random_source.h"

namespace kresk {

inline constexpr int kStepSize = 12;          // points per step and size of the catch box
inline constexpr int kStartX = 240;           // head's first place, points
inline constexpr int kStartY = 120;
inline constexpr int kTemplateX = -20;        // where new letters wait, off the window
inline constexpr int kTemplateY = -20;
inline constexpr int64_t kDriftSeconds = 20;  // drifting time after each catch
inline constexpr int kAppleSize = 24;         // shown size of the apple, points

// One letter of the snake: its top-left corner in points, its character, and whether shown.
struct Letter {
    int x = kTemplateX;
    int y = kTemplateY;
    char32_t ch = U' ';
    bool visible = false;
};

// The animation window's state and motion rules, in points, without any window.
// Times are whole seconds of a clock that only counts up (it does not wrap at midnight).
class Snake {
public:
    Snake(const IntFile& phrases, RandomSource& random);

    // The window's inner size in points; the apple and the drift keep inside it.
    void SetArea(double width, double height);

    // Start-up: first place and directions, the apple, then the body of entry 1.
    void Start(bool scattered, int64_t now);

    // One animation tick: seek or drift, step, move the body, test the catch.
    void Step(int64_t now);

    // Head to (NewX, NewY); every other of the first Dlina letters to its predecessor's place.
    void DvigTela(int NewX, int NewY, int Dlina);
    // The body of entry NomerStroki; past the last entry the snake starts again from entry 1.
    void NewTelo(int NomerStroki);
    // Removes the whole snake and goes back to entry 1; returns 1.
    int NewKresk();
    // The apple to a fresh grid place in the middle of the area, off the body.
    void NewTelefon();
    // True when the head has caught the apple; the snake then takes its next phrase.
    bool Ukuskreska(int64_t now);
    // Steers toward the apple.
    void Poisk();
    // Drifts at random, bouncing off the edges; never stands still.
    void Dreif();

    int BodyLength() const { return static_cast<int>(letters.size()); }
    const std::vector<Letter>& Letters() const { return letters; }

    int HeadX = kStartX;
    int HeadY = kStartY;
    int DeltaX = -kStepSize;
    int DeltaY = -kStepSize;
    int PhraseIndex = 1;
    int64_t LastBiteTime = 0;
    bool Scattered = false;
    int AppleX = 0;
    int AppleY = 0;

private:
    bool Chance();

    const IntFile& phrases;
    RandomSource& random;
    double width = 0;
    double height = 0;
    std::vector<Letter> letters;  // letters[0] is letter 1, the head
};

}  // namespace kresk
