#include "export/values_writer.h"

#include "model/little_endian.h"

namespace zel {

std::array<uint8_t, kValuesHeaderSize> ValuesHeader(int32_t width, int32_t height)
{
    std::array<uint8_t, kValuesHeaderSize> header{'Z', 'E', 'L', 'V'};
    PutLe32(header.data() + 4, uint32_t(width));
    PutLe32(header.data() + 8, uint32_t(height));
    return header;
}

ValuesWriter::ValuesWriter(std::ostream& out, int32_t width, int32_t height)
    : out_(out), width_(width), height_(height), row_(std::size_t(width) * 4)
{
}

bool ValuesWriter::WriteHeader()
{
    const auto header = ValuesHeader(width_, height_);
    out_.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    return Ok();
}

bool ValuesWriter::WriteRow(const int32_t* values)
{
    for (int32_t x = 0; x < width_; ++x)
        PutLe32(row_.data() + 4 * std::size_t(x), uint32_t(values[x]));
    out_.write(reinterpret_cast<const char*>(row_.data()), std::streamsize(row_.size()));
    return Ok();
}

bool ValuesWriter::Finish()
{
    out_.flush();
    return Ok();
}

}  // namespace zel
