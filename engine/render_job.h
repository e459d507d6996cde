#pragma once
// The job table: what the view asks the render worker to draw. Each entry names a picture and
// a pixel rectangle; bit fields of jobFlags say which entries act as frame, area, colour
// picture and window picture of a job.

#include <cstdint>

#include "model/pixel_rect.h"

namespace zel {

struct Picture;

// Bits of RenderJob::jobFlags.
constexpr uint32_t JOB_FRAME_MASK = 0xF;         // entry whose rectangle is the frame
constexpr uint32_t JOB_AREA_SHIFT = 4;           // entry whose rectangle is the area to draw
constexpr uint32_t JOB_COLOUR_SHIFT = 8;         // entry whose picture gives colours and filters
constexpr uint32_t JOB_WINDOW_SHIFT = 12;        // entry whose picture gives the plane window
constexpr uint32_t JOB_DELETED_MARK = 0x100000;  // gallery: thumbnail marked deleted
constexpr uint32_t JOB_END = 0x40000;            // ends the table; not drawn itself
constexpr uint32_t JOB_BACKGROUND = 0x8000000;   // first entry: paint the background first
constexpr uint32_t JOB_LAYOUT = 0x20000000;      // set by the view's layouts
constexpr uint32_t JOB_THUMBNAIL = 0x40000000;   // gallery thumbnail; low 16 bits its number

// Index fields of jobFlags are four bits, so a job can refer to the first 16 entries.
constexpr int kJobIndexLimit = 16;

constexpr uint32_t JobFlags(int frame, int area, int colour, int window)
{
    return uint32_t(frame) | uint32_t(area) << JOB_AREA_SHIFT |
           uint32_t(colour) << JOB_COLOUR_SHIFT | uint32_t(window) << JOB_WINDOW_SHIFT;
}

struct RenderJob {
    uint32_t jobFlags = 0;
    Picture* picture = nullptr;
    PixelRect rect;
};

}  // namespace zel
