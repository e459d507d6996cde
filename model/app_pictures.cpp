#include "model/app_pictures.h"

namespace zel {

AppPictureTable& AppPictures()
{
    static AppPictureTable table;
    return table;
}

void FillAppPictures(AppPictureTable& table)
{
    struct SlotTemplate {
        int slot;
        TemplateId id;
    };
    static constexpr SlotTemplate kSlots[] = {
        {AP_ANNOUNCE, TemplateId::Default},
        {AP_LAST_USED, TemplateId::LastUsed},
        {AP_DOC_PALETTE, TemplateId::LastDocPalette},
        {AP_SET1, TemplateId::Set1},
        {AP_SET2, TemplateId::Set2},
        {AP_SET3, TemplateId::Set3},
        {AP_SET4, TemplateId::Set4},
        {AP_STORED_ANNOUNCE, TemplateId::Default},
    };
    for (Picture& picture : table)
        picture.Reset();
    for (const SlotTemplate& s : kSlots)
        table[s.slot].Reset(&BuiltInTemplate(s.id));
}

}  // namespace zel
