#include "document/picture.h"

namespace zel {
// Filled in by the picture-record work.
void Picture::Reset(const PictureTemplate*) {}
}  // namespace zel
