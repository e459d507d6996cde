#pragma once
// A poster cut into bands of rows for many processes: which export rows each band holds, in
// the order the file stores them, and the order in which finished bands may be written.

#include <cstdint>
#include <map>
#include <vector>

#include "export/row_writer.h"

namespace zel {

// The bands of a width x height export. A bitmap stores its lowest row first and a PNG its
// top row first, so band 0 is the bottom of a bitmap and the top of a PNG; either way the
// bands follow the file.
struct BandPlan {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bandRows = 1;
    int32_t bandCount = 0;
    ImageFormat format = ImageFormat::Bitmap;

    // The band's export rows (0: the lowest picture row): first and count.
    int32_t FirstExportRow(int32_t band) const;
    int32_t RowCount(int32_t band) const;
};

// Rows per band when not told: about sixteen bands per computing process, so that a process
// that meets the expensive rows does not hold the others up, but at least kMinBandRows (each
// band computes six value rows more than it shows and sets its colours up again: about a
// tenth more work at 64 rows) and at most what keeps a band's pixels within kMaxBandBytes.
constexpr int32_t kMinBandRows = 64;
constexpr int64_t kMaxBandBytes = 64 << 20;
constexpr int32_t kBandsPerProcess = 16;
BandPlan PlanBands(int32_t width, int32_t height, ImageFormat format, int32_t processes,
                   int32_t bandRows = 0);

// Finished bands that must reach the file in order: a band that arrives early waits until
// every band before it has been written. Bands are handed out while what waits stays under a
// budget (the band the writer waits for is always handed out), so memory stays bounded even
// when one band takes far longer than the others.
class BandOrder {
public:
    BandOrder(int32_t bandCount, int64_t budgetBytes);

    // Whether the next band may be handed out now; NextBand takes it (-1: none left).
    bool MayHandOut() const;
    int32_t NextBand();
    int32_t BandsHandedOut() const { return next_; }

    // A finished band and its bytes; they are kept until TakeReady gives them back in order.
    void Finished(int32_t band, std::vector<uint8_t> bytes);
    // The bands that are next in order, each with its bytes, appended to `ready`.
    void TakeReady(std::vector<std::pair<int32_t, std::vector<uint8_t>>>& ready);
    bool AllWritten() const { return written_ == bandCount_; }
    int32_t Written() const { return written_; }
    int64_t WaitingBytes() const { return waitingBytes_; }

private:
    int32_t bandCount_;
    int64_t budget_;
    int32_t next_ = 0;
    int32_t written_ = 0;
    int64_t waitingBytes_ = 0;
    std::map<int32_t, std::vector<uint8_t>> waiting_;
};

}  // namespace zel
