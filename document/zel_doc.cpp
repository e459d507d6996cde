#include "document/zel_doc.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <vector>

#include "document/deep_records.h"
#include "document/safe_file.h"
#include "engine/fractal_method.h"
#include "model/global_flags.h"
#include "model/little_endian.h"
#include "numbers/format.h"
#include "numbers/text_table.h"

namespace zel {

namespace {

constexpr const char* kUnexpectedEnd = "Unexpected end of document ";
constexpr const char* kDamagedDeep = "Damaged deep window in document ";

using Record = std::array<uint8_t, kRecordSize>;

enum HeaderWord : int {
    H_SUM, H_PICTURES, H_SETS, H_ACTIVE, H_ANNOUNCE, H_SKIP, H_MASK, H_CHECK,
    H_RECORD_SIZE, H_VERSION, H_SPARE, H_ZERO,
};

bool ReadBytes(std::istream& in, uint8_t* buffer, size_t size)
{
    in.read(reinterpret_cast<char*>(buffer), std::streamsize(size));
    return size_t(in.gcount()) == size;
}

void WriteRecordOf(std::ostream& out, const Picture& picture)
{
    Record record{};
    picture.WriteRecord(record.data());
    out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
}

struct Header {
    std::array<int32_t, kHeaderWords> word{};
    int32_t Count(HeaderWord w) const { return word[w]; }
};

// The stored sum must lie in 1..1000 and agree with the check word and with the counts it sums,
// so that the records read never run past what the header announced.
bool HeaderValid(const Header& h)
{
    const uint32_t sum = uint32_t(h.word[H_SUM]);
    if (uint32_t(h.word[H_CHECK]) - uint32_t(h.word[H_MASK]) + sum != kHeaderKey)
        return false;
    if (h.word[H_SUM] < 1 || h.word[H_SUM] > kMaxHeaderRecords)
        return false;
    if (h.word[H_RECORD_SIZE] != kRecordWords)
        return false;
    int64_t counted = 0;
    for (int w = H_PICTURES; w <= H_SKIP; ++w) {
        if (h.word[w] < 0)
            return false;
        counted += h.word[w];
    }
    return counted == h.word[H_SUM];
}

// Messages and the document's name show the file's full path.
std::string FullPath(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    return ec ? name : full.string();
}

}  // namespace

uint32_t HeaderMask()
{
    static std::atomic<uint32_t> serial{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    const uint64_t mixed = micros ^ (micros >> 26) ^ (uint64_t(serial++) * 0x9E3779B1u);
    return uint32_t(mixed & 0x3FFFFFF);
}

CZelDoc::CZelDoc() : CZelDoc(GlobalFlags, AppPictures(), Methods()) {}

CZelDoc::CZelDoc(std::atomic<uint32_t>& flags, AppPictureTable& appPictures,
                 const MethodTable& methods)
    : flags_(flags), appPictures_(appPictures), methods_(methods)
{
}

CZelDoc::~CZelDoc() = default;

Picture* CZelDoc::PictureAt(int32_t index) const
{
    if (index < 0 || index >= PictureCount())
        return nullptr;
    return pictures_[size_t(index)].get();
}

Picture* CZelDoc::CurrentPicture(int32_t* index) const
{
    if (index != nullptr)
        *index = current_;
    return PictureAt(current_);
}

Picture* CZelDoc::SelectPicture(int32_t index)
{
    current_ = (index >= 0 && index < PictureCount()) ? index : -1;
    return PictureAt(current_);
}

int32_t CZelDoc::FindPicture(const Picture* picture)
{
    current_ = -1;
    for (int32_t i = PictureCount() - 1; i >= 0; --i) {
        if (pictures_[size_t(i)].get() == picture) {
            current_ = i;
            break;
        }
    }
    return current_;
}

int32_t CZelDoc::RestoreRemembered()
{
    current_ = std::max(-1, std::min(remembered_, PictureCount() - 1));
    return current_;
}

uint32_t CZelDoc::Status(int32_t span) const
{
    uint32_t status = 0;
    if (changed_)
        status |= DOC_CHANGED;
    const int64_t last = int64_t(current_) + (span != 0 ? int64_t(span) - 1 : 0);
    if (last >= int64_t(PictureCount()) - 1)
        status |= DOC_AT_END;
    if (current_ < 0 || (span != 0 && current_ == 0))
        status |= DOC_AT_START;
    if (current_ >= 0)
        status |= DOC_HAS_CURRENT;
    if (!deleted_.empty())
        status |= DOC_HAS_DELETED;
    if (!erased_.empty())
        status |= DOC_HAS_ERASED;
    return status;
}

uint32_t CZelDoc::MoveCurrent(int32_t step, int32_t span)
{
    const int64_t moved = int64_t(current_) + step;
    if (step >= 0)
        current_ = int32_t(std::min(moved, int64_t(PictureCount()) - 1));
    else
        current_ = moved < 0 ? -1 : int32_t(moved);
    return Status(span);
}

std::unique_ptr<Picture> CZelDoc::RemoveAt(PictureList& list, size_t index)
{
    std::unique_ptr<Picture> picture = std::move(list[index]);
    list.erase(list.begin() + std::ptrdiff_t(index));
    return picture;
}

std::unique_ptr<Picture> CZelDoc::TakePicture()
{
    std::unique_ptr<Picture> picture;
    if (erased_.empty()) {
        picture = std::make_unique<Picture>();
    } else {
        picture = std::move(erased_.back());
        erased_.pop_back();
    }
    picture->Reset();
    return picture;
}

uint32_t CZelDoc::AddPicture()
{
    pictures_.push_back(TakePicture());
    current_ = PictureCount() - 1;
    SetChanged(true);
    return Status(0);
}

uint32_t CZelDoc::MoveCurrentTo(PictureList& list)
{
    if (current_ >= 0 && current_ < PictureCount()) {
        list.push_back(RemoveAt(pictures_, size_t(current_)));
        current_ = std::min(current_, PictureCount() - 1);
        SetChanged(true);
    }
    return Status(0);
}

uint32_t CZelDoc::DeleteCurrent()
{
    return MoveCurrentTo(deleted_);
}

uint32_t CZelDoc::EraseCurrent()
{
    return MoveCurrentTo(erased_);
}

void CZelDoc::AppendAsCurrent(PictureList& list, size_t index)
{
    pictures_.push_back(RemoveAt(list, index));
    current_ = PictureCount() - 1;
    SetChanged(true);
}

uint32_t CZelDoc::UndeleteOne(int32_t fromFirst)
{
    if (!deleted_.empty())
        AppendAsCurrent(deleted_, fromFirst != 0 ? 0 : deleted_.size() - 1);
    return Status(0);
}

uint32_t CZelDoc::UndeleteAll(int32_t fromFirst)
{
    while (!deleted_.empty())
        UndeleteOne(fromFirst);
    return Status(0);
}

uint32_t CZelDoc::UneraseLast()
{
    if (!erased_.empty())
        AppendAsCurrent(erased_, erased_.size() - 1);
    return Status(0);
}

uint32_t CZelDoc::DeleteAll()
{
    for (auto& picture : pictures_)
        deleted_.push_back(std::move(picture));
    pictures_.clear();
    current_ = -1;
    SetChanged(false);
    return Status(0);
}

uint32_t CZelDoc::EraseAll()
{
    current_ = -1;
    for (auto& picture : pictures_)
        erased_.push_back(std::move(picture));
    pictures_.clear();
    return Status(0);
}

uint32_t CZelDoc::EraseAllDeleted()
{
    for (auto& picture : deleted_)
        erased_.push_back(std::move(picture));
    deleted_.clear();
    return Status(0);
}

void CZelDoc::SetChanged(bool on)
{
    if ((flags_.load() & GF_NO_MODIFIED) == 0)
        modified_ = on;
    changed_ = on;
}

void CZelDoc::OnNewDocument()
{
    SetChanged(false);
}

void CZelDoc::Report(const std::string& text) const
{
    if (messageSink_)
        messageSink_(text);
}

struct CZelDoc::RecordStream {
    explicit RecordStream(std::istream& stream) : in(stream) {}

    std::istream& in;
    Header header;
    int32_t version = 0;
    Record record{};
    uint32_t result = 0;
    // Deep windows of the picture records by index, read from the skipped records.
    std::vector<DeepEntry> deep;

    // Gives the picture the deep window stored for it, unless its rounding disagrees with
    // the picture's own record.
    void ApplyDeep(int32_t target, Picture& picture)
    {
        for (const DeepEntry& entry : deep) {
            if (entry.target != target)
                continue;
            picture.deep = entry.window;
            if (!DeepWindowMatches(picture)) {
                picture.deep = DeepWindow{};
                result |= DOCIO_DAMAGED_DEEP;
            }
        }
    }

    // Reads the next record; a file that ends before it is marked truncated.
    bool Next()
    {
        if (ReadBytes(in, record.data(), record.size()))
            return true;
        result |= DOCIO_TRUNCATED;
        return false;
    }
};

uint32_t CZelDoc::Read(std::istream& in, const std::string& path)
{
    const uint32_t mode = flags_.load();
    const bool settings = (mode & GF_READ_SETTINGS) != 0;
    // A settings file never touches the picture lists, even when its header is bad.
    const bool palettesOnly = (mode & GF_PALETTES_ONLY) != 0 || settings;

    RecordStream records(in);
    std::array<uint8_t, kHeaderWords * 4> headerBytes{};
    if (ReadBytes(in, headerBytes.data(), headerBytes.size())) {
        for (int w = 0; w < kHeaderWords; ++w)
            records.header.word[size_t(w)] = int32_t(GetLe32(headerBytes.data() + 4 * w));
    }
    records.version = records.header.word[H_VERSION];
    // Each stage runs only while the file still delivers whole records.
    if (!HeaderValid(records.header))
        records.result |= DOCIO_INVALID_FORMAT;
    else if (ReadPaletteRecords(records, settings) && !palettesOnly)
        ReadPictureRecords(records, (mode & GF_MERGE) != 0);
    if (!palettesOnly)
        current_ = pictures_.empty() ? -1 : 0;

    // Common end. A failed read leaves the changed state as the reading left it: the document
    // did not become its file.
    const uint32_t result = records.result;
    if (!palettesOnly && (result & DOCIO_FAILED) == 0)
        SetChanged(false);
    if (result & DOCIO_INVALID_FORMAT)
        Report(Text(TX_INVALID_FORMAT) + path);
    if (result & DOCIO_BAD_VERSION)
        Report(Text(TX_UNSUPPORTED_VERSION));
    if (result & DOCIO_UNKNOWN_METHOD)
        Report(Text(TX_UNKNOWN_ITEM));
    if (result & DOCIO_DAMAGED_DEEP)
        Report(kDamagedDeep + path);
    if (result & DOCIO_TRUNCATED)
        Report(kUnexpectedEnd + path);
    flags_.fetch_and(~GF_READ_MODES);
    return result;
}

bool CZelDoc::ReadPaletteRecords(RecordStream& records, bool settings)
{
    const Header& header = records.header;
    bool ok = true;
    for (int32_t k = 0; ok && k < header.Count(H_SETS); ++k) {
        ok = records.Next();
        const bool keepLoaded = (flags_.load() & GF_SETS_LOADED) != 0 && settings;
        if (ok && k < kPaletteSetRecords && !keepLoaded)
            appPictures_[size_t(AP_SET1 + k)].ReadRecord(records.record.data(), records.version,
                                                         methods_);
    }
    if (ok) {
        const uint32_t sets = uint32_t(std::min<int32_t>(header.Count(H_SETS), GF_SETS_COUNT_MASK));
        uint32_t flags = flags_.load() | GF_SETS_LOADED;
        if (sets > (flags & GF_SETS_COUNT_MASK))
            flags = (flags & ~GF_SETS_COUNT_MASK) | sets;
        if (settings)
            flags |= GF_SETTINGS_READ | GF_PALETTES_ONLY;
        flags_.store(flags);
    }
    if (ok && header.Count(H_ACTIVE) != 0) {
        ok = records.Next();
        if (ok)
            appPictures_[size_t(settings ? AP_LAST_USED : AP_DOC_PALETTE)].ReadRecord(
                records.record.data(), records.version, methods_);
    }
    for (int32_t k = 0; ok && k < header.Count(H_ANNOUNCE); ++k) {
        ok = records.Next();
        if (ok)
            appPictures_[AP_STORED_ANNOUNCE].ReadRecord(records.record.data(), records.version,
                                                        methods_);
    }
    // The skipped records are at most a thousand: kept whole, then searched for deep windows.
    std::vector<uint8_t> skipped;
    skipped.reserve(size_t(header.Count(H_SKIP)) * kRecordSize);
    for (int32_t k = 0; ok && k < header.Count(H_SKIP); ++k) {
        ok = records.Next();
        if (ok)
            skipped.insert(skipped.end(), records.record.begin(), records.record.end());
    }
    if (ok && !skipped.empty()) {
        DeepDecodeResult found = DecodeDeepBlocks(skipped.data(), skipped.size(),
                                                  header.Count(H_PICTURES),
                                                  header.Count(H_ANNOUNCE) > 0);
        if (found.damaged)
            records.result |= DOCIO_DAMAGED_DEEP;
        records.deep = std::move(found.entries);
        if (header.Count(H_ANNOUNCE) > 0)
            records.ApplyDeep(kAnnounceTarget, appPictures_[AP_STORED_ANNOUNCE]);
    }
    return ok;
}

bool CZelDoc::ReadPictureRecords(RecordStream& records, bool merge)
{
    if (!merge)
        EraseAll();
    // Refused pictures join the erased list only after the last record, so that recycling for
    // the next record cannot overwrite them.
    PictureList refused;
    bool ok = true;
    for (int32_t k = 0; ok && k < records.header.Count(H_PICTURES); ++k) {
        ok = records.Next();
        if (!ok)
            break;
        std::unique_ptr<Picture> picture = TakePicture();
        const int32_t status = picture->ReadRecord(records.record.data(), records.version, methods_);
        records.ApplyDeep(k, *picture);
        if (status == 0) {
            pictures_.push_back(std::move(picture));
            SetChanged(true);
        } else {
            refused.push_back(std::move(picture));
            records.result |= uint32_t(status) & (DOCIO_BAD_VERSION | DOCIO_UNKNOWN_METHOD);
        }
    }
    for (auto& picture : refused)
        erased_.push_back(std::move(picture));
    return ok;
}

bool CZelDoc::WriteRecords(std::ostream& out, bool settings, int64_t& needed)
{
    const int32_t pictures = settings ? 0 : PictureCount();
    const int32_t sets = kPaletteSetRecords, active = 1, announce = settings ? 1 : 0;
    // Deep windows go into skipped records, so that every reader still takes the pictures.
    // A window outside what a reader takes back keeps its rounding only.
    const auto stored = [](const Picture& p) {
        return p.deep.IsSet() && StorableDeepWindow(p.deep) && DeepWindowMatches(p);
    };
    std::vector<DeepEntry> deep;
    if (announce != 0 && stored(appPictures_[AP_STORED_ANNOUNCE]))
        deep.push_back({kAnnounceTarget, appPictures_[AP_STORED_ANNOUNCE].deep});
    for (int32_t i = 0; i < pictures; ++i) {
        if (stored(*pictures_[size_t(i)]))
            deep.push_back({i, pictures_[size_t(i)]->deep});
    }
    const std::vector<uint8_t> block = EncodeDeepBlock(deep);
    const int64_t skip = int64_t(block.size() / kRecordSize);
    needed = int64_t(pictures) + sets + active + announce + skip;
    if (pictures > kMaxDocumentPictures || needed > kMaxHeaderRecords)
        return false;
    const int32_t sum = int32_t(needed);
    const uint32_t mask = HeaderMask();
    const std::array<uint32_t, kHeaderWords> words = {
        uint32_t(sum), uint32_t(pictures), uint32_t(sets), uint32_t(active), uint32_t(announce),
        uint32_t(skip), mask, mask - uint32_t(sum) + kHeaderKey, uint32_t(kRecordWords),
        uint32_t(kRecordVersion), 4, 0,
    };
    std::array<uint8_t, kHeaderWords * 4> bytes{};
    for (int w = 0; w < kHeaderWords; ++w)
        PutLe32(bytes.data() + 4 * w, words[size_t(w)]);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    for (int k = 0; k < sets; ++k)
        WriteRecordOf(out, appPictures_[size_t(AP_SET1 + k)]);
    const Picture fallback;
    WriteRecordOf(out, activePalette_ != nullptr ? *activePalette_ : fallback);
    if (announce != 0)
        WriteRecordOf(out, appPictures_[AP_STORED_ANNOUNCE]);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    for (int32_t i = 0; i < pictures; ++i)
        WriteRecordOf(out, *pictures_[size_t(i)]);
    return true;
}

uint32_t CZelDoc::WriteImage(std::ostream& out, bool& settings)
{
    const uint32_t mode = flags_.load();
    settings = (mode & GF_SAVE_SETTINGS) != 0 && (mode & GF_SETTINGS_OK) != 0;
    int64_t needed = 0;
    if (!WriteRecords(out, settings, needed)) {
        if (!settings && PictureCount() > kMaxDocumentPictures)
            Report("Too many pictures for one document (at most " +
                   FormatInt(kMaxDocumentPictures, 0) + "): " + FormatInt(PictureCount(), 0));
        else
            Report("Too large for one document: the pictures and their deep windows need " +
                   FormatInt(int32_t(std::min<int64_t>(needed, INT32_MAX)), 0) +
                   " records, a file holds at most " + FormatInt(kMaxHeaderRecords, 0));
        return DOCIO_TOO_MANY;
    }
    return 0;
}

uint32_t CZelDoc::EndWrite(uint32_t result, bool settings)
{
    const uint32_t before = flags_.fetch_and(~GF_SAVE_SETTINGS);
    if (result != 0)
        return result;
    flags_.fetch_and(~(GF_PALETTES_ONLY | GF_MERGE));
    // Writing the settings file does not save the document.
    if (!settings && (before & GF_PALETTES_ONLY) == 0)
        SetChanged(false);
    return result;
}

uint32_t CZelDoc::Write(std::ostream& out)
{
    bool settings = false;
    uint32_t result = WriteImage(out, settings);
    if (result == 0 && !out.flush())
        result = DOCIO_WRITE_FAILED;
    return EndWrite(result, settings);
}

uint32_t CZelDoc::Open(const std::string& name)
{
    const std::string path = FullPath(name);
    const uint32_t mode = flags_.load();
    const bool keepsName = (mode & (GF_PALETTES_ONLY | GF_READ_SETTINGS)) != 0;
    // Only a plain file: a FIFO or a device in its place would never end or never start.
    PlainFileReader reader;
    int error = 0;
    if (!reader.Open(path, error)) {
        flags_.fetch_and(~GF_READ_MODES);
        // The reader refuses anything but a plain file with EINVAL.
        Report(Text(TX_CANT_OPEN) + path + ": " +
               (error == EINVAL ? "not a plain file" : std::strerror(error)));
        return DOCIO_CANT_OPEN;
    }
    const uint32_t result = Read(reader.Stream(), path);
    if (!keepsName) {
        if ((result & DOCIO_TRUNCATED) != 0)
            pathName_.clear();
        else if ((result & DOCIO_FAILED) == 0)
            pathName_ = path;
    }
    return result;
}

uint32_t CZelDoc::Save(const std::string& name)
{
    const std::string path = FullPath(name);
    bool settings = false;
    SafeFileWriter file;
    uint32_t result = 0;
    if (!file.Open(path)) {
        Report(file.Result().message);
        result = DOCIO_WRITE_FAILED;
    } else {
        result = WriteImage(file.Stream(), settings);
        if (result == 0) {
            const SafeWriteResult written = file.Commit();
            if (!written.ok) {
                Report(written.message);
                result = DOCIO_WRITE_FAILED;
            }
        }
    }
    result = EndWrite(result, settings);
    if (result == 0 && !settings)
        pathName_ = path;
    return result;
}

}  // namespace zel
