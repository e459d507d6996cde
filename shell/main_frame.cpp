#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "document/document_dlg.h"
#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "numbers/format.h"
#include "numbers/info_report.h"
#include "numbers/text_table.h"
#include "palette/palette_bar.h"
#include "palette/palette_dlg.h"
#include "palette/palette_strip.h"
#include "platform/app_tick.h"
#include "platform/dialog_base.h"
#include "platform/menu_keys.h"
#include "platform/paint_surface.h"
#include "platform/report_box.h"
#include "platform/resources.h"
#include "platform/qt_settings_store.h"
#include "platform/settings_store.h"
#include "platform/shell_registration.h"
#include "platform/tray_icon.h"
#include "shell/about_dlg.h"
#include "shell/app_state.h"
#include "shell/frame_document.h"
#include "shell/frame_view.h"
#include "shell/options_dlg.h"
#include "shell/params_dlg.h"
#include "view/view_text.h"

namespace zel {

namespace {

constexpr char kFileFilter[] = "Zel Files (*.zel)";
constexpr int32_t kUserMessageIgnored = 15;
constexpr int kTabStop = 8;

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// The reports align their columns with tabs; a label shows them at fixed stops.
QString ReportText(const std::string& text)
{
    QString out;
    int column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (c == '\n') {
            out += '\n';
            column = 0;
        } else if (c == '\t') {
            do {
                out += ' ';
            } while (++column % kTabStop != 0);
        } else {
            out += QChar::fromLatin1(c);
            ++column;
        }
    }
    return out;
}

// Register and Unregister reach the rest of the program through the frame.
class FrameOptionsHost : public OptionsHost {
public:
    FrameOptionsHost(CMainFrame& frame, SettingsStore& store) : frame_(frame), store_(store) {}

    void RegisterShell() override
    {
        RegisterShellFileType(ZelCommandPath());
        KeepToolkitSettings(true);
        store_.SetRecentFiles(frame_.Files().RecentFiles());
    }
    void UnregisterShell() override
    {
        UnregisterShellFileType();
        KeepToolkitSettings(false);
        frame_.Files().SetRecentFiles({});
    }
    void RunFastEdit() override { frame_.ExecuteCommand(ID_FAST_EDIT); }
    bool WriteSettingsFile() override { return frame_.WriteSettingsFile(); }
    PixelRect WindowRectNow() override
    {
        return {frame_.x(), frame_.y(), frame_.x() + frame_.width(), frame_.y() + frame_.height()};
    }
    std::string BitmapPath() override
    {
        const std::string& stored = App().stored.bitmapFile;
        return stored.empty() ? QDir::current().filePath(QStringLiteral("Zel.Bmp")).toStdString() : stored;
    }
    void AddMessage(const std::string& text, bool newLine) override { frame_.AddMessage(text.c_str(), newLine); }

private:
    CMainFrame& frame_;
    SettingsStore& store_;
};

QIcon ToolIcon(uint32_t id)
{
    // The tool-bar bitmap holds the images of these commands from left to right.
    static const uint32_t kSlices[kToolBarSlices] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_CREATE_BITMAP,
                                                     ID_BACK,     ID_FORWARD,   ID_SELECT,    ID_REFRESH};
    for (int k = 0; k < kToolBarSlices; ++k)
        if (kSlices[k] == id) return QIcon(ToolBarImage(k));
    return {};
}

}  // namespace

// The file commands ask the user through the frame's prompts (or Qt's own dialogs) and
// bring the window up to date.
class CMainFrame::FileHost : public DocumentHost {
public:
    explicit FileHost(CMainFrame& frame) : frame_(frame) {}

