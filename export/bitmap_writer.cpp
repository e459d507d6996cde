#include "export/bitmap_writer.h"

#include "model/little_endian.h"

namespace zel {

uint32_t BitmapRowSize(int32_t width)
{
    return (3u * uint32_t(width) + 3u) & ~3u;
}

uint32_t BitmapFileSize(int32_t width, int32_t height)
{
    return kBitmapHeaderSize + BitmapRowSize(width) * uint32_t(height);
}

std::array<uint8_t, kBitmapHeaderSize> BitmapHeader(int32_t width, int32_t height)
{
    std::array<uint8_t, kBitmapHeaderSize> h{};
    uint8_t* p = h.data();
    p[0] = 'B';
    p[1] = 'M';
    PutLe32(p + 2, BitmapFileSize(width, height));
    PutLe32(p + 10, kBitmapHeaderSize);
    PutLe32(p + 14, 40);
    PutLe32(p + 18, uint32_t(width));
    // Positive height: rows are stored bottom-up.
    PutLe32(p + 22, uint32_t(height));
    PutLe16(p + 26, 1);
    PutLe16(p + 28, 24);
    PutLe32(p + 34, BitmapRowSize(width) * uint32_t(height));
    return h;
}

BitmapWriter::BitmapWriter(std::ostream& out, int32_t width, int32_t height)
    : out_(out), width_(width), height_(height),
      padding_(BitmapRowSize(width) - 3u * uint32_t(width), 0)
{
}

bool BitmapWriter::WriteHeader()
{
    const auto header = BitmapHeader(width_, height_);
    out_.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    return Ok();
}

bool BitmapWriter::WriteRow(const uint8_t* pixels)
{
    out_.write(reinterpret_cast<const char*>(pixels), std::streamsize(3) * width_);
    out_.write(padding_.data(), std::streamsize(padding_.size()));
    if (out_)
        ++rowsWritten_;
    return Ok();
}

bool BitmapWriter::Finish()
{
    out_.flush();
    return Ok();
}

}  // namespace zel
