#pragma once
// The document: the shown, deleted and erased pictures, the current picture, and the ".zel"
// file that stores them together with the palette sets and the active palette.

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

class MethodTable;

// Status word of the list operations; the values are shared with the view's and frame's words.
constexpr uint32_t DOC_CHANGED = 0x10000;
constexpr uint32_t DOC_AT_END = 0x40000;
constexpr uint32_t DOC_AT_START = 0x80000;
// A current picture exists: it can be deleted, and it can be erased (two bits, so that the
// Delete and Erase commands each read their own).
constexpr uint32_t DOC_CAN_DELETE = 0x100000;
constexpr uint32_t DOC_CAN_ERASE = 0x200000;
constexpr uint32_t DOC_HAS_CURRENT = DOC_CAN_DELETE | DOC_CAN_ERASE;
constexpr uint32_t DOC_HAS_DELETED = 0x400000;
constexpr uint32_t DOC_HAS_ERASED = 0x800000;

// Result bits of Read, Open, Write and Save. The two record bits are ReadRecord's own.
constexpr uint32_t DOCIO_BAD_VERSION = 0x1;       // RECORD_BAD_VERSION of a picture record
constexpr uint32_t DOCIO_UNKNOWN_METHOD = 0x4;    // RECORD_UNKNOWN_METHOD of a picture record
constexpr uint32_t DOCIO_INVALID_FORMAT = 0x100;  // the header failed its checks; nothing read
constexpr uint32_t DOCIO_TRUNCATED = 0x200;       // the file ended before its last record
constexpr uint32_t DOCIO_CANT_OPEN = 0x400;       // the file could not be opened for reading
constexpr uint32_t DOCIO_TOO_MANY = 0x800;        // more pictures than a file can hold; nothing written
constexpr uint32_t DOCIO_WRITE_FAILED = 0x1000;   // the file could not be written; the old one stays
// A deep window of the file was damaged: its picture keeps the rounded window of its record,
// and everything else was read.
constexpr uint32_t DOCIO_DAMAGED_DEEP = 0x2000;
constexpr uint32_t DOCIO_FAILED =
    DOCIO_INVALID_FORMAT | DOCIO_TRUNCATED | DOCIO_CANT_OPEN | DOCIO_TOO_MANY | DOCIO_WRITE_FAILED;

// The fixed constant mixed into the header's check word.
constexpr uint32_t kHeaderKey = 0x7A454C31;
constexpr int kHeaderWords = 12;
constexpr int32_t kRecordWords = 156;
constexpr int32_t kMaxHeaderRecords = 1000;
// Four palette sets and the active palette leave room for this many pictures.
constexpr int32_t kMaxDocumentPictures = 995;
constexpr int kPaletteSetRecords = 4;

// A 26-bit value taken from the clock, different from one file to the next.
uint32_t HeaderMask();

class CZelDoc {
public:
    using MessageSink = std::function<void(const std::string&)>;

    // Works on the application's flag word, AppPictures and method table.
    CZelDoc();
    CZelDoc(std::atomic<uint32_t>& flags, AppPictureTable& appPictures, const MethodTable& methods);
    ~CZelDoc();
    CZelDoc(const CZelDoc&) = delete;
    CZelDoc& operator=(const CZelDoc&) = delete;

    // Problems of reading and writing arrive here, one line each.
    void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }
    // The frame's active-palette picture, written as each file's active-palette record.
    void SetActivePalette(const Picture* palette) { activePalette_ = palette; }

    // List operations; those that return a status word compute it with span 0.
    Picture* PictureAt(int32_t index) const;
    Picture* CurrentPicture(int32_t* index = nullptr) const;
    Picture* SelectPicture(int32_t index);
    int32_t FindPicture(const Picture* picture);
    int32_t RestoreRemembered();
    uint32_t Status(int32_t span) const;
    uint32_t MoveCurrent(int32_t step, int32_t span);
    uint32_t AddPicture();
    uint32_t DeleteCurrent();
    uint32_t EraseCurrent();
    uint32_t UndeleteOne(int32_t fromFirst);
    uint32_t UndeleteAll(int32_t fromFirst);
    uint32_t UneraseLast();
    uint32_t DeleteAll();
    uint32_t EraseAll();
    uint32_t EraseAllDeleted();
    void SetChanged(bool on);

    int32_t Current() const { return current_; }
    int32_t Remembered() const { return remembered_; }
    void SetRemembered(int32_t index) { remembered_ = index; }
    bool Changed() const { return changed_; }
    // The framework's modified flag behind the save prompt.
    bool IsModified() const { return modified_; }
    int32_t PictureCount() const { return int32_t(pictures_.size()); }
    int32_t DeletedCount() const { return int32_t(deleted_.size()); }
    int32_t ErasedCount() const { return int32_t(erased_.size()); }
    const Picture& DeletedAt(int32_t index) const { return *deleted_.at(size_t(index)); }
    const Picture& ErasedAt(int32_t index) const { return *erased_.at(size_t(index)); }

    // The file this document was last opened from or saved to; empty when untitled.
    const std::string& PathName() const { return pathName_; }
    void SetPathName(std::string path) { pathName_ = std::move(path); }

    // The new-document step of the frame's New (the frame erases the pictures first).
    void OnNewDocument();

    // Reads a file image in the mode the one-shot GlobalFlags bits ask for; `path` names it in
    // messages. Returns DOCIO_* bits (0: read in full).
    uint32_t Read(std::istream& in, const std::string& path);
    // Writes the document, or the settings file when GF_SAVE_SETTINGS and GF_SETTINGS_OK ask.
    uint32_t Write(std::ostream& out);
    // Read from a file; the document takes the file's full path when it was read in full as a
    // document, and becomes untitled when a damaged file replaced or added pictures.
    uint32_t Open(const std::string& name);
    // Write through a temporary file that replaces the file only once it is complete.
    uint32_t Save(const std::string& name);

private:
    using PictureList = std::vector<std::unique_ptr<Picture>>;

    std::unique_ptr<Picture> TakePicture();
    static std::unique_ptr<Picture> RemoveAt(PictureList& list, size_t index);
    // Moves the current picture to the end of `list`; current stays within the pictures.
    uint32_t MoveCurrentTo(PictureList& list);
    // Moves a picture of `list` to the end of the pictures and makes it current.
    void AppendAsCurrent(PictureList& list, size_t index);
    // The records of a file being read, one at a time; defined beside Read.
    struct RecordStream;
    // The palette sets, the active palette and the announce picture of a file; false once the
    // file ends early.
    bool ReadPaletteRecords(RecordStream& records, bool settings);
    // The pictures of a document, replacing the old ones unless `merge`.
    bool ReadPictureRecords(RecordStream& records, bool merge);
    // Writes header and records; returns false, with the records a file would need, when the
    // document is too large for one.
    bool WriteRecords(std::ostream& out, bool settings, int64_t& needed);
    // Decides the variant (document or settings file) and writes the whole file image.
    uint32_t WriteImage(std::ostream& out, bool& settings);
    // The common end of a write: consumes the one-shot bits, and a saved document is unchanged.
    uint32_t EndWrite(uint32_t result, bool settings);
    void Report(const std::string& text) const;

    std::atomic<uint32_t>& flags_;
    AppPictureTable& appPictures_;
    const MethodTable& methods_;
    const Picture* activePalette_ = nullptr;
    MessageSink messageSink_;

    PictureList pictures_;
    PictureList deleted_;
    PictureList erased_;
    int32_t current_ = -1;
    int32_t remembered_ = 0;
    bool changed_ = false;
    bool modified_ = false;
    std::string pathName_;
};

}  // namespace zel
