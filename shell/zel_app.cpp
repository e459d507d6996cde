#include "shell/zel_app.h"

#include <cmath>

#include <QApplication>
#include <QTranslator>
#include <QScreen>
#include <QTimer>

#include "document/safe_file.h"
#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "engine/internal_errors.h"
#include "engine/render_worker.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "numbers/text_table.h"
#include "platform/app_tick.h"
#include "platform/qt_settings_store.h"
#include "platform/resources.h"
#include "platform/qt_translations.h"
#include "platform/shell_registration.h"
#include "shell/app_state.h"
#include "shell/doc_host.h"
#include "shell/main_frame.h"
#include "shell/view_port.h"
#include "view/zel_view.h"

namespace zel {

CZelApp::CZelApp(SettingsStore& store, QObject* parent)
    : QObject(parent), store_(store), tick_(std::make_unique<AppTick>())
{
}

CZelApp::~CZelApp()
{
    tick_->Stop();
    frame_.reset();
    viewPort_.reset();
    docHost_.reset();
    document_.reset();
}

void CZelApp::ReadSettings()
{
    AppState& app = App();
    app.Reset();
    tick_->Hooks().ClearAll();

    uint32_t flags = Flags();
    const std::string message = ReadStoredSettings(store_, flags, app.announceChoice, app.stored);
    if (!message.empty()) app.messageText.Add(message, true);
    GlobalFlags = flags;

    // A registered program keeps its document type known to the desktop.
    if (Flags() & GF_REGISTERED) RegisterShellFileType(ZelCommandPath());
    KeepToolkitSettings(Flags() & GF_REGISTERED);

    QSize screen = screenSize;
    if (screen.isEmpty() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    app.window = ChooseWindowRect(app.stored.windowPositionRead ? &app.stored.windowPosition : nullptr,
                                  screen.width(), screen.height());
    app.scratch.clear();

    flags = ApplyFlatBarsRule(flags, app.controlsVersion);
    GlobalFlags = flags;

    settingsResult_ = 0;
    if (flags & GF_SETUP_FILE) {
        const std::string stored = app.stored.zelIni.empty() ? DefaultSettingsPath() : app.stored.zelIni;
        const std::optional<std::string> path = ExpandPath(stored);
        if (path) {
            app.settingsPath = *path;
            // What a save killed before its end left beside the settings file.
            RemoveStaleTemporaries(*path);
            settingsResult_ = PrepareSettingsFile(*path, app.scratch);
        } else {
            app.scratch = Text(TX_CANT_CREATE) + stored;
        }
    }
}

void CZelApp::UseSettingsFile()
{
    AppState& app = App();
    if (!(Flags() & GF_SETUP_FILE)) return;
    if (settingsResult_ == 0) {
        if (!app.scratch.empty()) frame_->AddMessage(app.scratch.c_str(), true);
        return;
    }
    SetFlags(settingsResult_);
    // A file made now (or left empty) gets a whole settings document at once.
    if (!(settingsResult_ & GF_READ_SETTINGS)) frame_->WriteSettingsFile();
    if ((Flags() & GF_READ_SETTINGS) && frame_->Document()) {
        frame_->Document()->ReadFile(app.settingsPath);
        ClearFlags(GF_READ_MODES);
        frame_->UpdateUrgent();
    }
    if (Flags() & GF_SETTINGS_READ) {
        AppPictureTable& pictures = AppPictures();
        if (app.announceChoice == kAnnounceThis) pictures[AP_ANNOUNCE].CopyFrom(pictures[AP_STORED_ANNOUNCE]);
        const Picture& set1 = pictures[AP_SET1];
        const double reals[kSpareColours] = {set1.xmax, set1.xmin, set1.ymax, set1.ymin};
        for (int k = 0; k < kSpareColours; ++k) frame_->SpareColours()[k].color = SpareColourFromReal(reals[k]);
        frame_->ShowActivePalette();
    }
}

bool CZelApp::InitInstance(const QStringList& files)
{
    ReadSettings();
    RegisterMethods(Methods());

    frame_ = std::make_unique<CMainFrame>(*tick_, &store_);
    frame_->prompts = framePrompts;
    document_ = std::make_unique<CZelDoc>();
    document_->SetActivePalette(&frame_->ActivePicture());
    docHost_ = std::make_unique<DocHost>(
        *document_, [this](const std::string& text) { frame_->AddMessage(text.c_str(), true); });
    frame_->SetDocument(docHost_.get());

    // The frame owns the view's window; the view's worker starts now and waits for the first idle.
    auto* view = new CZelView;
    view->SetDocument(document_.get());
    view->SetFrame(frame_.get());
    viewPort_ = std::make_unique<ViewPort>(*view);
    frame_->SetView(viewPort_.get());
    frame_->renderStats = [] {
        return CMainFrame::RenderStats{lastMinCount.load(), lastMaxCount.load(), renderTime.load(),
                                       internalErrors.load()};
    };
    if (Flags() & GF_REGISTERED) frame_->Files().SetRecentFiles(App().stored.recentFiles);
    if (!files.isEmpty()) frame_->Files().OpenFile(files.first().toStdString());

    frame_->show();
    UseSettingsFile();
    frame_->RefreshInterface();
    tick_->Start();

    // The first time the event loop is idle, the view learns that start-up is over.
    QTimer::singleShot(0, this, [this] {
        if (firstIdleSent_ || !frame_) return;
        firstIdleSent_ = true;
        frame_->UserMessage(NOTICE_FIRST_IDLE);
    });
    return true;
}

int RunZelWindow(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    QApplication application(argc, argv);
    application.setWindowIcon(ZelIcon(kIconProgram));
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopAppId));
    // Qt's standard dialogs follow the desktop's language; zel's own texts stay as they are.
    QTranslator qtTexts;
    InstallQtTranslations(qtTexts);
    QtSettingsStore store;
    CZelApp app(store);
    // "--" ends the options: what follows is a file name, whatever it looks like.
    QStringList files = application.arguments().mid(1);
    files.removeOne(QStringLiteral("--"));
    if (!app.InitInstance(files)) return 1;
    return application.exec();
}

}  // namespace zel
