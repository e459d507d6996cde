#pragma once
// The main window: menu, tool bar, read-out bar and status bar around the picture view. It
// routes every command, keeps their enabled and checked states, collects problem messages
// behind the "Urgent" command, shows help in the status bar and writes the settings file when
// it closes. It owns the active-palette picture and the four spare colours.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>
#include <QStringList>

#include "model/picture.h"
#include "platform/command_table.h"
#include "shell/commands.h"
#include "shell/document_controller.h"
#include "shell/status_help.h"
#include "view/frame_link.h"

class QLabel;
class QMenu;
class QToolBar;
class QPushButton;
class QToolButton;
class QUrl;

namespace zel {

class AppTick;
class CPaletteBar;
class FrameDocument;
class ParamsModel;
class FrameView;
class SettingsStore;
class TrayIcon;
struct OptionsState;

// Bits of the frame's state word (FRAME_BUSY comes with the view's link).
constexpr uint32_t FRAME_TRY_STOP = 0x2;
constexpr uint32_t FRAME_URGENT = 0x4;
constexpr uint32_t FRAME_CREATED = 0x10;
constexpr uint32_t FRAME_CHPAL_GRAYED = 0x20;
constexpr uint32_t FRAME_TOOLBAR_ON = 0x20000;
constexpr uint32_t FRAME_PALBAR_ON = 0x80000;
constexpr uint32_t FRAME_DONE = 0x20000000;

constexpr int kSpareColours = 4;
constexpr int kDoneUpdates = 3;
// The status panes are brought up to date every this many ticks.
constexpr int kStatusUpdateTicks = 4;

class CMainFrame : public QMainWindow, public FrameLink {
    Q_OBJECT
public:
    // The questions and notices the frame puts to the user; tests replace them.
    // What a file dialog asks: its title, whether it saves, and where it starts (a folder, or
    // the suggested file for Save As).
    struct FileRequest {
        bool save = false;
        QString title;
        QString start;
    };
    struct Prompts {
        // A file name for Open, Load palette or Save As; empty for Cancel.
        std::function<QString(const FileRequest& request)> chooseFile;
        // The save prompt: 1 save, 0 discard, -1 cancel.
        std::function<int(const QString& documentName)> askSave;
        std::function<void(const QString& title, const QString& text, bool warning)> showReport;
        std::function<void(const QString& text)> showError;
    };

