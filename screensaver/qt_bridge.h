#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

namespace kresk {

// A stored colour value 0x00BBGGRR as a QColor; the high byte is set aside.
QColor ToQColor(int32_t value);
// A QColor as a stored colour value 0x00BBGGRR.
int32_t FromQColor(const QColor& colour);

// Points (1/72 inch) and twips (1/1440 inch) in pixels at the given dots per inch.
int PointsToPixels(double points, double dpi);
int TwipsToPixels(int twips, double dpi);
double PixelsToPoints(int pixels, double dpi);

QString ToQString(std::u32string_view text);
QString Utf8(std::string_view text);
std::filesystem::path ToPath(const QString& file);

// The letters' font: bold, monospaced, 15.75 points; Courier New where it is installed,
// otherwise the system's fixed-pitch font.
QFont LetterFont();

// The apple picture.
QPixmap ApplePixmap();

}  // namespace kresk
