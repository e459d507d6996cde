#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "mouse_watch.h"
#include "phrase_list.h"
#include "random_source.h"
#include "settings.h"
#include "snake.h"

namespace kresk {

// The animation window "Форма1": a borderless full-screen window on which a snake of letters
// drifts, then seeks the apple, and takes the next phrase at each catch. A key press or
// continued mouse movement asks the program to end.
class Forma1 : public QWidget {
    Q_OBJECT

public:
    // Reads the settings from iniFile. With animate false (the Setup form is shown) the window
    // stays hidden and its animation timer stopped.
    Forma1(const std::filesystem::path& iniFile, bool animate, QWidget* parent = nullptr);
    ~Forma1() override;

    // Fills the screen and shows the window; hideCursor hides the mouse cursor over it.
    void ShowOnScreen(bool hideCursor);
    // Shows the window inside a window of another program (an XScreenSaver hack's window),
    // filling it. The other program ends the saver: input here does not.
    void ShowInWindow(QWindow* host);

    // Whole seconds of a clock that only counts up; tests hand in their own.
    void SetClock(std::function<int64_t()> clock);

    const Snake& Model() const { return snake; }
    Snake& Model() { return snake; }
    const SaverSettings& Settings() const { return settings; }
    QTimer& AnimationTimer() { return chasy1; }
    QTimer& WatchTimer() { return chasy2; }
    bool ExitRequested() const { return exitRequested; }
    const QLabel& Telefon() const { return *telefon; }
    // The label of letter i (from 1), as shown.
    const QLabel& Letter(int i) const { return *letters.at(static_cast<size_t>(i - 1)); }
    int LetterCount() const { return static_cast<int>(letters.size()); }

    // Shows the snake's state in the letter labels and the apple.
    void ShowState();

signals:
    // The program should end now.
    void endRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AnimationTick();
    void WatchTick();
    int Px(double points) const;
    double Dpi() const;
    void UpdateArea();

    SaverSettings settings;
    IntFile phrases;
    SeededRandom random;
    Snake snake;
    MouseWatch watch;
    QElapsedTimer elapsed;
    std::function<int64_t()> clock;
    bool exitRequested = false;
    bool cursorHidden = false;
    bool endsOnInput = true;

    QTimer chasy1;
    QTimer chasy2;
    std::unique_ptr<QLabel> metka1;
    std::unique_ptr<QLabel> telefon;
    std::vector<std::unique_ptr<QLabel>> letters;
};

}  // namespace kresk
