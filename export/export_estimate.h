#pragma once
// The export's progress bar and time left, from the rows written and the application tick.
// The bar creeps forward one pixel per update between the rows done and a forecast of the
// next update; the time left blends the whole run's rate with that of the last eight samples.
// All products are 64-bit: a tall export runs for hours.

#include <array>
#include <cstdint>

namespace zel {

constexpr int32_t kProgressWidth = 256;  // the bar's length in pixels

class ExportEstimate {
public:
    // A new export of `sizeY` rows started at tick `startTick` (milliseconds).
    void Start(int32_t sizeY, uint32_t startTick);

    struct Change {
        bool bar = false;   // Progress() moved
        bool time = false;  // ShownSeconds() changed: show TimeLeftText of it
    };
    // `now` is the tick's time, or 0 for a row notice between ticks (the bar only).
    Change Update(uint32_t now, int32_t rowsDone);

    int32_t Progress() const { return progress_; }
    int64_t ShownSeconds() const { return shownSeconds_; }
    int64_t Elapsed() const { return elapsed_; }

private:
    static constexpr int kSamples = 8;

    int32_t sizeY_ = 1;
    uint32_t startTick_ = 0;
    int64_t elapsed_ = 0;
    int64_t shownSeconds_ = 1;
    int32_t progress_ = 0;
    int32_t progressLower_ = 0;
    int32_t progressUpper_ = 0;
    int32_t lastRecalcRows_ = 0;
    std::array<int64_t, kSamples> sampleMs_{};
    std::array<int64_t, kSamples> sampleRows_{};
    int64_t msSum_ = 0;
    int64_t rowsSum_ = 0;
    int64_t prevElapsed_ = 0;
    int32_t prevRows_ = 0;
};

}  // namespace zel
