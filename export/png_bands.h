#pragma once
// A PNG file made of bands compressed on their own: each band's rows (top row first) become a
// piece of one deflate stream that ends on a byte boundary (a sync flush; the last band ends
// the stream), so the pieces can be made anywhere, in any order, and joined. Whoever joins
// them writes the file's chunks in order and combines the bands' checksums; it never holds
// more than one band.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zel {

struct PngBand {
    std::vector<uint8_t> deflated;  // the band's piece of the deflate stream
    uint32_t adler = 1;             // Adler-32 of the band's filtered rows
    uint64_t length = 0;            // how many bytes those rows are
};

// Compresses rows (each `width` pixels of blue, green, red, top row first) as the band of a
// PNG. `last`: the band holds the image's bottom row.
PngBand CompressPngBand(const uint8_t* rows, int32_t rowCount, int32_t width, bool last);

// The serialised band and back, for sending between processes.
std::vector<uint8_t> PackPngBand(const PngBand& band);
bool UnpackPngBand(const std::vector<uint8_t>& bytes, PngBand& band);

// Writes the file: the signature and header, then each band's piece in order, then the
// stream's checksum and the end chunk.
class PngBandWriter {
public:
    PngBandWriter(std::ostream& out, int32_t width, int32_t height);
    bool WriteHeader();
    bool WriteBand(const PngBand& band);
    bool Finish();

private:
    bool Chunk(const char type[4], const uint8_t* data, std::size_t size);

    std::ostream& out_;
    int32_t width_;
    int32_t height_;
    bool started_ = false;
    uint32_t adler_ = 1;
};

// Whether a file is a whole PNG of width x height: its signature, header, every chunk's
// checksum, and its end chunk as the last bytes.
bool PngFileComplete(const std::string& path, int32_t width, int32_t height);

}  // namespace zel
