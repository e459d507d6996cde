#include "shell/doc_host.h"

#include "document/zel_doc.h"

namespace zel {

DocHost::DocHost(CZelDoc& document, MessageTarget target)
    : document_(document), target_(std::move(target))
{
    document_.SetMessageSink([this](const std::string& text) {
        if (capture_) {
            if (!capture_->empty()) *capture_ += '\n';
            *capture_ += text;
        } else if (target_) {
            target_(text);
        }
    });
}

uint32_t DocHost::Status(int32_t span)
{
    return document_.Status(span);
}

int32_t DocHost::PictureCount()
{
    return document_.PictureCount();
}

const Picture* DocHost::Current(int32_t& index)
{
    return document_.CurrentPicture(&index);
}

void DocHost::NewDocument()
{
    document_.EraseAll();
    document_.OnNewDocument();
}

bool DocHost::Modified()
{
    return document_.IsModified();
}

void DocHost::SetChanged(bool on)
{
    document_.SetChanged(on);
}

ReadOutcome DocHost::ReadFile(const std::string& path)
{
    const uint32_t result = document_.Open(path);
    if (result & DOCIO_TRUNCATED) return ReadOutcome::Damaged;
    if (result & DOCIO_FAILED) return ReadOutcome::NotRead;
    return ReadOutcome::Read;
}

bool DocHost::WriteFile(const std::string& path, std::string& error)
{
    error.clear();
    capture_ = &error;
    const uint32_t result = document_.Save(path);
    capture_ = nullptr;
    return (result & DOCIO_FAILED) == 0;
}

int32_t DocHost::DeletedCount()
{
    return document_.DeletedCount();
}

int32_t DocHost::ErasedCount()
{
    return document_.ErasedCount();
}

uint32_t DocHost::UndeleteAll(bool fromFirst)
{
    return document_.UndeleteAll(fromFirst ? 1 : 0);
}

uint32_t DocHost::EraseAllDeleted()
{
    return document_.EraseAllDeleted();
}

uint32_t DocHost::DeleteAll()
{
    return document_.DeleteAll();
}

uint32_t DocHost::UneraseLast()
{
    return document_.UneraseLast();
}

uint32_t DocHost::EraseAll()
{
    return document_.EraseAll();
}

}  // namespace zel
