#include "view/view_state.h"

#include "document/zel_doc.h"
#include "model/app_pictures.h"
#include "view/frame_link.h"

namespace zel {

Picture* ViewState::ShownPicture() const
{
    if (document != nullptr) {
        if (Picture* current = document->CurrentPicture())
            return current;
    }
    return &AppPictures()[AP_ANNOUNCE];
}

RenderJob& ViewState::Entry(int index)
{
    if (jobTable.size() < size_t(kSpareEntries))
        jobTable.resize(size_t(kSpareEntries));
    return jobTable[size_t(index)];
}

uint32_t ViewState::DocumentStatus() const
{
    return document != nullptr ? document->Status(0) : 0;
}

void ViewState::SetFrame(FrameLink* link)
{
    frame = link;
    activePicture = link != nullptr ? &link->ActivePicture() : &ownActive;
}

}  // namespace zel
