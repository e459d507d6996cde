#pragma once
// The program's icons, cursors and bitmaps, looked up by their resource numbers.

#include <cstdint>

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace zel {

constexpr int32_t kIconProgram = 128;
constexpr int32_t kIconDocuments = 140;
constexpr int32_t kCursorView = 131;
constexpr int32_t kCursorStrip = 132;
constexpr int32_t kCursorWeight = 133;
constexpr int32_t kCursorDigits = 155;
constexpr int32_t kBitmapToolBar = 128;
constexpr int32_t kBitmapOk = 137;
constexpr int32_t kBitmapCross = 154;
constexpr int32_t kBitmapPlaceholder = 157;
constexpr int32_t kBitmapStart = 158;
constexpr int kToolBarSlices = 8;

// A null pixmap or icon, or the arrow cursor, for a number that is not a resource.
QPixmap ZelBitmap(int32_t number);
QIcon ZelIcon(int32_t number);
QCursor ZelCursor(int32_t number);
// One of the eight equal slices of the tool-bar bitmap, from the left.
QPixmap ToolBarImage(int slice);

}  // namespace zel
