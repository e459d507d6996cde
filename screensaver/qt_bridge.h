#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QLockFile>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTranslator>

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
// then Liberation Mono, otherwise the system's fixed-pitch font.
QFont LetterFont();
// The family LetterFont takes from the installed ones, or empty for the system's fixed font.
QString LetterFontFamily(const QStringList& installed);

// Makes Qt's own dialogs (the colour chooser, message box buttons) speak Russian, as the rest
// of the saver does, whatever the system's language. False when Qt's Russian texts are not
// installed: the dialogs then stay in English.
bool InstallRussianQtTexts(QCoreApplication& app, QTranslator& translator);

// Where the single-instance lock lies: a folder of the user's own.
QString InstanceLockPath();
// Whether another running instance holds lock; a lock that cannot be taken for any other
// reason lets this instance run.
bool AnotherInstanceRuns(QLockFile& lock);
// What a second instance writes to its error output before it ends.
inline constexpr char kAnotherInstanceText[] = "kresk: another kresk is running; this one ends\n";

// The apple picture.
QPixmap ApplePixmap();

}  // namespace kresk
