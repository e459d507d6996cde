#include "export/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <utility>

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>
#endif

namespace zel {

namespace {

constexpr int kScratchNameTries = 100;

bool SeekTo(std::FILE* file, int64_t offset)
{
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

// libpng calls back into the writer through these.
struct PngCallbacks {
    static void Write(png_structp png, png_bytep data, png_size_t size)
    {
        auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
        errno = 0;
        writer->out_.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!writer->out_) {
            writer->Fail(errno);
            png_error(png, "write failed");
        }
    }
    static void Flush(png_structp png)
    {
        auto* writer = static_cast<PngWriter*>(png_get_io_ptr(png));
        writer->out_.flush();
    }
    // The writer reports its own failures; libpng's texts are not shown anywhere.
    static void Error(png_structp png, png_const_charp)
    {
        png_longjmp(png, 1);
    }
    static void Warning(png_structp, png_const_charp) {}
};

PngWriter::PngWriter(std::ostream& out, int32_t width, int32_t height, std::string scratchBeside)
    : out_(out), width_(width), height_(height), beside_(std::move(scratchBeside))
{
}

PngWriter::~PngWriter()
{
    RemoveScratch();
}

void PngWriter::Fail(int error)
{
    if (!failed_)
        error_ = error;
    failed_ = true;
}

void PngWriter::RemoveScratch()
{
    if (scratch_ != nullptr) {
        std::fclose(scratch_);
        scratch_ = nullptr;
    }
    if (scratchNamed_) {
        std::remove(scratchPath_.c_str());
        scratchNamed_ = false;
    }
}

bool PngWriter::WriteHeader()
{
    if (width_ <= 0 || height_ <= 0) {
        Fail(EINVAL);
        return false;
    }
    row_.assign(3 * std::size_t(width_), 0);
    for (int n = 0; n < kScratchNameTries && scratch_ == nullptr; ++n) {
        std::string path = beside_;
        if (n > 0)
            path.append(".").append(std::to_string(n));
        path.append(".rows.tmp");
        errno = 0;
        // "x": an existing file of that name is never taken over.
        scratch_ = std::fopen(path.c_str(), "wb+x");
        if (scratch_ != nullptr) {
            scratchPath_ = path;
            scratchNamed_ = true;
        } else if (errno != EEXIST) {
            Fail(errno);
            return false;
        }
    }
    if (scratch_ == nullptr) {
        Fail(EEXIST);
        return false;
    }
#ifndef _WIN32
    // The open file stays usable without a name, so not even a crash leaves it behind.
    if (::unlink(scratchPath_.c_str()) == 0)
        scratchNamed_ = false;
#endif
    return true;
}

bool PngWriter::WriteRow(const uint8_t* pixels)
{
    if (failed_ || scratch_ == nullptr)
        return false;
    errno = 0;
    if (std::fwrite(pixels, 3, std::size_t(width_), scratch_) != std::size_t(width_)) {
        Fail(errno);
        return false;
    }
    ++rowsWritten_;
    return true;
}

bool PngWriter::ReadRow(int32_t row)
{
    errno = 0;
    if (!SeekTo(scratch_, int64_t(row) * 3 * width_) ||
        std::fread(row_.data(), 3, std::size_t(width_), scratch_) != std::size_t(width_)) {
        Fail(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

bool PngWriter::Encode()
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngCallbacks::Error,
                                              &PngCallbacks::Warning);
    if (png == nullptr) {
        Fail(ENOMEM);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        Fail(ENOMEM);
        return false;
    }
    // Nothing below owns resources that a jump back here would skip: the rows are members.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        Fail(0);
        return false;
    }
    png_set_write_fn(png, this, &PngCallbacks::Write, &PngCallbacks::Flush);
    png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int32_t row = height_ - 1; row >= 0; --row) {
        if (!ReadRow(row))
            png_error(png, "scratch read failed");
        png_write_row(png, row_.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PngWriter::Finish()
{
    if (failed_ || scratch_ == nullptr)
        return false;
    if (rowsWritten_ != height_) {
        Fail(EINVAL);
        return false;
    }
    const bool encoded = Encode();
    RemoveScratch();
    if (!encoded)
        return false;
    errno = 0;
    out_.flush();
    if (!out_) {
        Fail(errno);
        return false;
    }
    return true;
}

std::unique_ptr<RowWriter> MakePngWriter(std::ostream& out, int32_t width, int32_t height,
                                         const std::string& scratchBeside)
{
    return std::make_unique<PngWriter>(out, width, height, scratchBeside);
}

}  // namespace zel