    std::string ChooseFile(const FileRequest& request) override
    {
        const FileRequest& r = request;
        const QString title = QString::fromStdString(r.title), start = QString::fromStdString(r.start);
        if (frame_.prompts.chooseFile)
            return frame_.prompts.chooseFile({r.save, title, start}).toStdString();
        if (r.save)
            return QFileDialog::getSaveFileName(&frame_, title, start, Latin(kFileFilter)).toStdString();
        return QFileDialog::getOpenFileName(&frame_, title, start, Latin(kFileFilter) + Latin(";;All Files (*)"))
            .toStdString();
    }
    int AskSave(const std::string& documentName) override
    {
        const QString name = QString::fromStdString(documentName);
        if (frame_.prompts.askSave)
            return frame_.prompts.askSave(name);
        const auto button = QMessageBox::question(
            &frame_, Latin(kFrameTitle), Latin("Save changes to ") + name + Latin("?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        return button == QMessageBox::Yes ? 1 : button == QMessageBox::No ? 0 : -1;
    }
    void ShowError(const std::string& text) override { frame_.ShowError(text); }
    std::string AbsolutePath(const std::string& path) override
    {
        return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    }
    bool Exists(const std::string& path) override { return QFileInfo::exists(QString::fromStdString(path)); }
    bool IsFolder(const std::string& path) override { return QFileInfo(QString::fromStdString(path)).isDir(); }
    std::string CurrentFolder() override { return QDir::currentPath().toStdString(); }
    void TitleChanged() override { frame_.setWindowTitle(QString::fromStdString(frame_.files_.Title())); }
    void RecentFilesChanged() override { frame_.RebuildRecentMenu(); }
    void DropSelection() override
    {
        if (frame_.view_) frame_.view_->DropSelection();
    }
    void ShowDocument(bool afterRead) override
    {
        // A read may have brought another active palette.
        if (afterRead) frame_.palette_->ShowActivePalette();
        if (FrameView* view = frame_.view_) view->ViewCommand(view->ViewFlags() & VF_GALLERY ? VC_GALLERY : VC_REDRAW);
        frame_.RefreshInterface();
    }
    void RefreshInterface() override { frame_.RefreshInterface(); }
    void UpdateUrgent() override { frame_.UpdateUrgent(); }

private:
    CMainFrame& frame_;
};

CMainFrame::CMainFrame(AppTick& tick, SettingsStore* store, QWidget* parent)
    : QMainWindow(parent), tick_(tick), store_(store), commands_(new CommandTable(this)),
      fileHost_(std::make_unique<FileHost>(*this)), files_(*fileHost_, store),
      tray_(std::make_unique<TrayIcon>())
{
    const PixelRect& rect = App().window.rect;
    if (rect.right > rect.left && rect.bottom > rect.top) {
        move(rect.left, rect.top);
        resize(rect.right - rect.left, rect.bottom - rect.top);
    }
    SetFrameBits(FRAME_CREATED, true);
    setAcceptDrops(true);

    commands_->BuildMenuBar(menuBar(), kMainMenu, kMainMenuSize);
    new MenuBarKeys(menuBar());
    commands_->AddAccelerators(kAccelerators, kAcceleratorCount);
    CreateBars();
    BindCommands();

    placeholder_ = new QWidget(this);
    placeholder_->setAutoFillBackground(true);
    placeholder_->setPalette(QPalette(QColor(0x78, 0x00, 0x10)));
    setCentralWidget(placeholder_);

    FillPictures();
    palette_->ConnectPalette(std::span<PaletteEntry, 3>(spareColours_.data(), 3));
    UpdateUrgent();
    SetFrameBits(FRAME_TOOLBAR_ON | FRAME_PALBAR_ON, true);
    tick_.Hooks().Set(TICK_STATUS_HELP, [this](uint32_t) { OnTick(); });
    // Every dialog shows the help of the control under the mouse here.
    SetHelpSink([this](int32_t index) { ShowHelp(index); });

    connect(tray_.get(), &TrayIcon::RestoreRequested, this, [this] {
        showNormal();
        activateWindow();
    });

    fileHost_->TitleChanged();
    RebuildRecentMenu();
    commands_->UpdateAll();
    UpdateStatusPanes();
}

CMainFrame::~CMainFrame()
{
    tick_.Hooks().Clear(TICK_STATUS_HELP);
    SetHelpSink({});
    // The view's worker uses this frame until the view is gone, so the view goes first.
    if (view_) {
        QWidget* widget = view_->Widget();
        view_ = nullptr;
        delete widget;
    }
}

void CMainFrame::CreateBars()
{
    const bool flat = Flags() & GF_FLAT_BARS;

    // Flat bars are two bars of their own; otherwise the palette bar carries the tool buttons.
    if (flat) {
        toolBar_ = addToolBar(Latin("Toolbar"));
        toolBar_->setObjectName("toolBar");
        toolBar_->setIconSize(QSize(16, 15));
        toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(toolBar_, &QToolBar::customContextMenuRequested, this,
                [this] { commands_->Execute(ID_DOCUMENT); });
    }
    paletteBar_ = new QToolBar(Latin("Palette bar"), this);
    paletteBar_->setObjectName("paletteBar");
    paletteBar_->setMovable(flat);
    palette_ = new CPaletteBar(activePicture_, &tick_, paletteBar_);
    for (std::size_t i = 0; i < kToolBarSize; ++i) {
        const ToolButton& button = kToolBar[i];
        if (button.id == 0) {
            if (toolBar_) toolBar_->addSeparator();
            continue;
        }
        QAction* action = commands_->MakeAction(button.id, Latin(MenuText(button.id)));
        action->setIcon(ToolIcon(button.id));
        action->setIconVisibleInMenu(false);
        action->setToolTip(Latin(button.tip));
        if (!toolBar_) {
            palette_->SetToolAction(int32_t(button.id), action);
            continue;
        }
        auto* tool = new QToolButton(toolBar_);
        tool->setDefaultAction(action);
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        tool->setAutoRaise(true);
        tool->setProperty("helpIndex", button.helpIndex);
        tool->installEventFilter(this);
        toolBar_->addWidget(tool);
    }
    if (toolBar_) addToolBarBreak();
    addToolBar(paletteBar_);
    paletteBar_->addWidget(palette_);
    tryButton_ = palette_->TryButton();
    palette_->onTry = [this] { commands_->Execute(ID_TRY); };
    palette_->onLevelButton = [this] {
        if (view_) view_->Widget()->setFocus();
    };
    palette_->paletteEdited = [this] {
        if (view_) view_->PaletteEdited();
    };
    palette_->onPaletteDialog = [this] { commands_->Execute(ID_PALETTE); };

    for (int pane = 0; pane < 3; ++pane) panes_[pane] = new QLabel(this);
    panes_[1]->setMinimumWidth(fontMetrics().horizontalAdvance(Latin("Pic 9")) + 8);
    panes_[2]->setMinimumWidth(fontMetrics().horizontalAdvance(Latin("WAIT")) + 8);
    statusBar()->addWidget(panes_[0], 1);
    statusBar()->addPermanentWidget(panes_[1]);
    statusBar()->addPermanentWidget(panes_[2]);
    panes_[0]->setText(Latin(Text(TX_READY)));
}

void CMainFrame::BindCommands()
{
    using Run = void (*)(CMainFrame&);
    using Update = void (*)(CMainFrame&, CommandState&);
    struct FrameCommand {
        uint32_t id;
        Run run;
        Update update;
    };
    // Commands of dialogs not built yet have no entry: they stay in the menu, disabled.
    static const FrameCommand kFrameCommands[] = {
        {ID_FILE_NEW, [](CMainFrame& f) { f.files_.NewDocument(); }, nullptr},
        {ID_FILE_OPEN, [](CMainFrame& f) { f.files_.Open(); },
         [](CMainFrame& f, CommandState& s) {
             s.enabled = !(f.DocumentChanged() && f.PictureCount() > 0);
         }},
        {ID_FILE_SAVE, [](CMainFrame& f) { f.files_.Save(); },
         [](CMainFrame& f, CommandState& s) {
             s.enabled = f.DocumentChanged() && f.PictureCount() > 0;
         }},
        {ID_FILE_SAVE_AS, [](CMainFrame& f) { f.files_.SaveAs(); },
         [](CMainFrame& f, CommandState& s) {
             s.enabled = f.PictureCount() > 0 || f.DocumentChanged();
         }},
        {ID_LOAD_PALETTE, [](CMainFrame& f) { f.files_.LoadPalette(); }, nullptr},
        {ID_APP_EXIT, [](CMainFrame& f) { f.close(); }, nullptr},
        {ID_TRY, [](CMainFrame& f) { f.OnTry(); },
         [](CMainFrame& f, CommandState& s) { f.UpdateTry(s); }},
        {ID_GALLERY, [](CMainFrame& f) { f.RouteToView(VC_GALLERY); },
         [](CMainFrame& f, CommandState& s) {
             s.enabled = f.PictureCount() > 0;
             s.checkable = true;
             s.checked = f.StatusWord() & VF_GALLERY;
         }},
        {ID_BACK, [](CMainFrame& f) { f.RouteToView(VC_BACK); },
         [](CMainFrame& f, CommandState& s) { s.enabled = !(f.StatusWord() & DOC_AT_START); }},
        {ID_FORWARD, [](CMainFrame& f) { f.RouteToView(VC_FORWARD); },
         [](CMainFrame& f, CommandState& s) { s.enabled = !(f.StatusWord() & DOC_AT_END); }},
        {ID_DELETE, [](CMainFrame& f) { f.RouteToView(VC_DELETE); },
         [](CMainFrame& f, CommandState& s) { s.enabled = f.StatusWord() & DOC_CAN_DELETE; }},
        {ID_UNDELETE, [](CMainFrame& f) { f.RouteToView(VC_UNDELETE); },
         [](CMainFrame& f, CommandState& s) { s.enabled = f.StatusWord() & DOC_HAS_DELETED; }},
        {ID_ERASE, [](CMainFrame& f) { f.RouteToView(VC_ERASE); },
         [](CMainFrame& f, CommandState& s) { s.enabled = f.StatusWord() & DOC_CAN_ERASE; }},
        {ID_SELECT, [](CMainFrame& f) { f.RouteToView(VC_SELECT); },
         [](CMainFrame& f, CommandState& s) { f.UpdateSelect(s); }},
        {ID_REFRESH, [](CMainFrame& f) { f.RouteToView(VC_REFRESH); }, nullptr},
        {ID_VIEW_TOOLBAR, [](CMainFrame& f) { f.OnToggleToolBar(); },
         [](CMainFrame& f, CommandState& s) {
             s.checkable = true;
             s.checked = f.toolBar_ ? !f.toolBar_->isHidden() : bool(f.FrameBits() & FRAME_TOOLBAR_ON);
         }},
        {ID_VIEW_PALETTE_BAR, [](CMainFrame& f) { f.OnTogglePaletteBar(); },
         [](CMainFrame& f, CommandState& s) {
             s.checkable = true;
             s.checked = f.FrameBits() & FRAME_PALBAR_ON;
         }},
        {ID_VIEW_STATUS_BAR,
         [](CMainFrame& f) { f.statusBar()->setVisible(!f.StatusBarShown()); },
         [](CMainFrame& f, CommandState& s) {
             s.checkable = true;
             s.checked = f.StatusBarShown();
         }},
        {ID_FAST_EDIT, [](CMainFrame& f) { f.OnFastEdit(); },
         [](CMainFrame&, CommandState& s) {
             s.checkable = true;
             s.checked = Flags() & GF_FAST_EDIT;
             s.enabled = !s.checked;
         }},
        {ID_CREATE_BITMAP, [](CMainFrame& f) { if (f.view_) f.view_->CreateBitmap(); },
         [](CMainFrame& f, CommandState& s) {
             s.enabled = !(f.FrameBits() & FRAME_BUSY) && (f.StatusWord() & DOC_HAS_CURRENT);
         }},
        {ID_PREVIEW_BITMAP, [](CMainFrame& f) { if (f.view_) f.view_->PreviewBitmap(); },
         [](CMainFrame& f, CommandState& s) { s.enabled = f.StatusWord() & DOC_HAS_CURRENT; }},
        {ID_CUR_OBJECT, [](CMainFrame& f) { f.ShowCurObjectReport(); },
         [](CMainFrame&, CommandState& s) { s.visible = Flags() & GF_CUR_OBJECT; }},
        {ID_INFO, [](CMainFrame& f) { f.ShowInfoReport(); },
         [](CMainFrame&, CommandState& s) { s.visible = Flags() & GF_INFO_MENU; }},
        {ID_URGENT, [](CMainFrame& f) { f.ShowInfoReport(); }, nullptr},
        {ID_APP_ABOUT, [](CMainFrame& f) { f.ShowAbout(false); }, nullptr},
        {ID_DOCUMENT, [](CMainFrame& f) { f.OnDocumentDialog(); }, nullptr},
        {ID_OPTIONS, [](CMainFrame& f) { f.OnOptions(); }, nullptr},
        {ID_PARAMS, [](CMainFrame& f) { f.OnParams(); }, nullptr},
        {ID_PALETTE, [](CMainFrame& f) { f.OnPaletteDialog(); }, nullptr},
        {ID_HELP, [](CMainFrame& f) { f.ShowAbout(true); }, nullptr},
    };
    for (const FrameCommand& command : kFrameCommands) {
        Run run = command.run;
        Update update = command.update;
        commands_->Bind(
            command.id, [this, run] { run(*this); },
            update ? CommandTable::Updater([this, update](CommandState& s) { update(*this, s); })
                   : CommandTable::Updater());
    }

    // The help command has no menu entry; the platform's help key runs it.
    QAction* help = commands_->MakeAction(ID_HELP, Latin("Help"));
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::ApplicationShortcut);
    addAction(help);

    BindPaletteCommands();
    BindRecentFiles();
}

void CMainFrame::UpdateTry(CommandState& s)
{
    // While a render runs the button stops it.
    const bool busy = FrameBits() & FRAME_BUSY;
    if (busy != bool(FrameBits() & FRAME_TRY_STOP)) {
        SetFrameBits(FRAME_TRY_STOP, busy);
        tryButton_->setText(Latin(busy ? "Stop" : "Try"));
    }
    s.enabled = busy || (StatusWord() & VF_SELECTION);
    tryButton_->setEnabled(s.enabled);
}

void CMainFrame::UpdateSelect(CommandState& s)
{
    const uint32_t vf = StatusWord();
    const bool atStart = vf & DOC_AT_START;
    s.enabled = (vf & VF_SELECTABLE) && !(vf & VF_PREVIEW) &&
                ((Flags() & GF_MISC2) || (vf & VF_SELECTION) || !atStart);
    if (atStart != bool(FrameBits() & FRAME_CHPAL_GRAYED)) {
        SetFrameBits(FRAME_CHPAL_GRAYED, atStart);
        if (QAction* change = commands_->Action(ID_CHANGE_PALETTE))
            change->setEnabled(!atStart);
    }
}

void CMainFrame::OnFastEdit()
{
    if (Flags() & GF_FAST_EDIT) return;
    // The view sets the flag once its buffer exists, or reports why it could not.
    if (view_) view_->FastEdit();
    UpdateUrgent();
}

void CMainFrame::BindPaletteCommands()
{
    // Palette-source commands belong to the view; none works before the first picture. A
    // step moves the source on; otherwise the command names a palette set's slot.
    static const struct {
        uint32_t id;
        int32_t step;
        int32_t source;
    } kPaletteCommands[] = {
        {ID_SET1, 0, AP_SET1}, {ID_SET2, 0, AP_SET2}, {ID_SET3, 0, AP_SET3},
        {ID_SET4, 0, AP_SET4}, {ID_NEXT_PALETTE, 1, 0}, {ID_CHANGE_PALETTE, 1, 0},
        {ID_SET1_KEY, 0, AP_SET1}, {ID_SET2_KEY, 0, AP_SET2}, {ID_SET3_KEY, 0, AP_SET3},
        {ID_SET4_KEY, 0, AP_SET4}, {ID_EDIT_COPY, 1, 0}, {ID_EDIT_CUT, -1, 0},
    };
    for (const auto& command : kPaletteCommands) {
        const uint32_t id = command.id;
        const bool menuRule = id >= ID_NEXT_PALETTE && id <= ID_SET4;
        const int32_t step = command.step;
        const int32_t source = command.source;
        commands_->Bind(
            id,
            [this, step, source] {
                if (!view_) return;
                if (step != 0) view_->StepPaletteSource(step);
                else view_->SetPaletteSource(source);
            },
            [this, id, menuRule](CommandState& s) {
                s.enabled = view_ != nullptr;
                if (menuRule || id == ID_CHANGE_PALETTE)
                    s.enabled = s.enabled && !(StatusWord() & DOC_AT_START);
            });
    }
}

void CMainFrame::BindRecentFiles()
{
    for (uint32_t id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
        const int slot = int(id - ID_FILE_MRU_FIRST);
        commands_->Bind(
            id,
            [this, slot] { files_.OpenRecent(slot); },
            [this, slot](CommandState& s) {
                s.enabled = std::size_t(slot) < files_.RecentFiles().size();
                s.visible = slot == 0 || s.enabled;
            });
    }
}

void CMainFrame::SetView(FrameView* view)
{
    view_ = view;
    if (view_) {
        setCentralWidget(view_->Widget());
        placeholder_ = nullptr;
    }
    RefreshInterface();
}

void CMainFrame::SetDocument(FrameDocument* document)
{
    document_ = document;
    files_.SetDocument(document);
    RefreshInterface();
}

uint32_t CMainFrame::StatusWord() const
{
    if (view_) return view_->ViewFlags();
    return document_ ? document_->Status(1) : DOC_AT_START | DOC_AT_END;
}

bool CMainFrame::DocumentChanged() const
{
    // The view's copy of this bit waits for its next command; a save changes it at once.
    if (document_) return document_->Status(0) & DOC_CHANGED;
    return StatusWord() & DOC_CHANGED;
}

int32_t CMainFrame::PictureCount() const
{
    return document_ ? document_->PictureCount() : 0;
}

void CMainFrame::SetFrameBits(uint32_t bits, bool on)
{
    if (on)
        frameFlags.fetch_or(bits);
    else
        frameFlags.fetch_and(~bits);
}

void CMainFrame::RouteToView(int32_t code)
{
    if (view_) view_->ViewCommand(code);
    RefreshInterface();
}

void CMainFrame::OnTry()
{
    if (!view_) return;
    if (FrameBits() & FRAME_BUSY) {
        view_->ViewCommand(VC_STOP);
    } else {
        view_->ViewCommand(VC_TRY);
        view_->Widget()->setFocus();
    }
    RefreshInterface();
}

void CMainFrame::OnToggleToolBar()
{
    if (toolBar_) {
        const bool show = toolBar_->isHidden();
        toolBar_->setVisible(show);
        SetFrameBits(FRAME_TOOLBAR_ON, show);
    } else {
        const bool show = !(FrameBits() & FRAME_TOOLBAR_ON);
        SetFrameBits(FRAME_TOOLBAR_ON, show);
        ShowBarGroups(GROUP_SET_TOOLS | (show ? GROUP_TOOLS_ON : 0));
    }
    RefreshInterface();
}

void CMainFrame::OnTogglePaletteBar()
{
    const bool show = !(FrameBits() & FRAME_PALBAR_ON);
    SetFrameBits(FRAME_PALBAR_ON, show);
    if (toolBar_) paletteBar_->setVisible(show);
    else ShowBarGroups(GROUP_SET_PALETTE | (show ? GROUP_PALETTE_ON : 0));
    RefreshInterface();
}

void CMainFrame::ShowBarGroups(uint32_t bits)
{
    // The bar stays docked while it shows at least one of its groups.
    paletteBar_->setVisible(palette_->ShowGroups(bits));
}

bool CMainFrame::StatusBarShown() const
{
    return !statusBar()->isHidden();
}

void CMainFrame::ShowStatusText(const std::string& text)
{
    panes_[0]->setText(Latin(text.c_str()));
}

void CMainFrame::SetBarText(const std::string& text)
{
    palette_->SetBarText(text);
}

QString CMainFrame::BarText() const
{
    return palette_->InfoText();
}

void CMainFrame::ShowActivePalette()
{
    palette_->ShowActivePalette();
}

void CMainFrame::ShiftKey(bool down)
{
    palette_->ShiftKey(down);
}

void CMainFrame::RefreshInterface()
{
    commands_->UpdateAll();
    UpdateStatusPanes();
}

void CMainFrame::AddMessage(const char* text, bool newLine)
{
    App().messageText.Add(text, newLine);
    UpdateUrgent();
}

void CMainFrame::UpdateUrgent()
{
    const bool pending = !App().messageText.Empty();
    const bool shown = FrameBits() & FRAME_URGENT;
    if (pending && !shown) {
        if (!urgentAction_) urgentAction_ = commands_->MakeAction(ID_URGENT, Latin(MenuText(ID_URGENT)));
        menuBar()->addAction(urgentAction_);
        SetFrameBits(FRAME_URGENT, true);
    } else if (!pending && shown) {
        menuBar()->removeAction(urgentAction_);
        SetFrameBits(FRAME_URGENT, false);
    }
    menuBar()->update();
}

void CMainFrame::ShowHelp(int32_t index)
{
    if (help_.Show(index)) panes_[0]->setText(Latin(Text(help_.Index())));
}

void CMainFrame::OnTick()
{
    if (help_.Tick()) panes_[0]->setText(Latin(Text(help_.Index())));
    if (++tickCount_ % kStatusUpdateTicks == 0) RefreshInterface();
}

void CMainFrame::UpdateStatusPanes()
{
    int32_t index = -1;
    if (!(view_ && view_->GalleryShownIndex(index)) && document_) document_->Current(index);
    panes_[1]->setText(index >= 0 ? Latin("Pic ") + QString::fromStdString(FormatInt(index + 1, 4))
                                  : QString());

    const bool busy = FrameBits() & FRAME_BUSY;
    if (busy) {
        panes_[2]->setText(Latin("WAIT"));
        SetFrameBits(FRAME_DONE, true);
        doneUpdates_ = kDoneUpdates;
    } else if (FrameBits() & FRAME_DONE) {
        if (doneUpdates_ > 0) {
            panes_[2]->setText(Latin("DONE"));
            --doneUpdates_;
        } else {
            SetFrameBits(FRAME_DONE, false);
            panes_[2]->clear();
        }
    }
    if (view_) view_->UpdateCursor(busy);
}

QString CMainFrame::PaneText(int pane) const
{
    return panes_[pane]->text();
}

void CMainFrame::UserMessage(int64_t code)
{
    if (code != kUserMessageIgnored && view_) view_->UserMessage(code);
}

void CMainFrame::ShowProgress(int fifths, bool)
{
    if (fifths < 0)
        tray_->Remove();
    else
        tray_->ShowStep(fifths);
}

void CMainFrame::FillPictures()
{
    FillAppPictures(AppPictures());
    activePicture_.Reset(&BuiltInTemplate(TemplateId::Design));
    RebuildAnnounce();
    spareColours_ = {};
    if (palette_) palette_->ShowActivePalette();
}

void CMainFrame::RebuildAnnounce()
{
    BuildAnnounce(App().announceChoice, false);
}

void CMainFrame::BuildAnnounce(int32_t choice, bool preview)
{
    AppPictureTable& pictures = AppPictures();
    // A preview of "This" shows the default picture: the current one is taken only when kept.
    if (preview && choice == kAnnounceThis) choice = int32_t(TemplateId::Default);
    if (choice == kAnnounceThis) {
        pictures[AP_ANNOUNCE].CopyFrom(pictures[AP_STORED_ANNOUNCE]);
    } else if (choice == kAnnounceDeskTop) {
        const QColor desk = QApplication::palette().color(QPalette::Window);
        const DeskTopLists lists = MakeDeskTopLists(ColourWord(desk));
        const PictureTemplate deskTop = DeskTopTemplate(lists);
        pictures[AP_ANNOUNCE].Reset(&deskTop);
    } else if (choice >= 0 && choice < kAnnounceDeskTop) {
        pictures[AP_ANNOUNCE].Reset(&BuiltInTemplate(TemplateId(choice)));
    }
}

void CMainFrame::ShowReport(const QString& title, const QString& text, bool warning)
{
    if (prompts.showReport) {
        prompts.showReport(title, text, warning);
        return;
    }
    ReportBox box(title, text, warning, this);
    box.exec();
}

void CMainFrame::ShowInfoReport()
{
    InfoReportInput input;
    input.messages = App().messageText.Text();
    input.active = &activePicture_;
    input.globalFlags = Flags();
    if (renderStats) {
        const RenderStats stats = renderStats();
        input.lastMinCount = stats.lastMinCount;
        input.lastMaxCount = stats.lastMaxCount;
        input.renderTime = stats.renderTime;
        input.internalErrors = stats.internalErrors;
    }
    const QString text = ReportText(BuildInfoReport(input));
    if (FrameBits() & FRAME_URGENT) {
        ShowReport(Latin(Text(TX_URGENT_TITLE)), text, true);
        AddMessage(nullptr, false);
    } else {
        ShowReport(Latin(Text(TX_ZEL)), text, false);
    }
    App().messageText.Clear();
    UpdateUrgent();
}

void CMainFrame::ShowAbout(bool helpMode)
{
    if (helpMode) {
        if (Flags() & GF_HELP_MODE) return;
        SetFlags(GF_HELP_MODE);
    }
    CAboutDlg dialog(this, helpMode);
    dialog.SetOwnerRect(frameGeometry());
    dialog.exec();
}

void CMainFrame::OnDocumentDialog()
{
    if (!document_) return;
    DocumentCounts counts;
    int32_t index = -1;
    document_->Current(index);
    counts.current = index + 1;
    counts.total = document_->PictureCount();
    counts.deleted = document_->DeletedCount();
    counts.erased = document_->ErasedCount();
    CDocumentDlg dialog(this, counts, document_->Status(0) & kDocumentDlgStatusMask);
    dialog.SetOwnerRect(frameGeometry());
    ApplyDocumentResult(dialog.exec());
}

void CMainFrame::ApplyDocumentResult(int result)
{
    if (!document_ || result == DOCDLG_NONE) return;
    switch (result) {
    case DOCDLG_UNDELETE_FIRST: document_->UndeleteAll(true); break;
    case DOCDLG_UNDELETE_LAST: document_->UndeleteAll(false); break;
    case DOCDLG_ERASE_DELETED: document_->EraseAllDeleted(); break;
    case DOCDLG_DELETE_ALL: document_->DeleteAll(); break;
    case DOCDLG_UNERASE_LAST: document_->UneraseLast(); break;
    case DOCDLG_ERASE_ALL: document_->EraseAll(); break;
    default: return;
    }
    if (view_) {
        view_->SetDocumentBits(document_->Status(0));
        const bool emptied = result == DOCDLG_DELETE_ALL || result == DOCDLG_ERASE_ALL;
        if (view_->ViewFlags() & VF_GALLERY)
            view_->ViewCommand(emptied ? VC_GALLERY : VC_REFRESH);
        else if (result != DOCDLG_ERASE_DELETED)
            view_->ViewCommand(VC_REDRAW);
    }
    RefreshInterface();
}

bool CMainFrame::AnnounceVisible()
{
    int32_t index = -1;
    return !(StatusWord() & VF_GALLERY) && (!document_ || document_->Current(index) == nullptr);
}

void CMainFrame::PreviewAnnounce(int32_t choice)
{
    if (!AnnounceVisible()) return;
    BuildAnnounce(choice, true);
    if (view_) view_->ViewCommand(VC_REDRAW);
}

void CMainFrame::OnParams()
{
    ParamsModel model;
    int32_t index = -1;
    const Picture* current = document_ ? document_->Current(index) : nullptr;
    model.ParamsFromPicture(current ? *current : AppPictures()[AP_ANNOUNCE]);
    model.InitParams(Methods());
    model.BuildTexts();
    CParamsDlg dialog(this, model, Methods());
    if (view_) {
        // Centred over the view, level with its top edge.
        const QWidget* area = view_->Widget();
        dialog.SetOwnerRect(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    }
    dialog.exec();
    if (dialog.ExitCode() == PARAMS_EXIT_REDRAW)
        ApplyParams(model);
}

int32_t CMainFrame::LocatorPercent(bool clear)
{
    return view_ ? view_->LocatorPercent(clear) : -1;
}

void CMainFrame::OnPaletteDialog()
{
    PaletteDialogSetup setup;
    int32_t index = -1;
    setup.picture = document_ ? document_->Current(index) : nullptr;
    setup.locatorPercent = [this](bool clear) { return LocatorPercent(clear); };
    // Oldest first, as the view keeps them.
    setup.probes = probeHistory;
    if (renderStats) {
        const RenderStats stats = renderStats();
        setup.lowerLimit = stats.lastMinCount;
        setup.upperLimit = stats.lastMaxCount;
    }
    setup.owner = frameGeometry();
    setup.edited = [this] {
        palette_->Strip().update();
        if (view_) view_->PaletteEdited();
    };
    setup.showPalette = [this] { palette_->ShowActivePalette(); };
    RunPaletteDialog(this, palette_->Editor(), std::move(setup));
    palette_->ShowActivePalette();
    RefreshInterface();
}

void CMainFrame::ApplyParams(const ParamsModel& model)
{
    if (view_ && (view_->ViewFlags() & VF_GALLERY))
        view_->ViewCommand(VC_GALLERY);
    model.WriteWindow(activePicture_);
    // The same request as "&Select": a new picture of the collection with this window.
    RouteToView(VC_SELECT);
}

void CMainFrame::OnOptions()
{
    OptionsSetup setup;
    const uint32_t flags = Flags();
    setup.initial = flags & kOptionsInitialMask;
    setup.registered = flags & GF_REGISTERED;
    setup.appliedChoice = App().announceChoice;
    setup.flatAllowed = App().controlsVersion >= kFlatBarsVersion;
    const PixelRect now{x(), y(), x() + width(), y() + height()};
    setup.moved = !(now == App().window.rect) || App().window.rejected;
    int32_t index = -1;
    const Picture* current = document_ ? document_->Current(index) : nullptr;
    setup.thisAllowed = ThisAllowed(StatusWord() & VF_GALLERY, current);

    COptionsDlg dialog(this, setup, [this](int32_t choice) { PreviewAnnounce(choice); });
    dialog.SetOwnerRect(frameGeometry());
    const int result = dialog.exec();
    const OptionsState state = dialog.State();
    if (store_) {
        FrameOptionsHost host(*this, *store_);
        if (result == COptionsDlg::OPTIONS_REGISTER) RegisterOptions(state, *store_, host);
        if (result == COptionsDlg::OPTIONS_UNREGISTER) UnregisterOptions(*store_, host);
    }
    AfterOptions(result == COptionsDlg::OPTIONS_REGISTER, state);
}

void CMainFrame::AfterOptions(bool registered, const OptionsState& state)
{
    // A choice that was only previewed gives way to the one in use again.
    if (state.choice != App().announceChoice && AnnounceVisible()) {
        RebuildAnnounce();
        if (view_) view_->ViewCommand(VC_REDRAW);
    }
    int32_t index = -1;
    const Picture* current = document_ ? document_->Current(index) : nullptr;
    if (registered && state.thisPressed && current) {
        AppPictureTable& pictures = AppPictures();
        pictures[AP_STORED_ANNOUNCE].CopyFrom(*current);
        pictures[AP_ANNOUNCE].CopyFrom(*current);
    }
    UpdateUrgent();
    RefreshInterface();
}

void CMainFrame::ShowCurObjectReport()
{
    int32_t index = -1;
    const Picture* current = document_ ? document_->Current(index) : nullptr;
    ShowReport(Latin(Text(TX_INFO_TITLE)),
               ReportText(BuildCurObjectReport(current, index, activePicture_)), false);
}

void CMainFrame::ShowError(const std::string& text)
{
    if (prompts.showError)
        prompts.showError(QString::fromStdString(text));
    else
        QMessageBox::warning(this, Latin(kFrameTitle), QString::fromStdString(text));
}

bool CMainFrame::WriteSettingsFile()
{
    if (!(Flags() & GF_SETTINGS_OK) || !document_) return true;
    AppPictureTable& pictures = AppPictures();
    if (App().announceChoice == kAnnounceThis) pictures[AP_ANNOUNCE].CopyFrom(pictures[AP_STORED_ANNOUNCE]);
    Picture& set1 = pictures[AP_SET1];
    set1.xmax = double(spareColours_[0].color);
    set1.xmin = double(spareColours_[1].color);
    set1.ymax = double(spareColours_[2].color);
    set1.ymin = double(spareColours_[3].color);
    const std::string stored = App().stored.zelIni.empty() ? DefaultSettingsPath() : App().stored.zelIni;
    const std::optional<std::string> path = ExpandPath(stored);
    std::string error = Text(TX_CANT_CREATE) + stored;
    SetFlags(GF_SAVE_SETTINGS);
    const bool ok = path && document_->WriteFile(*path, error);
    ClearFlags(GF_SAVE_SETTINGS);
    if (!ok) {
        ShowError(error);
    }
    return ok;
}

std::string CMainFrame::BitmapFileName() const
{
    return App().stored.bitmapFile;
}

void CMainFrame::KeepBitmapFileName(const std::string& name)
{
    App().stored.bitmapFile = name.substr(0, kStoredTextMax);
}

void CMainFrame::SaveSettings()
{
    // Only a registered application keeps settings in the store.
    if (store_ && (Flags() & GF_REGISTERED)) {
        if (!store_->SetValue(kValueBitmapFile, App().stored.bitmapFile))
            AddMessage("Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel", true);
    }
}

TickHooks* CMainFrame::Ticks()
{
    return &tick_.Hooks();
}

void CMainFrame::RebuildRecentMenu()
{
    QAction* first = commands_->Action(ID_FILE_MRU_FIRST);
    QMenu* menu = commands_->MenuOf(ID_FILE_MRU_FIRST);
    if (!first || !menu) return;
    // The four entries are made once, the other three right after the table's own first one.
    if (!recentActions_[0]) {
        recentActions_[0] = first;
        const QList<QAction*> actions = menu->actions();
        const qsizetype next = actions.indexOf(first) + 1;
        QAction* before = next < actions.size() ? actions[next] : nullptr;
        for (std::size_t k = 1; k < recentActions_.size(); ++k) {
            recentActions_[k] = commands_->MakeAction(ID_FILE_MRU_FIRST + uint32_t(k), QString());
            menu->insertAction(before, recentActions_[k]);
        }
    }
    // Without recent files the first entry says so (and is grayed); unused entries are hidden.
    const std::vector<std::string>& recent = files_.RecentFiles();
    for (int k = 0; k < int(recentActions_.size()); ++k) {
        QAction* action = recentActions_[std::size_t(k)];
        if (std::size_t(k) < recent.size()) {
            const QString file = QString::fromStdString(recent[std::size_t(k)]);
            action->setText(Latin("&") + QString::fromStdString(FormatInt(k + 1, 0)) + ' ' +
                            QFileInfo(file).fileName());
            action->setToolTip(file);
        } else {
            action->setText(k == 0 ? Latin(MenuText(ID_FILE_MRU_FIRST)) : QString());
            action->setToolTip(QString());
        }
        action->setVisible(k == 0 || std::size_t(k) < recent.size());
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (document_ && !(Flags() & GF_NO_MODIFIED) && !files_.SaveModified()) {
        event->ignore();
        return;
    }
    if (document_) document_->SetChanged(false);
    WriteSettingsFile();
    tray_->Remove();
    event->accept();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && App().announceChoice == kAnnounceDeskTop) {
        RebuildAnnounce();
        if (view_) view_->ViewCommand(VC_REDRAW);
    }
    if (event->type() != QEvent::WindowStateChange) return;
    // Around minimise, maximise and restore the view hears 16 and then 512, as around any
    // window command; the new size starts the next render.
    if (view_) view_->SystemNotice(RENDER_STOP);
    trayWanted = isMinimized();
    if (view_) view_->SystemNotice(RENDER_RESUME);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    OpenDroppedFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}

void CMainFrame::OpenDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        if (Flags() & GF_SETTINGS_READ) SetFlags(GF_MERGE);
        files_.OpenFile(url.toLocalFile().toStdString());
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant help = watched->property("helpIndex");
    if (help.isValid()) {
        if (event->type() == QEvent::Enter) ShowHelp(help.toInt());
        if (event->type() == QEvent::Leave) ShowHelp(kHelpNone);
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace zel
