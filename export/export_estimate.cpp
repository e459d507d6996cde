#include "export/export_estimate.h"

#include <algorithm>

namespace zel {

void ExportEstimate::Start(int32_t sizeY, uint32_t startTick)
{
    *this = ExportEstimate{};
    sizeY_ = std::max(sizeY, 1);
    startTick_ = startTick;
}

ExportEstimate::Change ExportEstimate::Update(uint32_t now, int32_t rowsDone)
{
    Change change;
    if (now != 0)
        elapsed_ = int64_t(uint32_t(now - startTick_));
    int64_t secs = shownSeconds_;
    // Before the first row: a guess of 200 ms a row, never below what is shown.
    if (rowsDone <= 0)
        secs = std::max((int64_t(sizeY_) + 5) * elapsed_ / 5000, shownSeconds_);
    const int32_t rows = std::clamp(rowsDone, 0, sizeY_);

    if (now != 0 && rows > prevRows_ && lastRecalcRows_ != 0) {
        std::copy(sampleMs_.begin() + 1, sampleMs_.end(), sampleMs_.begin());
        std::copy(sampleRows_.begin() + 1, sampleRows_.end(), sampleRows_.begin());
        sampleMs_.back() = elapsed_ - prevElapsed_;
        sampleRows_.back() = rows - prevRows_;
        msSum_ = 0;
        rowsSum_ = 0;
        for (int i = 0; i < kSamples; ++i) {
            msSum_ += sampleMs_[i];
            rowsSum_ += sampleRows_[i];
        }
        prevElapsed_ = elapsed_;
        prevRows_ = rows;
        const int64_t remaining = sizeY_ - rows;
        secs = elapsed_ * remaining / (1000 * int64_t(rows) + 5000);
        if (rowsSum_ != 0)
            secs = (secs + msSum_ * remaining / (1000 * rowsSum_)) >> 1;
    }

    if (rows > lastRecalcRows_) {
        progressLower_ = int32_t(int64_t(rows) * kProgressWidth / sizeY_);
        progressUpper_ = int32_t((2 * int64_t(rows) - lastRecalcRows_) * kProgressWidth / sizeY_);
        lastRecalcRows_ = rows;
    }
    const int32_t next =
        std::min({std::max(progress_, progressLower_) + 1, progressUpper_, kProgressWidth});
    // The forecast can fall behind a bar that already crept past it: the bar never goes back.
    if (next > progress_) {
        progress_ = next;
        change.bar = true;
    }

    if (now == 0)
        return change;
    // A rise of one second is shown only below 5 seconds, so the text does not flicker.
    if (secs != shownSeconds_ && !(secs == shownSeconds_ + 1 && secs >= 5)) {
        shownSeconds_ = secs;
        change.time = true;
    }
    return change;
}

}  // namespace zel
