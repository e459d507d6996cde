#include "platform/resources.h"

#include <map>

#include <QFile>

// The resources live in a static library: their registration must be pulled in by hand, from
// outside any namespace.
static void InitResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(zel);
        return true;
    }();
    (void)done;
}

namespace zel {

namespace {

struct CursorSpec {
    int32_t number;
    int hotX, hotY;
};

// Hot spots of the cursors, in the pixels of their 32 x 32 pictures.
constexpr CursorSpec kCursors[] = {
    {kCursorView, 15, 15},
    {kCursorStrip, 15, 15},
    {kCursorWeight, 15, 15},
    {kCursorDigits, 15, 4},
};

QString PathOf(const char* kind, int32_t number)
{
    InitResources();
    return QStringLiteral(":/zel/%1%2.png").arg(QLatin1String(kind)).arg(number);
}

}  // namespace

QPixmap ZelBitmap(int32_t number)
{
    const QString path = PathOf("bitmap", number);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

QIcon ZelIcon(int32_t number)
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        const QString path = PathOf("icon", number).replace(QStringLiteral(".png"),
                                                             QStringLiteral("_%1.png").arg(size));
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

QCursor ZelCursor(int32_t number)
{
    // The view asks on every mouse move: each cursor is made once. The cache is never freed,
    // since cursors must not outlive the application object.
    static auto* made = new std::map<int32_t, QCursor>;
    if (const auto it = made->find(number); it != made->end()) return it->second;
    QCursor cursor(Qt::ArrowCursor);
    for (const CursorSpec& entry : kCursors) {
        if (entry.number != number) continue;
        const QPixmap picture(PathOf("cursor", number));
        if (!picture.isNull()) cursor = QCursor(picture, entry.hotX, entry.hotY);
        break;
    }
    made->emplace(number, cursor);
    return cursor;
}

QPixmap ToolBarImage(int slice)
{
    const QPixmap strip = ZelBitmap(kBitmapToolBar);
    if (strip.isNull() || slice < 0 || slice >= kToolBarSlices) return {};
    const int width = strip.width() / kToolBarSlices;
    return strip.copy(slice * width, 0, width, strip.height());
}

}  // namespace zel
