#include "platform/tray_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace zel {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon TrayIcon::StepIcon(int step)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1B, 0x75, 0xDC), 2));
    painter.setBrush(QColor(0x78, 0x0A, 0x10));
    const QRectF disc(2, 2, 28, 28);
    painter.drawEllipse(disc);
    painter.setPen(Qt::NoPen);
    painter.setBrush(step == 0 ? QColor(0x40, 0xC0, 0x40) : QColor(0xFA, 0xDC, 0x96));
    // The part already done, clockwise from the top.
    const int done = step <= 0 ? 5 : 5 - step;
    painter.drawPie(disc, 90 * 16, -done * 360 * 16 / 5);
    return QIcon(pixmap);
}

void TrayIcon::ShowStep(int step)
{
    if (!Available()) return;
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (step_ == 0 && reason == QSystemTrayIcon::Trigger) emit RestoreRequested();
                });
    }
    if (step == step_ && icon_->isVisible()) return;
    step_ = step;
    icon_->setIcon(StepIcon(step));
    icon_->setToolTip(Tip());
    icon_->show();
}

void TrayIcon::Remove()
{
    if (icon_) icon_->hide();
    step_ = -1;
}

bool TrayIcon::Shown() const
{
    return icon_ && icon_->isVisible();
}

QString TrayIcon::Tip() const
{
    return step_ == 0 ? QStringLiteral("Zel done") : QStringLiteral("Zel busy");
}

}  // namespace zel
