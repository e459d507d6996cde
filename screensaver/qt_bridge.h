#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QLockFile>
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

// Where the single-instance lock lies: a folder of the user's own.
QString InstanceLockPath();
// Whether another running instance holds lock; a lock that cannot be taken for any other
// reason lets this instance run.
bool AnotherInstanceRuns(QLockFile& lock);

// The apple picture.
QPixmap ApplePixmap();

}  // namespace kresk
