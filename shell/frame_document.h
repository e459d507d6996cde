#pragma once
// What the main frame needs from the document: status, the current picture, the new-document
// step and reading and writing files. The real document and test stand-ins implement it.

#include <cstdint>
#include <string>

#include "document/zel_doc.h"

namespace zel {

struct Picture;

enum class ReadOutcome {
    Read,    // read in full
    NotRead, // not opened, or not a document: nothing changed
    Damaged, // ended early: what was read is in the lists, the old pictures are erased
};

class FrameDocument {
public:
    virtual ~FrameDocument() = default;

    virtual uint32_t Status(int32_t span) = 0;
    virtual int32_t PictureCount() = 0;
    virtual int32_t DeletedCount() = 0;
    virtual int32_t ErasedCount() = 0;
    // The current picture and its index, or null and -1.
    virtual const Picture* Current(int32_t& index) = 0;
    // The pictures move to the erased list, then the document starts anew unchanged.
    virtual void NewDocument() = 0;
    // The framework's modified flag (the one behind the save prompt).
    virtual bool Modified() = 0;
    virtual void SetChanged(bool on) = 0;
    // Reads a file in the modes the flag word asks for; the document reports its problems to
    // the message list itself.
    virtual ReadOutcome ReadFile(const std::string& path) = 0;
    // Writes safely (a failed write keeps the old file); false with a message otherwise.
    virtual bool WriteFile(const std::string& path, std::string& error) = 0;

    // The bulk operations of the document dialog; each returns the document's status word.
    virtual uint32_t UndeleteAll(bool fromFirst) = 0;
    virtual uint32_t EraseAllDeleted() = 0;
    virtual uint32_t DeleteAll() = 0;
    virtual uint32_t UneraseLast() = 0;
    virtual uint32_t EraseAll() = 0;
};

}  // namespace zel
