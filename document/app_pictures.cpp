#include "document/app_pictures.h"

namespace zel {
AppPictureTable& AppPictures()
{
    static AppPictureTable table;
    return table;
}
}  // namespace zel
