// Feeds arbitrary bytes to the document reader in every read mode. The last byte picks the
// mode. A file that reads without trouble must write and read back to the same pictures, deep
// windows included; a deep window is only ever kept where its rounding is its picture's window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "fuzz_support.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"

namespace {

using zel::fuzz::Check;
using zel::fuzz::FuzzMethods;

// Compared in their stored form: a window may hold NaN, which never equals itself.
bool SameRecord(const zel::Picture& a, const zel::Picture& b)
{
    std::array<uint8_t, zel::kRecordSize> ra{}, rb{};
    a.WriteRecord(ra.data());
    b.WriteRecord(rb.data());
    return ra == rb;
}

// A document read back from what another one wrote.
struct Copy {
    explicit Copy(zel::CZelDoc& from)
    {
        std::ostringstream out(std::ios::binary);
        written = from.Write(out);
        std::istringstream in(out.str(), std::ios::binary);
        if (written == 0)
            read = doc->Read(in, "copy.zel");
    }
    std::atomic<uint32_t> flags{0};
    zel::AppPictureTable app;
    std::unique_ptr<zel::CZelDoc> doc = std::make_unique<zel::CZelDoc>(flags, app, FuzzMethods());
    uint32_t written = 0;
    uint32_t read = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zel;
    const uint8_t mode = size > 0 ? data[size - 1] : 0;
    uint32_t start = 0x800000;
    if (mode & 1)
        start |= GF_MERGE;
    if (mode & 2)
        start |= GF_PALETTES_ONLY;
    if (mode & 4)
        start |= GF_READ_SETTINGS | GF_SETTINGS_OK;
    if (mode & 8)
        start |= GF_SETS_LOADED;
    std::atomic<uint32_t> flags{start};
    AppPictureTable app;
    CZelDoc doc(flags, app, FuzzMethods());
    std::string messages;
    doc.SetMessageSink([&](const std::string& text) { messages += text + '\n'; });
    for (int i = 0; i < 3; ++i)
        doc.AddPicture();
    doc.SelectPicture(1);
    doc.DeleteCurrent();

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    const uint32_t result = doc.Read(in, "fuzz.zel");

    Check((flags.load() & GF_READ_MODES) == 0);
    Check(doc.Current() >= -1 && doc.Current() < doc.PictureCount());
    for (int32_t i = 0; i < doc.PictureCount(); ++i)
        Check(!doc.PictureAt(i)->deep.IsSet() || DeepWindowMatches(*doc.PictureAt(i)));
    Check(!app[AP_STORED_ANNOUNCE].deep.IsSet() || DeepWindowMatches(app[AP_STORED_ANNOUNCE]));
    Check(doc.PictureCount() + doc.DeletedCount() + doc.ErasedCount() <= 3 + 1000);
    Check((result & DOCIO_FAILED) == 0 || !messages.empty());

    // Whatever the document now holds can be written, and once read its records are stable:
    // writing and reading them again changes nothing.
    flags.store(0);
    Copy first(doc);
    if (first.written == DOCIO_TOO_MANY)
        return 0;
    Check(first.written == 0 && first.read == 0);
    Copy second(*first.doc);
    Check(second.written == 0 && second.read == 0);
    Check(second.doc->PictureCount() == doc.PictureCount());
    for (int32_t i = 0; i < doc.PictureCount(); ++i) {
        Check(SameRecord(*first.doc->PictureAt(i), *second.doc->PictureAt(i)));
        Check(first.doc->PictureAt(i)->deep == doc.PictureAt(i)->deep);
        Check(second.doc->PictureAt(i)->deep == doc.PictureAt(i)->deep);
    }
    for (int k = AP_SET1; k <= AP_SET4; ++k)
        Check(SameRecord(first.app[size_t(k)], second.app[size_t(k)]));
    return 0;
}