    CMainFrame(AppTick& tick, SettingsStore* store, QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetView(FrameView* view);
    void SetDocument(FrameDocument* document);
    FrameView* View() const { return view_; }
    FrameDocument* Document() const { return document_; }

    // FrameLink
    void AddMessage(const std::string& text) override { AddMessage(text.c_str(), true); }
    void SetBarText(const std::string& text) override;
    void ShowStatusText(const std::string& text) override;
    void RefreshInterface() override;
    Picture& ActivePicture() override { return activePicture_; }
    void ShowActivePalette() override;
    // The view's Shift key, for the palette strip's hints.
    void ShiftKey(bool down) override;
    CPaletteBar& PaletteBar() { return *palette_; }
    // The view's locator for the palette dialog's "<-Get" (-1 without a view or locator).
    int32_t LocatorPercent(bool clear);

    // Adds a line to the message list (null empties it) and brings "Urgent" up to date.
    void AddMessage(const char* text, bool newLine);
    void UpdateUrgent();
    void ShowHelp(int32_t index);
    // The application message: passed on to the view unless its code is 15.
    void UserMessage(int64_t code);
    void ShowProgress(int fifths, bool busy) override;
    bool TrayWanted() const override { return trayWanted.load(); }
    std::string BitmapFileName() const override;
    void KeepBitmapFileName(const std::string& name) override;
    void SaveSettings() override;
    TickHooks* Ticks() override;
    const TrayIcon& Tray() const { return *tray_; }

    bool ExecuteCommand(uint32_t id) { return commands_->Execute(id); }
    CommandState StateOf(uint32_t id) const { return commands_->State(id); }
    CommandTable& Commands() { return *commands_; }

    // The bars are shown and hidden only through their commands, which keep the frame flags.
    QMenu* createPopupMenu() override { return nullptr; }

    // The document's file commands (New, Open, Save, the recent files).
    DocumentController& Files() { return files_; }
    // Files dropped on the window: appended to the collection once the settings file was read.
    void OpenDroppedFiles(const QList<QUrl>& urls);

    // Writes the settings file when it is in use; false when that failed.
    bool WriteSettingsFile();
    // Fills the application pictures and the active palette as on creation.
    void FillPictures();
    // AppPictures slot 0 for the announce choice.
    void RebuildAnnounce();

    std::array<PaletteEntry, kSpareColours>& SpareColours() { return spareColours_; }
    QString PaneText(int pane) const;
    QString BarText() const;
    bool StatusBarShown() const;
    void UpdateStatusPanes();

    // Statistics of the last render for the Info report; supplied by whoever owns the worker.
    struct RenderStats {
        int32_t lastMinCount = 0;
        int32_t lastMaxCount = 0;
        int32_t renderTime = 0;
        uint32_t internalErrors = 0;
    };
    std::function<RenderStats()> renderStats;

    // Set when the window was minimised, cleared by any other window-state change; the render
    // worker shows its progress in the tray while it is set.
    std::atomic<bool> trayWanted{false};
    Prompts prompts;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateBars();
    void BindCommands();
    void BindPaletteCommands();
    void BindRecentFiles();
    void UpdateTry(CommandState& state);
    void UpdateSelect(CommandState& state);
    void OnFastEdit();
    void ShowReport(const QString& title, const QString& text, bool warning);
    void ShowInfoReport();
    void ShowCurObjectReport();
    // The about box; in help mode only one at a time.
    void ShowAbout(bool helpMode);
    void OnDocumentDialog();
    void OnOptions();
    // "&Params": the parameter dialog; "EX" makes its window a new picture of the collection.
    void OnParams();
    // "&Palette": the palette dialog over the active palette.
    void OnPaletteDialog();
    bool AnnounceVisible();
    // AppPictures slot 0 for an announce choice; a preview of "This" shows "Default".
    void BuildAnnounce(int32_t choice, bool preview);
public:
    // The options dialog's live preview: only while the announce picture is shown.
    void PreviewAnnounce(int32_t choice);
    // What follows every closing of the options dialog.
    void AfterOptions(bool registered, const OptionsState& state);
    // Carries out a result of the document dialog on the document and the view.
    void ApplyDocumentResult(int result);
    // After "EX" of the parameter dialog: out of the gallery, the window into the active
    // palette, and a new picture with it.
    void ApplyParams(const ParamsModel& model);
private:
    // The window's side of the file commands.
    class FileHost;

    void ShowError(const std::string& text);
    void OnTick();
    void OnTry();
    void OnToggleToolBar();
    void OnTogglePaletteBar();
    void ShowBarGroups(uint32_t bits);
    void RouteToView(int32_t code);
    void RebuildRecentMenu();
    uint32_t StatusWord() const;
    bool DocumentChanged() const;
    int32_t PictureCount() const;
    uint32_t FrameBits() const { return frameFlags.load(); }
    void SetFrameBits(uint32_t bits, bool on);

    AppTick& tick_;
    SettingsStore* store_;
    FrameView* view_ = nullptr;
    FrameDocument* document_ = nullptr;
    CommandTable* commands_;
    QWidget* placeholder_ = nullptr;

    Picture activePicture_;
    std::array<PaletteEntry, kSpareColours> spareColours_{};
    StatusHelp help_;
    int32_t doneUpdates_ = 0;
    int32_t tickCount_ = 0;

    QToolBar* toolBar_ = nullptr;
    QToolBar* paletteBar_ = nullptr;
    CPaletteBar* palette_ = nullptr;
    QPushButton* tryButton_ = nullptr;
    QLabel* panes_[3] = {};
    QAction* urgentAction_ = nullptr;
    std::array<QAction*, 4> recentActions_{};

    std::unique_ptr<FileHost> fileHost_;
    DocumentController files_;
    std::unique_ptr<TrayIcon> tray_;
};

}  // namespace zel
