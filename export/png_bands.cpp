#include "export/png_bands.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "model/little_endian.h"

namespace zel {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// An IDAT chunk holds at most this much, well under the format's 2^31 - 1.
constexpr std::size_t kMaxChunkData = 1 << 22;
constexpr int kCompressionLevel = 6;

void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t GetBe32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// One row filtered each way the format knows; the one whose bytes, read as signed, add up to
// the least is kept (the usual rule). Up, Average and Paeth need the row above: a band's
// first row has it in another band, so it is filtered without them.
void FilterRow(const uint8_t* row, const uint8_t* above, std::size_t size,
               std::array<std::vector<uint8_t>, 5>& trial, std::vector<uint8_t>& out)
{
    constexpr std::size_t bpp = 3;
    const int kinds = above != nullptr ? 5 : 2;
    std::size_t best = 0;
    uint64_t bestSum = UINT64_MAX;
    for (int kind = 0; kind < kinds; ++kind) {
        std::vector<uint8_t>& t = trial[std::size_t(kind)];
        t.resize(size);
        uint64_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = above != nullptr ? above[i] : 0;
            const int c = above != nullptr && i >= bpp ? above[i - bpp] : 0;
            int predicted = 0;
            switch (kind) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = Paeth(a, b, c); break;
            default: break;
            }
            t[i] = uint8_t(row[i] - predicted);
            sum += uint64_t(std::abs(int(int8_t(t[i]))));
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = std::size_t(kind);
        }
    }
    out.push_back(uint8_t(best));
    out.insert(out.end(), trial[best].begin(), trial[best].end());
}

}  // namespace

PngBand CompressPngBand(const uint8_t* rows, int32_t rowCount, int32_t width, bool last)
{
    const std::size_t size = 3 * std::size_t(width);
    std::vector<uint8_t> filtered;
    filtered.reserve((size + 1) * std::size_t(rowCount));
    std::array<std::vector<uint8_t>, 5> trial;
    std::vector<uint8_t> rgb(size), aboveRgb(size);
    for (int32_t r = 0; r < rowCount; ++r) {
        // Pixels arrive as blue, green, red; the file holds red, green, blue.
        const uint8_t* bgr = rows + std::size_t(r) * size;
        for (std::size_t i = 0; i < size; i += 3) {
            rgb[i] = bgr[i + 2];
            rgb[i + 1] = bgr[i + 1];
            rgb[i + 2] = bgr[i];
        }
        FilterRow(rgb.data(), r > 0 ? aboveRgb.data() : nullptr, size, trial, filtered);
        rgb.swap(aboveRgb);
    }

    PngBand band;
    band.length = filtered.size();
    band.adler = uint32_t(adler32_z(1, filtered.data(), filtered.size()));
    z_stream z{};
    // Raw deflate: the stream's two header bytes and checksum are the joiner's.
    deflateInit2(&z, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    band.deflated.resize(deflateBound(&z, uLong(filtered.size())) + 64);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    for (;;) {
        z.next_out = band.deflated.data() + z.total_out;
        z.avail_out = uInt(band.deflated.size() - z.total_out);
        const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        // Done once the input is in and the flush fitted (room was left over).
        if (status == Z_STREAM_END || (!last && z.avail_in == 0 && z.avail_out > 0))
            break;
        band.deflated.resize(band.deflated.size() * 2);
    }
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
    return band;
}

std::vector<uint8_t> PackPngBand(const PngBand& band)
{
    std::vector<uint8_t> bytes(12 + band.deflated.size());
    PutLe32(bytes.data(), band.adler);
    PutLe32(bytes.data() + 4, uint32_t(band.length));
    PutLe32(bytes.data() + 8, uint32_t(band.length >> 32));
    if (!band.deflated.empty())
        std::memcpy(bytes.data() + 12, band.deflated.data(), band.deflated.size());
    return bytes;
}

bool UnpackPngBand(const std::vector<uint8_t>& bytes, PngBand& band)
{
    if (bytes.size() < 12)
        return false;
    band.adler = GetLe32(bytes.data());
    band.length = GetLe32(bytes.data() + 4) | uint64_t(GetLe32(bytes.data() + 8)) << 32;
    band.deflated.assign(bytes.begin() + 12, bytes.end());
    return true;
}

PngBandWriter::PngBandWriter(std::ostream& out, int32_t width, int32_t height)
    : out_(out), width_(width), height_(height)
{
}

bool PngBandWriter::Chunk(const char type[4], const uint8_t* data, std::size_t size)
{
    uint8_t head[8];
    PutBe32(head, uint32_t(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0)
        crc = crc32_z(crc, data, size);
    uint8_t tail[4];
    PutBe32(tail, uint32_t(crc));
    out_.write(reinterpret_cast<const char*>(head), 8);
    if (size > 0)
        out_.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out_.write(reinterpret_cast<const char*>(tail), 4);
    return bool(out_);
}

bool PngBandWriter::WriteHeader()
{
    out_.write(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
    uint8_t ihdr[13] = {};
    PutBe32(ihdr, uint32_t(width_));
    PutBe32(ihdr + 4, uint32_t(height_));
    ihdr[8] = 8;  // bits per channel
    ihdr[9] = 2;  // red, green, blue
    return Chunk("IHDR", ihdr, sizeof ihdr);
}

bool PngBandWriter::WriteBand(const PngBand& band)
{
    std::vector<uint8_t> data;
    const uint8_t* p = band.deflated.data();
    std::size_t left = band.deflated.size();
    if (!started_) {
        // The zlib stream's header: deflate with a 32 KiB window, default compression.
        data = {0x78, 0x9C};
        const std::size_t first = std::min(left, kMaxChunkData);
        data.insert(data.end(), p, p + first);
        p += first;
        left -= first;
        if (!Chunk("IDAT", data.data(), data.size()))
            return false;
        started_ = true;
    }
    while (left > 0) {
        const std::size_t n = std::min(left, kMaxChunkData);
        if (!Chunk("IDAT", p, n))
            return false;
        p += n;
        left -= n;
    }
    adler_ = uint32_t(adler32_combine64(adler_, band.adler, z_off64_t(band.length)));
    return true;
}

bool PngBandWriter::Finish()
{
    uint8_t check[4];
    PutBe32(check, adler_);
    if (!Chunk("IDAT", check, sizeof check) || !Chunk("IEND", nullptr, 0))
        return false;
    out_.flush();
    return bool(out_);
}

bool PngFileComplete(const std::string& path, int32_t width, int32_t height)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::array<uint8_t, 8> signature{};
    if (!in.read(reinterpret_cast<char*>(signature.data()), 8) || signature != kSignature)
        return false;
    std::vector<uint8_t> data;
    bool first = true;
    for (;;) {
        uint8_t head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8))
            return false;
        const uint32_t size = GetBe32(head);
        if (size > 0x7FFFFFFFu)
            return false;
        data.resize(size);
        uint8_t tail[4];
        if (!in.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)) ||
            !in.read(reinterpret_cast<char*>(tail), 4))
            return false;
        uLong crc = crc32(0, head + 4, 4);
        crc = crc32_z(crc, data.data(), size);
        if (uint32_t(crc) != GetBe32(tail))
            return false;
        if (first) {
            if (std::memcmp(head + 4, "IHDR", 4) != 0 || size < 8 ||
                GetBe32(data.data()) != uint32_t(width) || GetBe32(data.data() + 4) != uint32_t(height))
                return false;
            first = false;
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return in.peek() == std::char_traits<char>::eof();
    }
}

}  // namespace zel
