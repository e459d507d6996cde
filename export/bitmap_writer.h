#pragma once
// Uncompressed 24-bit bitmap files: the two standard headers (54 bytes) and rows of blue,
// green, red pixels padded to a multiple of 4 bytes, lowest picture row first, streamed.

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "export/row_writer.h"

namespace zel {

constexpr int32_t kBitmapHeaderSize = 54;
constexpr int32_t kBitmapMinSide = 16;
constexpr int32_t kBitmapMaxSide = 20000;

// Bytes per stored row: 3 per pixel, rounded up to a multiple of 4.
uint32_t BitmapRowSize(int32_t width);
uint32_t BitmapFileSize(int32_t width, int32_t height);
std::array<uint8_t, kBitmapHeaderSize> BitmapHeader(int32_t width, int32_t height);

class BitmapWriter : public RowWriter {
public:
    // The stream must be binary. Nothing is written until WriteHeader.
    BitmapWriter(std::ostream& out, int32_t width, int32_t height);

    bool WriteHeader() override;
    // Appends one row of width pixels (3 bytes each) and its zero padding.
    bool WriteRow(const uint8_t* pixels) override;
    // Flushes; false when any write so far failed.
    bool Finish() override;

    int32_t RowsWritten() const { return rowsWritten_; }
    bool Ok() const { return bool(out_); }

private:
    std::ostream& out_;
    int32_t width_;
    int32_t height_;
    int32_t rowsWritten_ = 0;
    std::vector<char> padding_;
};

}  // namespace zel
