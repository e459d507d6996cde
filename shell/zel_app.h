#pragma once
// The application object: reads the stored settings, prepares the settings file, makes the main
// window, opens a file named on the command line, and runs the 125 ms tick.

#include <memory>

#include <QObject>
#include <QSize>
#include <QStringList>

#include "shell/main_frame.h"

namespace zel {

class AppTick;
class CMainFrame;
class CZelDoc;
class DocHost;
class ViewPort;
class FrameView;
class SettingsStore;

class CZelApp : public QObject {
    Q_OBJECT
public:
    explicit CZelApp(SettingsStore& store, QObject* parent = nullptr);
    ~CZelApp() override;

    // Start-up up to the shown main window; `files` are the command line's arguments.
    // Returns false when the main window cannot be made.
    bool InitInstance(const QStringList& files);

    // The stored settings turned into the application's state (before any window exists).
    void ReadSettings();
    // The settings file's part after the main window is shown.
    void UseSettingsFile();

    CMainFrame* Frame() const { return frame_.get(); }
    CZelDoc* Document() const { return document_.get(); }
    AppTick& Tick() const { return *tick_; }

    // The screen the main window is placed on; empty means the primary screen.
    QSize screenSize;
    // Handed to the frame as soon as it exists, before a file named on the command line is read.
    CMainFrame::Prompts framePrompts;

private:
    SettingsStore& store_;
    std::unique_ptr<AppTick> tick_;
    // The document outlives the frame and the view that show it.
    std::unique_ptr<CZelDoc> document_;
    std::unique_ptr<DocHost> docHost_;
    std::unique_ptr<ViewPort> viewPort_;
    std::unique_ptr<CMainFrame> frame_;
    uint32_t settingsResult_ = 0;
    bool firstIdleSent_ = false;
};

// The window program: a QApplication, the user's settings store and the application object.
int RunZelWindow(int argc, char** argv);

}  // namespace zel
