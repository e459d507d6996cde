#include "forma1.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTime>

#include "qt_bridge.h"

namespace kresk {

namespace {

constexpr int kWatchPeriodMs = 200;
constexpr double kLetterWidth = 12.75;   // points
constexpr double kLetterHeight = 18.0;   // points

}  // namespace

Forma1::Forma1(const std::filesystem::path& iniFile, bool animate, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint),
      random(static_cast<uint64_t>(QTime::currentTime().msecsSinceStartOfDay())),
      snake(phrases, random)
{
    setObjectName(QStringLiteral("Форма1"));
    setWindowTitle(QStringLiteral("Kresk"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }

    elapsed.start();
    clock = [this] { return elapsed.elapsed() / 1000; };

    chasy1.setObjectName(QStringLiteral("Часы1"));
    chasy1.setInterval(AnimationPeriodMs(0));
    chasy2.setObjectName(QStringLiteral("Часы2"));
    chasy2.setInterval(kWatchPeriodMs);
    connect(&chasy1, &QTimer::timeout, this, &Forma1::AnimationTick);
    connect(&chasy2, &QTimer::timeout, this, &Forma1::WatchTick);

    metka1 = std::make_unique<QLabel>(QStringLiteral("O"), this);
    metka1->setObjectName(QStringLiteral("Метка1"));
    metka1->setFont(LetterFont());
    metka1->setAlignment(Qt::AlignCenter);
    metka1->setAttribute(Qt::WA_TransparentForMouseEvents);
    metka1->setGeometry(Px(kTemplateX), Px(kTemplateY), Px(kLetterWidth), Px(kLetterHeight));

    telefon = std::make_unique<QLabel>(this);
    telefon->setObjectName(QStringLiteral("Телефон"));
    telefon->setPixmap(ApplePixmap());
    telefon->setScaledContents(true);
    telefon->setAttribute(Qt::WA_TransparentForMouseEvents);
    telefon->resize(Px(kAppleSize), Px(kAppleSize));

    settings = LoadIniFile(iniFile);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(settings.BackColor));
    setPalette(colours);
    QPalette letterColours = metka1->palette();
    letterColours.setColor(QPalette::WindowText, ToQColor(settings.TextColor));
    metka1->setPalette(letterColours);
    chasy1.setInterval(AnimationPeriodMs(settings.Speed));

    UpdateArea();
    snake.Start(settings.Scattered, clock());
    ShowState();

    chasy2.start();
    if (animate) {
        chasy1.start();
    }
}

Forma1::~Forma1() = default;

void Forma1::ShowOnScreen(bool hideCursor)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
    if (hideCursor) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        cursorHidden = true;
    }
    show();
    raise();
    activateWindow();
    setFocus();
}

void Forma1::ShowInWindow(QWindow* host)
{
    endsOnInput = false;
    // The host's size, or the screen's when the window system does not tell it.
    QSize size = host->geometry().size();
    if (size.width() < 2 || size.height() < 2) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            size = screen->geometry().size();
        }
    }
    // The native window must be a child of the host before it is first shown.
    setAttribute(Qt::WA_NativeWindow);
    winId();
    windowHandle()->setParent(host);
    setGeometry(QRect(QPoint(0, 0), size));
    show();
}

void Forma1::SetClock(std::function<int64_t()> newClock)
{
    clock = std::move(newClock);
}

double Forma1::Dpi() const
{
    const QScreen* s = screen();
    return s != nullptr ? s->logicalDotsPerInch() : 96.0;
}

int Forma1::Px(double points) const
{
    return PointsToPixels(points, Dpi());
}

void Forma1::UpdateArea()
{
    snake.SetArea(PixelsToPoints(width(), Dpi()), PixelsToPoints(height(), Dpi()));
}

void Forma1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateArea();
}

void Forma1::ShowState()
{
    const auto& model = snake.Letters();
    setUpdatesEnabled(false);
    letters.resize(std::min(letters.size(), model.size()));
    while (letters.size() < model.size()) {
        auto label = std::make_unique<QLabel>(metka1->text(), this);
        label->setObjectName(metka1->objectName());
        label->setFont(metka1->font());
        label->setPalette(metka1->palette());
        label->setAlignment(metka1->alignment());
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(metka1->geometry());
        label->hide();
        letters.push_back(std::move(label));
    }
    for (size_t i = 0; i < model.size(); ++i) {
        QLabel& label = *letters[i];
        const QString text = model[i].ch == U' ' ? QString() : ToQString(std::u32string(1, model[i].ch));
        if (label.text() != text) {
            label.setText(text);
        }
        label.move(Px(model[i].x), Px(model[i].y));
        label.setVisible(model[i].visible);
    }
    telefon->move(Px(snake.AppleX), Px(snake.AppleY));
    setUpdatesEnabled(true);
}

void Forma1::AnimationTick()
{
    if (exitRequested) {
        chasy1.stop();
        if (cursorHidden) {
            QGuiApplication::restoreOverrideCursor();
            cursorHidden = false;
        }
        emit endRequested();
        return;
    }
    snake.Step(clock());
    ShowState();
}

void Forma1::WatchTick()
{
    if (watch.OnTick()) {
        emit endRequested();
        return;
    }
    if (!watch.Enabled()) {
        chasy2.stop();
    }
}

void Forma1::keyPressEvent(QKeyEvent* event)
{
    if (endsOnInput) {
        exitRequested = true;
    }
    event->accept();
}

void Forma1::mouseMoveEvent(QMouseEvent* event)
{
    if (!endsOnInput) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    watch.OnMouseMove();
    if (!chasy2.isActive()) {
        chasy2.start();
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace kresk
