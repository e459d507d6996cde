#pragma once
// A document that records what the frame's file commands ask of it and answers as told.

#include <functional>
#include <string>
#include <vector>

#include "model/global_flags.h"
#include "model/picture.h"
#include "shell/frame_document.h"

namespace zel {

class StubDocument : public FrameDocument {
public:
    uint32_t Status(int32_t) override { return status; }
    int32_t PictureCount() override { return count; }
    int32_t DeletedCount() override { return deleted; }
    int32_t ErasedCount() override { return erased; }
    uint32_t UndeleteAll(bool fromFirst) override { return Bulk(fromFirst ? "undelete first" : "undelete last"); }
    uint32_t EraseAllDeleted() override { return Bulk("erase deleted"); }
    uint32_t DeleteAll() override { return Bulk("delete all"); }
    uint32_t UneraseLast() override { return Bulk("unerase last"); }
    uint32_t EraseAll() override { return Bulk("erase all"); }
    uint32_t Bulk(const char* name)
    {
        bulk.push_back(name);
        status = statusAfterBulk;
        return status;
    }
    int32_t deleted = 0, erased = 0;
    uint32_t statusAfterBulk = 0;
    std::vector<std::string> bulk;
    const Picture* Current(int32_t& index) override
    {
        index = current;
        return current >= 0 ? &picture : nullptr;
    }
    void NewDocument() override
    {
        ++news;
        modified = false;
    }
    bool Modified() override { return modified; }
    void SetChanged(bool on) override { modified = on; }
    ReadOutcome ReadFile(const std::string& path) override
    {
        reads.push_back(path);
        flagsAtRead.push_back(GlobalFlags.load());
        if (onRead) onRead();
        return readOutcome;
    }
    bool WriteFile(const std::string& path, std::string& error) override
    {
        writes.push_back(path);
        flagsAtWrite.push_back(GlobalFlags.load());
        if (!writeOk) {
            error = "Can't create " + path;
        } else {
            modified = false;
            status &= ~DOC_CHANGED;
        }
        return writeOk;
    }

    uint32_t status = 0x80000 | 0x40000;
    int32_t count = 0;
    int32_t current = -1;
    Picture picture;
    bool modified = false;
    ReadOutcome readOutcome = ReadOutcome::Read;
    bool writeOk = true;
    int news = 0;
    std::function<void()> onRead;
    std::vector<std::string> reads, writes;
    std::vector<uint32_t> flagsAtRead, flagsAtWrite;
};

}  // namespace zel
