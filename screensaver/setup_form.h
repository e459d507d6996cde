#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QColor>
#include <QWidget>

#include "settings.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QPlainTextEdit;

namespace kresk {

// The Setup form: chooses the two colours, the speed and the phrase order and stores them
// in kresk.ini with "OK"; "Отмена" leaves the file as it was.
class SetupForm : public QWidget {
    Q_OBJECT

public:
    // Opens the colour chooser with a starting colour; nothing when the user cancels.
    using ColourChooser = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;
    // Tells the user about a problem.
    using ErrorReporter = std::function<void(const QString& text, QWidget* parent)>;

    explicit SetupForm(const std::filesystem::path& iniFile, QWidget* parent = nullptr);

    void SetColourChooser(ColourChooser chooser);
    void SetErrorReporter(ErrorReporter reporter);

    // Centres the form on the screen and shows it.
    void ShowCentred();

    const SaverSettings& Settings() const { return settings; }

signals:
    // The program should end now.
    void endRequested();

private:
    void ChooseColour(int32_t& setting, QLabel& sample);
    void ShowSpeedName();
    void Save();
    void Paint(QLabel& sample, int32_t colour);
    QRect Twips(int x, int y, int w, int h) const;

    std::filesystem::path iniFile;
    SaverSettings settings;
    QColor chooserColour = Qt::black;
    ColourChooser chooser;
    ErrorReporter reportError;

    QLabel* risunok1 = nullptr;
    QLabel* risunok2 = nullptr;
    QLabel* metka1 = nullptr;
    QSlider* slider1 = nullptr;
    QRadioButton* opciya1 = nullptr;
    QRadioButton* opciya2 = nullptr;
};

}  // namespace kresk
