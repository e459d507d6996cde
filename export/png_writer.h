#pragma once
// PNG files through libpng, with the same pixels as the bitmap export. The export hands rows
// over lowest first while a PNG stores the top row first, so the rows wait in a scratch file
// until Finish encodes them top down: memory stays one row, whatever the height.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "export/row_writer.h"

namespace zel {

class PngWriter : public RowWriter {
public:
    // The stream must be binary. The scratch file is made beside `scratchBeside` (a path whose
    // folder is written to anyway, such as the target's) and is gone when the writer is.
    PngWriter(std::ostream& out, int32_t width, int32_t height, std::string scratchBeside);
    ~PngWriter() override;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Creates the scratch file; nothing reaches the stream before Finish.
    bool WriteHeader() override;
    bool WriteRow(const uint8_t* pixels) override;
    // Encodes the rows into the stream and flushes it; false when any step failed.
    bool Finish() override;
    int Error() const override { return error_; }

    int32_t RowsWritten() const { return rowsWritten_; }
    // The scratch file while it exists (for tests); may already be unlinked.
    const std::string& ScratchPath() const { return scratchPath_; }

private:
    bool Encode();
    bool ReadRow(int32_t row);
    void Fail(int error);
    void RemoveScratch();

    friend struct PngCallbacks;

    std::ostream& out_;
    int32_t width_;
    int32_t height_;
    std::string beside_;
    std::string scratchPath_;
    std::FILE* scratch_ = nullptr;
    bool scratchNamed_ = false;  // the name still exists on disk
    int32_t rowsWritten_ = 0;
    bool failed_ = false;
    int error_ = 0;
    std::vector<uint8_t> row_;
};

// For the command line and the export dialog: a PNG writer as a RowWriter.
std::unique_ptr<RowWriter> MakePngWriter(std::ostream& out, int32_t width, int32_t height,
                                         const std::string& scratchBeside);

}  // namespace zel
