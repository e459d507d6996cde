#pragma once
// The document as the main frame sees it: the document core behind the frame's file commands.

#include <functional>
#include <string>

#include "shell/frame_document.h"

namespace zel {

class CZelDoc;

class DocHost : public FrameDocument {
public:
    using MessageTarget = std::function<void(const std::string&)>;

    // The document's messages go to `target` (the frame's message list).
    DocHost(CZelDoc& document, MessageTarget target);

    uint32_t Status(int32_t span) override;
    int32_t PictureCount() override;
    int32_t DeletedCount() override;
    int32_t ErasedCount() override;
    const Picture* Current(int32_t& index) override;
    void NewDocument() override;
    bool Modified() override;
    void SetChanged(bool on) override;
    ReadOutcome ReadFile(const std::string& path) override;
    // A failed write is told at once, in `error`, rather than kept for later.
    bool WriteFile(const std::string& path, std::string& error) override;
    uint32_t UndeleteAll(bool fromFirst) override;
    uint32_t EraseAllDeleted() override;
    uint32_t DeleteAll() override;
    uint32_t UneraseLast() override;
    uint32_t EraseAll() override;

private:
    CZelDoc& document_;
    MessageTarget target_;
    std::string* capture_ = nullptr;
};

}  // namespace zel
