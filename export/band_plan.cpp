#include "export/band_plan.h"

#include <algorithm>
#include <utility>

namespace zel {

int32_t BandPlan::RowCount(int32_t band) const
{
    const int64_t first = int64_t(band) * bandRows;
    return int32_t(std::clamp<int64_t>(height - first, 0, bandRows));
}

int32_t BandPlan::FirstExportRow(int32_t band) const
{
    const int32_t fromStart = band * bandRows;
    if (format == ImageFormat::Bitmap)
        return fromStart;
    // A PNG's band counts from the top: its lowest row is the first the export makes.
    return height - fromStart - RowCount(band);
}

BandPlan PlanBands(int32_t width, int32_t height, ImageFormat format, int32_t processes,
                   int32_t bandRows)
{
    BandPlan plan;
    plan.width = width;
    plan.height = height;
    plan.format = format;
    if (bandRows <= 0) {
        const int64_t wanted = int64_t(std::max(processes, 1)) * kBandsPerProcess;
        const auto even = int32_t((height + wanted - 1) / wanted);
        const auto byMemory = int32_t(std::max<int64_t>(1, kMaxBandBytes / (3 * int64_t(width))));
        bandRows = std::min(std::max(even, kMinBandRows), byMemory);
    }
    plan.bandRows = std::clamp(bandRows, 1, std::max(height, 1));
    plan.bandCount = height <= 0 ? 0 : (height + plan.bandRows - 1) / plan.bandRows;
    return plan;
}

BandOrder::BandOrder(int32_t bandCount, int64_t budgetBytes)
    : bandCount_(bandCount), budget_(budgetBytes)
{
}

bool BandOrder::MayHandOut() const
{
    return next_ < bandCount_ && (next_ == written_ || waitingBytes_ < budget_);
}

int32_t BandOrder::NextBand()
{
    return next_ < bandCount_ ? next_++ : -1;
}

void BandOrder::Finished(int32_t band, std::vector<uint8_t> bytes)
{
    if (band < written_ || band >= bandCount_ || waiting_.count(band) != 0)
        return;
    waitingBytes_ += int64_t(bytes.size());
    waiting_.emplace(band, std::move(bytes));
}

void BandOrder::TakeReady(std::vector<std::pair<int32_t, std::vector<uint8_t>>>& ready)
{
    for (auto it = waiting_.find(written_); it != waiting_.end(); it = waiting_.find(written_)) {
        waitingBytes_ -= int64_t(it->second.size());
        ready.emplace_back(it->first, std::move(it->second));
        waiting_.erase(it);
        ++written_;
    }
}

}  // namespace zel
