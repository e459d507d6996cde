#include "qt_bridge.h"

#include <cmath>

#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QStandardPaths>

// Resources of a static library must be registered by hand, outside any namespace.
static void InitKreskResources()
{
    Q_INIT_RESOURCE(kresk);
}

namespace kresk {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kLetterPointSize = 15.75;

}  // namespace

QColor ToQColor(int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

int32_t FromQColor(const QColor& colour)
{
    return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) |
                                (static_cast<uint32_t>(colour.green()) << 8) |
                                (static_cast<uint32_t>(colour.blue()) << 16));
}

int PointsToPixels(double points, double dpi)
{
    return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

int TwipsToPixels(int twips, double dpi)
{
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double PixelsToPoints(int pixels, double dpi)
{
    return pixels * kPointsPerInch / dpi;
}

QString ToQString(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::filesystem::path ToPath(const QString& file)
{
    return std::filesystem::path(file.toStdU16String());
}

QString LetterFontFamily(const QStringList& installed)
{
    // Liberation Mono has Courier New's widths and shapes; other fixed fonts may draw a bold
    // "O" that reads as a zero.
    for (const char* family : {"Courier New", "Liberation Mono"}) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
            return QLatin1String(family);
        }
    }
    return {};
}

QFont LetterFont()
{
    QString family = LetterFontFamily(QFontDatabase::families());
    if (family.isEmpty()) {
        family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPointSizeF(kLetterPointSize);
    return font;
}

bool InstallRussianQtTexts(QCoreApplication& app, QTranslator& translator)
{
    if (!translator.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    return app.installTranslator(&translator);
}

QString InstanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    return QDir(folder).filePath(QStringLiteral("kresk.lock"));
}

bool AnotherInstanceRuns(QLockFile& lock)
{
    return !lock.tryLock(0) && lock.error() == QLockFile::LockFailedError;
}

QPixmap ApplePixmap()
{
    static const bool registered = [] {
        InitKreskResources();
        return true;
    }();
    (void)registered;
    return QPixmap(QStringLiteral(":/kresk/apple.png"));
}

}  // namespace kresk
