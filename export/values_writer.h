#pragma once
// The escape values of an export, for tools that colour or study them: a 16-byte header (the
// ASCII bytes "ZELV", width and height as little-endian uint32, four zero bytes), then
// width x height little-endian int32 values as the iteration gives them (before the offset
// and the Base surface), the bottom row of the picture first, each row left to right.

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

namespace zel {

constexpr int32_t kValuesHeaderSize = 16;

std::array<uint8_t, kValuesHeaderSize> ValuesHeader(int32_t width, int32_t height);

class ValuesWriter {
public:
    // The stream must be binary. Nothing is written until WriteHeader.
    ValuesWriter(std::ostream& out, int32_t width, int32_t height);

    bool WriteHeader();
    // Appends the next row of `width` values (the bottom row first).
    bool WriteRow(const int32_t* values);
    // Flushes; false when any write so far failed.
    bool Finish();
    bool Ok() const { return bool(out_); }

private:
    std::ostream& out_;
    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> row_;
};

}  // namespace zel
