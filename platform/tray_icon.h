#pragma once
// The notification-area icon that shows the progress of a render while the main window is
// minimised. It exists only where the desktop has a notification area.

#include <array>
#include <memory>

#include <QIcon>
#include <QObject>

class QSystemTrayIcon;

namespace zel {

constexpr int kTraySteps = 6; // 0 done, 1 to 5 the fifths still to go

class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    static bool Available();
    // Shows step 5 .. 1 with the tip "Zel busy", or step 0 with "Zel done"; a click is
    // reported only once the render is done.
    void ShowStep(int step);
    void Remove();
    bool Shown() const;
    int Step() const { return step_; }
    QString Tip() const;

    static QIcon StepIcon(int step);

signals:
    void RestoreRequested();

private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    int step_ = -1;
};

}  // namespace zel
