#pragma once
// Windows on the plane that the iteration tests render at every instruction set: a deep zoom,
// points exactly on |z|^2 = 4, the far plane where squares overflow and the smallest limit.

#include <cstdint>

#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

struct PlaneWindow {
    const char* what;
    double xmin, xmax, ymax, ymin;
    int width, height;
    int32_t limit, scale;

    // The Default template's picture with this window, limit and scale.
    Picture AsPicture() const
    {
        Picture picture;
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        picture.xmin = xmin;
        picture.xmax = xmax;
        picture.ymax = ymax;
        picture.ymin = ymin;
        picture.options[OO_ITERAT] = limit;
        picture.options[OO_EXPAND] = scale;
        return picture;
    }
};

inline constexpr PlaneWindow kPlaneWindows[] = {
    {"whole set", -2.2, 1.1, 1.2, -1.2, 97, 61, 128, 1},
    {"seahorse valley", -0.75, -0.73, 0.2, 0.18, 50, 40, 500, 100},
    {"deep zoom", -0.7436438870371587, -0.7436438870370587, 0.1318259042052, 0.1318259042051,
     37, 23, 1000, 5},
    {"|z|^2 = 4 exactly at pixel corners", -2.0, 2.0, 2.0, -2.0, 8, 8, 50, 3},
    {"limit 1", -2.0, 2.0, 2.0, -2.0, 20, 20, 1, 5},
    {"far plane: squares overflow", 1e150, 1e160, 1e155, -1e155, 13, 7, 100, 100},
};

}  // namespace zel
