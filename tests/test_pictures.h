#pragma once
// Pictures the tests build again and again: a built-in template's, and a small red-and-blue
// colouring whose every colour can be worked out by hand.

#include <cstdint>

#include "model/app_pictures.h"
#include "model/picture.h"

namespace zel {

constexpr uint32_t kTestRed = 0x0000FF;
constexpr uint32_t kTestBlue = 0xFF0000;
constexpr uint32_t kTestUpper = 0x00FF00;

// The picture of a built-in template.
inline Picture TemplatePicture(TemplateId id)
{
    Picture p;
    p.Reset(&BuiltInTemplate(id));
    return p;
}

// Limit `limit` at scale 1; a middle palette red (2) then blue (2) that repeats every 4 values,
// no offset; the upper colour green above limit - 4. Everything else keeps its default.
inline Picture RedBluePicture(int32_t limit)
{
    Picture p;
    p.options[OO_PALETT] = 2;
    p.options[OO_COLORS] = 4;
    p.options[OO_ITERAT] = limit;
    p.options[OO_EXPAND] = 1;
    p.options[OO_UPPER] = limit - 4;
    p.options[OO_TOPPAL] = 2;
    p.options[OO_BOTPAL] = 2;
    p.middle[0] = {kTestRed, 2};
    p.middle[1] = {kTestBlue, 2};
    p.upperColor = {kTestUpper, 1};
    return p;
}

}  // namespace zel
