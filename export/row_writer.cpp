#include "export/row_writer.h"

namespace zel {

ImageFormat ImageFormatForName(const std::string& path)
{
    constexpr char kPng[] = ".png";
    constexpr std::size_t n = sizeof(kPng) - 1;
    if (path.size() < n)
        return ImageFormat::Bitmap;
    for (std::size_t i = 0; i < n; ++i) {
        char ch = path[path.size() - n + i];
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
        if (ch != kPng[i])
            return ImageFormat::Bitmap;
    }
    return ImageFormat::Png;
}

}  // namespace zel
