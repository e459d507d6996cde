#pragma once
// A picture file written one row at a time, in the order the export renders them: the lowest
// picture row first. Each row is `width` pixels of blue, green, red bytes.

#include <cstdint>
#include <string>

namespace zel {

class RowWriter {
public:
    virtual ~RowWriter() = default;

    // Writes whatever precedes the rows.
    virtual bool WriteHeader() = 0;
    // Appends the next row (the lowest picture row first).
    virtual bool WriteRow(const uint8_t* pixels) = 0;
    // Completes the file after the last row; false when any write so far failed.
    virtual bool Finish() = 0;
    // The system's error number of the first failure, 0 when none is known.
    virtual int Error() const { return 0; }
};

enum class ImageFormat { Bitmap, Png };

// A name ending in ".png" (in any case) asks for a PNG file; every other name for a bitmap.
ImageFormat ImageFormatForName(const std::string& path);

}  // namespace zel
