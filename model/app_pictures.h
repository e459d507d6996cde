#pragma once
// The application's ten pictures and the built-in templates they start from.

#include <array>

#include "model/picture.h"

namespace zel {

enum AppPictureSlot : int {
    AP_ANNOUNCE = 0,        // what the view shows while the document has no current picture
    AP_LAST_USED = 1,       // last used active palette (its window reals are probe scratch)
    AP_DOC_PALETTE = 2,     // last active palette of document; the probe's scratch picture
    AP_SET1 = 3,            // palette sets 1-4 in slots 3-6
    AP_SET2 = 4,
    AP_SET3 = 5,
    AP_SET4 = 6,
    AP_STORED_ANNOUNCE = 9, // the announce picture of choice "This", kept in the settings file
};
constexpr int kAppPictureCount = 10;

using AppPictureTable = std::array<Picture, kAppPictureCount>;

// The application-wide table (owned by the application for the whole run).
AppPictureTable& AppPictures();

// The twelve built-in templates, in this order.
enum class TemplateId : int {
    Default, Raised, Sunken, Dark, Design, DeskTop,  // announce choices 0-5
    Set1, Set2, Set3, Set4,                          // palette sets 1-4
    LastUsed, LastDocPalette,
};
constexpr int kTemplateCount = 12;

// The built-in data; "Desk top" carries no lists here (see DeskTopTemplate).
const PictureTemplate& BuiltInTemplate(TemplateId id);
// The template's name: "Default", "Raised", "Sunken", "Dark", "Design", "Desk top",
// "Set1".."Set4", "Last used", "Last doc".
const char* TemplateName(TemplateId id);

// The "Desk top" lists derived from a background colour (0x00BBGGRR), each ended by weight 0.
struct DeskTopLists {
    std::array<ColourWeight, 9> middle;
    std::array<ColourWeight, 5> top;
    std::array<ColourWeight, 5> bottom;
};
DeskTopLists MakeDeskTopLists(uint32_t background);
// The "Desk top" template with its lists taken from `lists`, which must outlive its use.
PictureTemplate DeskTopTemplate(const DeskTopLists& lists);

// Fills the slots from the built-in templates as the main window does on creation.
void FillAppPictures(AppPictureTable& table);

}  // namespace zel
