#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QUrl>

#include "engine/fractal_method.h"
#include "engine/render_worker.h"
#include "frame_fixture.h"
#include "model/app_pictures.h"
#include "palette/colour_edit.h"
#include "palette/palette_bar.h"
#include "palette/palette_dlg.h"
#include "platform/app_tick.h"
#include "platform/settings_store.h"
#include "platform/tray_icon.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/params_dlg.h"
#include "test_pictures.h"

namespace zel {
namespace {

struct Report {
    QString title, text;
    bool warning;
};

class MainFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->prompts.showReport = [this](const QString& title, const QString& text, bool warning) {
            reports.push_back({title, text, warning});
        };
        frame->prompts.showError = [this](const QString& text) { errors.push_back(text); };
        frame->prompts.chooseFile = [this](const CMainFrame::FileRequest& request) {
            fileRequests.push_back(request);
            return chosenFile;
        };
        frame->prompts.askSave = [this](const QString&) {
            ++saveQuestions;
            return saveAnswer;
        };
    }
    bool UrgentOnMenuBar() const
    {
        for (QAction* action : frame->menuBar()->actions())
            if (action->text() == "Urgent" && action->isVisible()) return true;
        return false;
    }
    bool Enabled(uint32_t id) const { return frame->StateOf(id).enabled; }

    std::vector<Report> reports;
    std::vector<QString> errors;
    QString chosenFile;
    std::vector<CMainFrame::FileRequest> fileRequests;
    int saveAnswer = 0;
    int saveQuestions = 0;
};

TEST_F(MainFrameTest, UrgentComesWithTheFirstMessageAndGoesWithTheReport)
{
    EXPECT_FALSE(UrgentOnMenuBar());
    frame->AddMessage("Can't create /nowhere", true);
    frame->AddMessage("Invalid document format /x.zel", true);
    EXPECT_TRUE(UrgentOnMenuBar());
    EXPECT_TRUE(frame->frameFlags.load() & FRAME_URGENT);
    EXPECT_EQ(App().messageText.Text(), "Can't create /nowhere\nInvalid document format /x.zel");

    EXPECT_TRUE(frame->ExecuteCommand(ID_URGENT));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, "Urgent - Zel");
    EXPECT_TRUE(reports[0].warning);
    EXPECT_TRUE(reports[0].text.contains("-------- Message"));
    EXPECT_TRUE(reports[0].text.contains("Can't create /nowhere\nInvalid document format /x.zel"));
    EXPECT_FALSE(UrgentOnMenuBar());
    EXPECT_FALSE(frame->frameFlags.load() & FRAME_URGENT);
    EXPECT_TRUE(App().messageText.Empty());
    // The messages were read: the same command now shows the plain report.
    EXPECT_TRUE(frame->ExecuteCommand(ID_URGENT));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].warning);
}

TEST_F(MainFrameTest, InfoWithoutMessagesIsAPlainReport)
{
    frame->AddMessage("x", true);
    frame->AddMessage(nullptr, true);
    EXPECT_FALSE(UrgentOnMenuBar());
    SetFlags(GF_INFO_MENU);
    frame->RefreshInterface();
    ASSERT_TRUE(frame->ExecuteCommand(ID_INFO));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, "Zel");
    EXPECT_FALSE(reports[0].warning);
    EXPECT_TRUE(reports[0].text.startsWith("Xmax:   "));
    EXPECT_TRUE(reports[0].text.contains("Iterations min  00000000"));
}

TEST_F(MainFrameTest, InfoAndCurObjectArePresentOnlyWithTheirFlags)
{
    frame->RefreshInterface();
    EXPECT_FALSE(frame->StateOf(ID_INFO).visible);
    EXPECT_FALSE(frame->StateOf(ID_CUR_OBJECT).visible);
    SetFlags(GF_INFO_MENU | GF_CUR_OBJECT);
    EXPECT_TRUE(frame->StateOf(ID_INFO).visible);
    EXPECT_TRUE(frame->StateOf(ID_CUR_OBJECT).visible);
    doc.current = 2;
    ASSERT_TRUE(frame->ExecuteCommand(ID_CUR_OBJECT));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].title, "Zel current object info");
    EXPECT_TRUE(reports[0].text.startsWith("3 - object selected ident: $Zel"));
}

// The menus keep their texts (two "&O" in File, two "&P" in Tools, four menus without access
// keys); F10, or Alt pressed and released alone, opens the menu bar from the keyboard.
TEST_F(MainFrameTest, F10AndALoneAltOpenTheMenuBar)
{
    QMenuBar* bar = frame->menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    EXPECT_EQ(bar->actions().first()->text(), "File");
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* focus = view;
    focus->setFocus();
    auto closeMenus = [&] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        bar->setActiveAction(nullptr);
        QCoreApplication::processEvents();
    };

    QTest::keyClick(focus, Qt::Key_F10);
    EXPECT_EQ(bar->activeAction(), bar->actions().first());
    closeMenus();

    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), bar->actions().first());
    closeMenus();

    // Alt as a modifier of another key, or with the mouse, opens nothing.
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(focus, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::mouseClick(focus, Qt::LeftButton, Qt::AltModifier, QPoint(3, 3));
    QTest::keyRelease(focus, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(bar->activeAction(), nullptr);
    closeMenus();
}

TEST_F(MainFrameTest, FileCommandsFollowTheDocument)
{
    struct Case {
        uint32_t status;
        int32_t count;
        bool open, save, saveAs;
    } cases[] = {
        {0, 0, true, false, false},
        {DOC_CHANGED, 0, true, false, true},
        {0, 3, true, false, true},
        {DOC_CHANGED, 3, false, true, true},
    };
    for (const Case& c : cases) {
        doc.status = c.status;
        doc.count = c.count;
        EXPECT_EQ(Enabled(ID_FILE_OPEN), c.open) << c.status << " " << c.count;
        EXPECT_EQ(Enabled(ID_FILE_SAVE), c.save) << c.status << " " << c.count;
        EXPECT_EQ(Enabled(ID_FILE_SAVE_AS), c.saveAs) << c.status << " " << c.count;
        EXPECT_TRUE(Enabled(ID_FILE_NEW));
        EXPECT_EQ(Enabled(ID_GALLERY), c.count > 0);
    }
}

TEST_F(MainFrameTest, GalleryIsCheckedWhileShownAndItsPaneFollowsThePage)
{
    doc.count = 30;
    doc.current = 4;
    view->flags = 0;
    EXPECT_FALSE(frame->StateOf(ID_GALLERY).checked);
    ASSERT_TRUE(frame->ExecuteCommand(ID_GALLERY));
    EXPECT_EQ(view->commands, std::vector<int32_t>{VC_GALLERY});
    view->flags = VF_GALLERY;
    EXPECT_TRUE(Enabled(ID_GALLERY));
    EXPECT_TRUE(frame->StateOf(ID_GALLERY).checked);
    // The pane shows the page's index, not the document's current one.
    view->shownIndex = 17;
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->PaneText(1), "Pic 18");
    view->shownIndex = -1;
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->PaneText(1), "");
    view->flags = 0;
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->PaneText(1), "Pic 5");
}

TEST_F(MainFrameTest, NavigationFollowsTheViewFlags)
{
    struct Case {
        uint32_t flags;
        bool back, forward, del, erase, undelete;
    } cases[] = {
        {0x80000 | 0x40000, false, false, false, false, false},
        {0x300000 | 0x40000, true, false, true, true, false},
        {0x300000 | 0x80000, false, true, true, true, false},
        {0x100000 | 0x400000, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        view->flags = c.flags;
        EXPECT_EQ(Enabled(ID_BACK), c.back) << std::hex << c.flags;
        EXPECT_EQ(Enabled(ID_FORWARD), c.forward) << std::hex << c.flags;
        EXPECT_EQ(Enabled(ID_DELETE), c.del) << std::hex << c.flags;
        EXPECT_EQ(Enabled(ID_ERASE), c.erase) << std::hex << c.flags;
        EXPECT_EQ(Enabled(ID_UNDELETE), c.undelete) << std::hex << c.flags;
    }
    view->flags = 0x300000;
    ASSERT_TRUE(frame->ExecuteCommand(ID_BACK));
    ASSERT_TRUE(frame->ExecuteCommand(ID_ERASE));
    EXPECT_EQ(view->commands, (std::vector<int32_t>{0x80000, 0x200000}));
    view->flags = 0x80000;
    EXPECT_FALSE(frame->ExecuteCommand(ID_BACK));
    EXPECT_EQ(view->commands.size(), 2u);
}

TEST_F(MainFrameTest, SelectNeedsASelectablePictureAndAStartOrSelection)
{
    struct Case {
        uint32_t flags;
        uint32_t global;
        bool select;
    } cases[] = {
        {0x4000000, 0, true},
        {0x4000000 | 0x80000, 0, false},
        {0x4000000 | 0x80000 | 0x1000000, 0, true},
        {0x4000000 | 0x80000, GF_MISC2, true},
        {0x4000000 | 0x4, 0, false},
        {0x1000000, GF_MISC2, false},
    };
    for (const Case& c : cases) {
        ClearFlags(GF_MISC2);
        SetFlags(c.global);
        view->flags = c.flags;
        EXPECT_EQ(Enabled(ID_SELECT), c.select) << std::hex << c.flags;
    }
}

TEST_F(MainFrameTest, ChangePaletteIsGrayedAtTheStart)
{
    view->flags = 0x80000;
    frame->RefreshInterface();
    EXPECT_FALSE(frame->Commands().Action(ID_CHANGE_PALETTE)->isEnabled());
    EXPECT_FALSE(Enabled(ID_SET1));
    view->flags = 0x300000;
    frame->RefreshInterface();
    EXPECT_TRUE(frame->Commands().Action(ID_CHANGE_PALETTE)->isEnabled());
}

TEST_F(MainFrameTest, PaletteCommandsBecomeTheViewsPaletteSourceCalls)
{
    view->flags = 0x300000;
    const struct {
        uint32_t id;
        const char* call;
    } cases[] = {
        {ID_SET1, "set 3"},      {ID_SET2, "set 4"},         {ID_SET3, "set 5"},
        {ID_SET4, "set 6"},      {ID_SET1_KEY, "set 3"},     {ID_SET2_KEY, "set 4"},
        {ID_SET3_KEY, "set 5"},  {ID_SET4_KEY, "set 6"},     {ID_NEXT_PALETTE, "step 1"},
        {ID_CHANGE_PALETTE, "step 1"}, {ID_EDIT_COPY, "step 1"}, {ID_EDIT_CUT, "step -1"},
    };
    for (const auto& c : cases) {
        view->calls.clear();
        ASSERT_TRUE(frame->ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(view->calls, std::vector<std::string>{c.call}) << c.id;
    }
}

TEST_F(MainFrameTest, TryBecomesStopWhileBusy)
{
    view->flags = 0;
    EXPECT_FALSE(Enabled(ID_TRY));
    view->flags = 0x1000000;
    EXPECT_TRUE(Enabled(ID_TRY));
    ASSERT_TRUE(frame->ExecuteCommand(ID_TRY));
    EXPECT_EQ(view->commands.back(), 0x1000000);

    view->flags = 0;
    frame->frameFlags.fetch_or(FRAME_BUSY);
    EXPECT_TRUE(Enabled(ID_TRY));
    EXPECT_TRUE(frame->frameFlags.load() & FRAME_TRY_STOP);
    ASSERT_TRUE(frame->ExecuteCommand(ID_TRY));
    EXPECT_EQ(view->commands.back(), int32_t(0x80000000u));
    frame->frameFlags.fetch_and(~FRAME_BUSY);
    frame->RefreshInterface();
    EXPECT_FALSE(frame->frameFlags.load() & FRAME_TRY_STOP);
}

TEST_F(MainFrameTest, CommandsOfLaterDialogsAreDisabled)
{
    for (uint32_t id : {ID_GALLERY, ID_EDIT_PASTE, ID_EDIT_UNDO})
        EXPECT_FALSE(Enabled(id)) << id;
    for (uint32_t id : {ID_APP_ABOUT, ID_HELP, ID_DOCUMENT, ID_OPTIONS, ID_PARAMS, ID_PALETTE})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_REFRESH));
    EXPECT_TRUE(Enabled(ID_LOAD_PALETTE));
}

TEST_F(MainFrameTest, PaletteDialogEditsTheActivePaletteAndTheViewFollows)
{
    const uint32_t flags = GlobalFlags.load();
    GlobalFlags = flags | GF_BASE_OPTION;
    view->locator = 40 << 16 | 60;
    const int32_t iterations = frame->ActivePicture().options[OO_ITERAT];
    // From the menu: a spin, then "<-Get" closes it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CPaletteDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Spin(IDC_PAL_ITERAT_SPIN, -1);
        QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PAL_GET), Qt::LeftButton);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_PALETTE));
    EXPECT_EQ(frame->ActivePicture().options[OO_ITERAT], iterations + 1);
    EXPECT_EQ(frame->PaletteBar().CounterText(false).trimmed().toInt(), iterations + 1);
    EXPECT_EQ(frame->ActivePicture().intParams[IP_BASE_X], 40);
    EXPECT_EQ(frame->ActivePicture().intParams[IP_BASE_Y], 60);
    EXPECT_GE(view->paletteEdits, 2);
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back(), "clear locator");

    // A right click on the bar opens it too; "EX" leaves the locator alone.
    view->calls.clear();
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* dialog = qobject_cast<CPaletteDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = true;
        QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PAL_EXIT), Qt::LeftButton);
    });
    QTest::mouseClick(&frame->PaletteBar(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(view->calls.empty());
    GlobalFlags = flags;
}

TEST_F(MainFrameTest, BitmapCommandsNeedACurrentPictureAndCreateAnIdleWorker)
{
    struct Case {
        uint32_t viewFlags;
        bool busy;
        bool create, preview;
    };
    const Case cases[] = {
        {0, false, false, false},
        {DOC_HAS_CURRENT, false, true, true},
        {DOC_HAS_CURRENT, true, false, true},
        {0, true, false, false},
    };
    for (const Case& c : cases) {
        view->flags = c.viewFlags;
        if (c.busy) frame->frameFlags.fetch_or(FRAME_BUSY);
        else frame->frameFlags.fetch_and(~FRAME_BUSY);
        EXPECT_EQ(Enabled(ID_CREATE_BITMAP), c.create) << c.viewFlags << " " << c.busy;
        EXPECT_EQ(Enabled(ID_PREVIEW_BITMAP), c.preview) << c.viewFlags << " " << c.busy;
    }
    frame->frameFlags.fetch_and(~FRAME_BUSY);
    view->flags = DOC_HAS_CURRENT;
    ASSERT_TRUE(frame->ExecuteCommand(ID_PREVIEW_BITMAP));
    ASSERT_TRUE(frame->ExecuteCommand(ID_CREATE_BITMAP));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"preview bitmap", "create bitmap"}));
}

TEST_F(MainFrameTest, BitmapFileNameIsKeptAndStoredOnlyWhenRegistered)
{
    frame->KeepBitmapFileName("/pics/a.png");
    EXPECT_EQ(frame->BitmapFileName(), "/pics/a.png");
    frame->SaveSettings();
    EXPECT_EQ(store.values.count("BitmapFile"), 0u);
    SetFlags(GF_REGISTERED);
    frame->SaveSettings();
    EXPECT_EQ(store.values["BitmapFile"], "/pics/a.png");
    store.writable = false;
    frame->KeepBitmapFileName("/pics/b.bmp");
    frame->SaveSettings();
    EXPECT_TRUE(frame->frameFlags.load() & FRAME_URGENT);
    EXPECT_NE(frame->Ticks(), nullptr);
}

TEST_F(MainFrameTest, FastEditOnlySwitchesOn)
{
    EXPECT_TRUE(Enabled(ID_FAST_EDIT));
    EXPECT_FALSE(frame->StateOf(ID_FAST_EDIT).checked);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FAST_EDIT));
    EXPECT_TRUE(Flags() & GF_FAST_EDIT);
    EXPECT_EQ(view->calls, std::vector<std::string>{"fast edit"});
    EXPECT_FALSE(Enabled(ID_FAST_EDIT));
    EXPECT_TRUE(frame->StateOf(ID_FAST_EDIT).checked);
}

TEST_F(MainFrameTest, FastEditThatFailsStaysOffAndSaysWhy)
{
    view->fastEditWorks = false;
    view->frame = frame.get();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FAST_EDIT));
    EXPECT_FALSE(Flags() & GF_FAST_EDIT);
    EXPECT_TRUE(Enabled(ID_FAST_EDIT));
    EXPECT_TRUE(UrgentOnMenuBar());
}

TEST_F(MainFrameTest, HelpTextReturnsToReadyAfterTenSeconds)
{
    EXPECT_EQ(frame->PaneText(0), "Ready");
    frame->ShowHelp(64);
    EXPECT_EQ(frame->PaneText(0), "Open an existing document");
    for (int k = 0; k < 79; ++k) tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Open an existing document");
    tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Ready");
    frame->ShowHelp(70);
    frame->ShowHelp(0);
    EXPECT_EQ(frame->PaneText(0), "");
    for (int k = 0; k < 4; ++k) tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Ready");
}

TEST_F(MainFrameTest, StatusPanesShowPictureNumberAndWork)
{
    EXPECT_EQ(frame->PaneText(1), "");
    doc.current = 4;
    frame->frameFlags.fetch_or(FRAME_BUSY);
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->PaneText(1), "Pic 5");
    EXPECT_EQ(frame->PaneText(2), "WAIT");
    EXPECT_TRUE(view->lastBusy);
    doc.current = 99999;
    frame->frameFlags.fetch_and(~FRAME_BUSY);
    for (int k = 0; k < 3; ++k) {
        frame->UpdateStatusPanes();
        EXPECT_EQ(frame->PaneText(2), "DONE") << k;
    }
    EXPECT_EQ(frame->PaneText(1), "Pic ~000");
    frame->UpdateStatusPanes();
    EXPECT_EQ(frame->PaneText(2), "");
    EXPECT_FALSE(frame->frameFlags.load() & FRAME_DONE);
    EXPECT_FALSE(view->lastBusy);
}

TEST_F(MainFrameTest, ReadOutShowsTheBarText)
{
    frame->SetBarText("X: -.5");
    EXPECT_EQ(frame->BarText(), "X: -.5");
}

TEST_F(MainFrameTest, UserMessagesReachTheViewExceptFifteen)
{
    frame->UserMessage(NOTICE_FIRST_IDLE);
    frame->UserMessage(15);
    frame->UserMessage(NOTICE_RENDER_ENDED);
    EXPECT_EQ(view->messages, (std::vector<int64_t>{NOTICE_FIRST_IDLE, NOTICE_RENDER_ENDED}));
}

TEST_F(MainFrameTest, MinimisingStopsTheRenderAndWantsTheTray)
{
    frame->show();
    frame->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_GE(view->notices.size(), 2u);
    EXPECT_EQ(view->notices[0], 16);
    EXPECT_EQ(view->notices[1], 512);
    EXPECT_TRUE(frame->trayWanted.load());
    frame->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->trayWanted.load());
}

TEST_F(MainFrameTest, NewAsksToSaveAModifiedDocument)
{
    doc.modified = true;
    saveAnswer = -1;
    EXPECT_FALSE(frame->Files().NewDocument());
    EXPECT_EQ(doc.news, 0);
    saveAnswer = 0;
    EXPECT_TRUE(frame->Files().NewDocument());
    EXPECT_EQ(doc.news, 1);
    EXPECT_EQ(saveQuestions, 2);
    EXPECT_EQ(view->commands.back(), 2);

    doc.modified = true;
    SetFlags(GF_NO_MODIFIED);
    EXPECT_TRUE(frame->Files().NewDocument());
    EXPECT_EQ(saveQuestions, 2);
}

TEST_F(MainFrameTest, SaveAsAddsTheExtensionAndRemembersTheFile)
{
    SetFlags(GF_REGISTERED);
    doc.count = 2;
    view->flags = DOC_CHANGED;
    chosenFile = "/tmp/zel_frame_test_doc";
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    ASSERT_EQ(doc.writes.size(), 1u);
    EXPECT_EQ(doc.writes[0], "/tmp/zel_frame_test_doc.zel");
    EXPECT_FALSE(doc.flagsAtWrite[0] & GF_SAVE_SETTINGS);
    EXPECT_EQ(frame->Files().Path(), "/tmp/zel_frame_test_doc.zel");
    EXPECT_EQ(frame->Files().RecentFiles(), std::vector<std::string>{"/tmp/zel_frame_test_doc.zel"});
    EXPECT_EQ(frame->windowTitle(), "zel_frame_test_doc.zel - Zelvista");
}

// The view's copy of the document bits is brought up to date only by view commands; Save and
// Open follow the document itself, so a save shows at once.
TEST_F(MainFrameTest, SaveAndOpenFollowTheDocumentRightAfterASave)
{
    doc.count = 2;
    doc.status = DOC_CHANGED;
    view->flags = DOC_CHANGED;
    chosenFile = "/tmp/zel_frame_test_saved";
    for (uint32_t command : {ID_FILE_SAVE_AS, ID_FILE_SAVE}) {
        SCOPED_TRACE(command);
        doc.status = DOC_CHANGED;
        ASSERT_TRUE(Enabled(ID_FILE_SAVE));
        ASSERT_FALSE(Enabled(ID_FILE_OPEN));
        ASSERT_TRUE(frame->ExecuteCommand(command));
        EXPECT_EQ(view->flags & DOC_CHANGED, DOC_CHANGED);   // the view has not been told
        EXPECT_FALSE(Enabled(ID_FILE_SAVE));
        EXPECT_TRUE(Enabled(ID_FILE_OPEN));
        EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    }
}

TEST_F(MainFrameTest, FailedSaveKeepsTheNameAndSaysSo)
{
    doc.writeOk = false;
    EXPECT_FALSE(frame->Files().SaveFile("/tmp/zel_frame_test_fail.zel"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Can't create /tmp/zel_frame_test_fail.zel");
    EXPECT_EQ(frame->Files().Path(), "");
    EXPECT_TRUE(frame->Files().RecentFiles().empty());
}

// Before the user registers nothing is kept: no list in the menu, nothing in the store.
TEST_F(MainFrameTest, RecentFilesExistOnlyOnceRegistered)
{
    ASSERT_TRUE(frame->Files().OpenFile("/tmp/a.zel"));
    doc.count = 2;
    doc.status = DOC_CHANGED;
    chosenFile = "/tmp/zel_frame_test_unregistered.zel";
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));
    frame->RefreshInterface();
    EXPECT_TRUE(frame->Files().RecentFiles().empty());
    EXPECT_EQ(frame->Commands().Action(ID_FILE_MRU_FIRST)->text(), "Recent File");
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FIRST));
    EXPECT_TRUE(store.recent.empty());
}

TEST_F(MainFrameTest, RecentFilesKeepTheLastFourNewestFirst)
{
    SetFlags(GF_REGISTERED);
    for (const char* name : {"/tmp/a.zel", "/tmp/b.zel", "/tmp/c.zel", "/tmp/d.zel", "/tmp/e.zel", "/tmp/c.zel"})
        ASSERT_TRUE(frame->Files().OpenFile(name));
    EXPECT_EQ(frame->Files().RecentFiles(),
              (std::vector<std::string>{"/tmp/c.zel", "/tmp/e.zel", "/tmp/d.zel", "/tmp/b.zel"}));
    EXPECT_EQ(frame->Commands().Action(ID_FILE_MRU_FIRST)->text(), "&1 c.zel");
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_MRU_FIRST + 2));
    EXPECT_EQ(doc.reads.back(), "/tmp/d.zel");
    EXPECT_EQ(store.recent, (std::vector<std::string>{"/tmp/d.zel", "/tmp/c.zel", "/tmp/e.zel", "/tmp/b.zel"}));
}

TEST_F(MainFrameTest, RecentFileEntriesAreShownAndHiddenNotRemade)
{
    auto entries = [&] {
        std::vector<std::pair<QString, bool>> shown;
        for (uint32_t id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
            const QAction* action = frame->Commands().Action(id);
            shown.emplace_back(action ? action->text() : QString("(none)"), action && action->isVisible());
        }
        return shown;
    };
    using Shown = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(entries(), (Shown{{"Recent File", true}, {"", false}, {"", false}, {"", false}}));
    EXPECT_FALSE(Enabled(ID_FILE_MRU_FIRST));
    const QAction* third = frame->Commands().Action(ID_FILE_MRU_FIRST + 2);

    frame->Files().SetRecentFiles({"/tmp/a.zel", "/tmp/b.zel"});
    frame->RefreshInterface();
    EXPECT_EQ(entries(), (Shown{{"&1 a.zel", true}, {"&2 b.zel", true}, {"", false}, {"", false}}));
    frame->Files().SetRecentFiles({"/tmp/c.zel", "/tmp/d.zel", "/tmp/e.zel", "/tmp/f.zel"});
    frame->RefreshInterface();
    EXPECT_EQ(entries(),
              (Shown{{"&1 c.zel", true}, {"&2 d.zel", true}, {"&3 e.zel", true}, {"&4 f.zel", true}}));
    EXPECT_EQ(frame->Commands().Action(ID_FILE_MRU_FIRST + 2), third);
    // In the File menu, in order, right after the first.
    const QList<QAction*> menu = frame->Commands().MenuOf(ID_FILE_MRU_FIRST)->actions();
    const qsizetype at = menu.indexOf(frame->Commands().Action(ID_FILE_MRU_FIRST));
    for (uint32_t k = 1; k < 4; ++k)
        EXPECT_EQ(menu.value(at + k), frame->Commands().Action(ID_FILE_MRU_FIRST + k)) << k;
    frame->Files().SetRecentFiles({});
    frame->RefreshInterface();
    EXPECT_EQ(entries(), (Shown{{"Recent File", true}, {"", false}, {"", false}, {"", false}}));
}

TEST_F(MainFrameTest, RegisteredRecentFilesAreStored)
{
    SetFlags(GF_REGISTERED);
    ASSERT_TRUE(frame->Files().OpenFile("/tmp/a.zel"));
    EXPECT_EQ(store.recent, (std::vector<std::string>{"/tmp/a.zel"}));
}

TEST_F(MainFrameTest, AFileNotReadKeepsTheDocumentAndItsName)
{
    SetFlags(GF_REGISTERED);
    ASSERT_TRUE(frame->Files().OpenFile("/tmp/a.zel"));
    doc.readOutcome = ReadOutcome::NotRead;
    EXPECT_FALSE(frame->Files().OpenFile("/tmp/missing.zel"));
    EXPECT_EQ(frame->Files().Path(), "/tmp/a.zel");
    EXPECT_EQ(frame->Files().RecentFiles(), std::vector<std::string>{"/tmp/a.zel"});
}

TEST_F(MainFrameTest, ADamagedFileLeavesTheDocumentUntitled)
{
    ASSERT_TRUE(frame->Files().OpenFile("/tmp/a.zel"));
    doc.readOutcome = ReadOutcome::Damaged;
    EXPECT_FALSE(frame->Files().OpenFile("/tmp/short.zel"));
    EXPECT_EQ(frame->Files().Path(), "");
    EXPECT_EQ(frame->windowTitle(), "Untitled - Zelvista");
}

TEST_F(MainFrameTest, AMissingRecentFileLeavesTheList)
{
    const QString path = QDir::temp().filePath("zel_frame_test_recent.zel");
    QFile(path).remove();
    frame->Files().SetRecentFiles({path.toStdString(), "/tmp/b.zel"});
    doc.readOutcome = ReadOutcome::NotRead;
    EXPECT_TRUE(frame->ExecuteCommand(ID_FILE_MRU_FIRST));
    EXPECT_EQ(frame->Files().RecentFiles(), std::vector<std::string>{"/tmp/b.zel"});
}

TEST_F(MainFrameTest, LoadPaletteReadsPalettesOnlyAndKeepsTheName)
{
    ASSERT_TRUE(frame->Files().OpenFile("/tmp/a.zel"));
    chosenFile = "/tmp/p.zel";
    ASSERT_TRUE(frame->ExecuteCommand(ID_LOAD_PALETTE));
    EXPECT_TRUE(doc.flagsAtRead.back() & GF_PALETTES_ONLY);
    EXPECT_FALSE(Flags() & GF_PALETTES_ONLY);
    EXPECT_EQ(frame->Files().Path(), "/tmp/a.zel");
}

TEST_F(MainFrameTest, WhatReplacesThePictureDropsTheSelection)
{
    const struct {
        const char* name;
        std::function<void()> act;
        bool drops;
    } cases[] = {
        {"New", [&] { frame->Files().NewDocument(); }, true},
        {"Open", [&] { frame->Files().OpenFile("/tmp/a.zel"); }, true},
        {"a damaged file", [&] {
             doc.readOutcome = ReadOutcome::Damaged;
             frame->Files().OpenFile("/tmp/short.zel");
         }, true},
        {"a file not read", [&] {
             doc.readOutcome = ReadOutcome::NotRead;
             frame->Files().OpenFile("/tmp/missing.zel");
         }, false},
        {"Load palette", [&] {
             chosenFile = "/tmp/p.zel";
             frame->ExecuteCommand(ID_LOAD_PALETTE);
         }, false},
    };
    for (const auto& c : cases) {
        doc.readOutcome = ReadOutcome::Read;
        view->calls.clear();
        view->commands.clear();
        c.act();
        const std::vector<std::string> expected =
            c.drops ? std::vector<std::string>{"drop selection"} : std::vector<std::string>{};
        EXPECT_EQ(view->calls, expected) << c.name;
        // The redraw that follows comes after the selection is gone.
        EXPECT_EQ(view->commands, std::vector<int32_t>{VC_REDRAW}) << c.name;
    }
}

TEST_F(MainFrameTest, ModesOfAFailedReadDoNotLinger)
{
    doc.readOutcome = ReadOutcome::NotRead;
    SetFlags(GF_MERGE);
    frame->Files().OpenFile("/tmp/nothing.zel");
    EXPECT_FALSE(Flags() & GF_READ_MODES);
}

TEST_F(MainFrameTest, AFileThatCannotBeReadIsSaidAtOnceAndStaysUnderUrgent)
{
    struct Case {
        ReadOutcome outcome;
        const char* documentSays;  // what the document adds to the message list, if anything
        const char* shown;         // what the user is shown at once; null for nothing
    };
    const Case cases[] = {
        {ReadOutcome::Read, nullptr, nullptr},
        {ReadOutcome::NotRead, "Can't open /tmp/zel_missing.zel", "Can't open /tmp/zel_missing.zel"},
        {ReadOutcome::Damaged, "Unexpected end of document /tmp/zel_missing.zel",
         "Unexpected end of document /tmp/zel_missing.zel"},
        {ReadOutcome::NotRead, nullptr, "Can't open /tmp/zel_missing.zel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "read");
        App().messageText.Clear();
        frame->AddMessage("An earlier problem", true);
        errors.clear();
        doc.readOutcome = c.outcome;
        doc.onRead = [&] {
            if (c.documentSays) {
                frame->AddMessage(c.documentSays, true);
            }
        };
        frame->Files().OpenFile("/tmp/zel_missing.zel");
        if (c.shown) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.shown);  // the earlier line is not repeated
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_TRUE(UrgentOnMenuBar());
        if (c.documentSays) {
            EXPECT_NE(App().messageText.Text().find(c.documentSays), std::string::npos);
        }
    }
}

TEST_F(MainFrameTest, FileDialogsHaveTheirTitlesAndStartInTheFolderLastUsed)
{
    const QString folder = QDir::temp().filePath("zel_frame_test_folder");
    QDir().mkpath(folder);
    SetFlags(GF_REGISTERED);

    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));  // cancelled: nothing remembered
    chosenFile = folder + "/a.zel";
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
    ASSERT_TRUE(frame->ExecuteCommand(ID_LOAD_PALETTE));
    frame->ExecuteCommand(ID_FILE_NEW);
    doc.count = 2;
    view->flags = DOC_CHANGED;
    chosenFile.clear();
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE_AS));

    ASSERT_EQ(fileRequests.size(), 4u);
    EXPECT_EQ(fileRequests[0].title, "Open");
    EXPECT_FALSE(fileRequests[0].save);
    EXPECT_EQ(fileRequests[0].start, QDir::currentPath());
    EXPECT_EQ(fileRequests[2].title, "Load palette");
    EXPECT_EQ(fileRequests[2].start, folder);
    EXPECT_EQ(fileRequests[3].title, "Save As");
    EXPECT_TRUE(fileRequests[3].save);
    EXPECT_EQ(fileRequests[3].start, folder + "/Untitled.zel");
    EXPECT_EQ(store.values[kValueLastFolder], folder.toStdString());

    // The next run starts there too, but only while the settings are stored.
    CMainFrame next(tick, &store);
    std::vector<CMainFrame::FileRequest> seen;
    next.prompts.chooseFile = [&](const CMainFrame::FileRequest& request) {
        seen.push_back(request);
        return QString();
    };
    next.SetDocument(&doc);
    next.ExecuteCommand(ID_FILE_OPEN);
    ClearFlags(GF_REGISTERED);
    CMainFrame unregistered(tick, &store);
    unregistered.prompts.chooseFile = next.prompts.chooseFile;
    unregistered.SetDocument(&doc);
    unregistered.ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].start, folder);
    EXPECT_EQ(seen[1].start, QDir::currentPath());
    QDir(folder).removeRecursively();
}

TEST_F(MainFrameTest, DroppedFilesMergeOnceTheSettingsFileWasRead)
{
    auto drop = [&](const char* path) { frame->OpenDroppedFiles({QUrl::fromLocalFile(path)}); };
    drop("/tmp/one.zel");
    ASSERT_EQ(doc.flagsAtRead.size(), 1u);
    EXPECT_FALSE(doc.flagsAtRead[0] & GF_MERGE);
    SetFlags(GF_SETTINGS_READ);
    drop("/tmp/two.zel");
    ASSERT_EQ(doc.flagsAtRead.size(), 2u);
    EXPECT_TRUE(doc.flagsAtRead[1] & GF_MERGE);
    EXPECT_FALSE(Flags() & GF_MERGE);
    EXPECT_EQ(frame->Files().Path(), "/tmp/one.zel");
}

TEST_F(MainFrameTest, ClosingWritesTheSettingsFileWithTheSpareColours)
{
    qputenv("ZEL_TEST_SETTINGS", "/tmp/zel_frame_settings");
    App().stored.zelIni = "${ZEL_TEST_SETTINGS}/ZelIni.Zel";
    App().announceChoice = 6;
    AppPictures()[AP_STORED_ANNOUNCE].xmax = 0.25;
    SetFlags(GF_SETTINGS_OK);
    frame->SpareColours()[0].color = 0x00123456;
    frame->SpareColours()[3].color = 0x00FFFFFF;
    doc.modified = true;
    SetFlags(GF_NO_MODIFIED);
    EXPECT_TRUE(frame->close());
    ASSERT_EQ(doc.writes.size(), 1u);
    EXPECT_EQ(doc.writes[0], "/tmp/zel_frame_settings/ZelIni.Zel");
    EXPECT_TRUE(doc.flagsAtWrite[0] & GF_SAVE_SETTINGS);
    EXPECT_FALSE(Flags() & GF_SAVE_SETTINGS);
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(AppPictures()[AP_SET1].xmax, double(0x123456));
    EXPECT_EQ(AppPictures()[AP_SET1].ymin, double(0xFFFFFF));
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE].xmax, 0.25);
}

TEST_F(MainFrameTest, ClosingCanBeCancelledAtTheSavePrompt)
{
    doc.modified = true;
    saveAnswer = -1;
    SetFlags(GF_SETTINGS_OK);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(doc.writes.empty());
}

TEST_F(MainFrameTest, ClosingWithoutTheSettingsFileWritesNothing)
{
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(doc.writes.empty());
}

TEST_F(MainFrameTest, AnnouncePictureFollowsTheChoice)
{
    App().announceChoice = 3;
    frame->FillPictures();
    Picture dark = TemplatePicture(TemplateId::Dark);
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], dark);
    Picture design = TemplatePicture(TemplateId::Design);
    EXPECT_EQ(frame->ActivePicture(), design);

    App().announceChoice = 6;
    AppPictures()[AP_STORED_ANNOUNCE].ymin = -0.5;
    frame->RebuildAnnounce();
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], AppPictures()[AP_STORED_ANNOUNCE]);
}

TEST_F(MainFrameTest, BarCheckMarksFollowTheBarsWhicheverWayTheyAreHidden)
{
    // Flat bars: the tool bar and the palette bar are bars of their own.
    frame.reset();
    GlobalFlags = GlobalFlags | GF_FLAT_BARS;
    frame = std::make_unique<CMainFrame>(tick, &store);
    frame->show();
    QToolBar* paletteBar = frame->findChild<QToolBar*>("paletteBar");
    ASSERT_NE(paletteBar, nullptr);
    QToolBar* toolBar = frame->findChild<QToolBar*>("toolBar");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(frame->StateOf(ID_VIEW_TOOLBAR).checked);
    EXPECT_TRUE(frame->StateOf(ID_VIEW_PALETTE_BAR).checked);
    ASSERT_TRUE(frame->ExecuteCommand(ID_VIEW_PALETTE_BAR));
    EXPECT_TRUE(paletteBar->isHidden());
    EXPECT_FALSE(frame->StateOf(ID_VIEW_PALETTE_BAR).checked);
    ASSERT_TRUE(frame->ExecuteCommand(ID_VIEW_PALETTE_BAR));
    EXPECT_FALSE(paletteBar->isHidden());
    ASSERT_TRUE(frame->ExecuteCommand(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(toolBar->isHidden());
    EXPECT_FALSE(frame->StateOf(ID_VIEW_TOOLBAR).checked);

    // The menu the window offers on a right click over its bars.
    std::unique_ptr<QMenu> popup(frame->createPopupMenu());
    if (popup) {
        for (QAction* action : popup->actions())
            if (action->text().contains("Palette")) action->trigger();
    }
    EXPECT_EQ(frame->StateOf(ID_VIEW_PALETTE_BAR).checked, !paletteBar->isHidden());
    EXPECT_EQ(bool(frame->frameFlags.load() & FRAME_PALBAR_ON), !paletteBar->isHidden());
}

TEST_F(MainFrameTest, WithoutFlatBarsThePaletteBarCarriesTheToolButtons)
{
    frame->show();
    EXPECT_EQ(frame->findChild<QToolBar*>("toolBar"), nullptr);
    QToolBar* host = frame->findChild<QToolBar*>("paletteBar");
    ASSERT_NE(host, nullptr);
    CPaletteBar& bar = frame->PaletteBar();
    QToolButton* back = bar.ToolButton(ID_BACK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    // The buttons follow their commands' enabled state.
    EXPECT_EQ(back->isEnabled(), Enabled(ID_BACK));
    EXPECT_EQ(bar.ToolButton(ID_REFRESH)->isEnabled(), Enabled(ID_REFRESH));

    struct Step {
        uint32_t command;
        bool tools, palette, hostShown;
    };
    const Step steps[] = {
        {ID_VIEW_PALETTE_BAR, true, false, true},
        {ID_VIEW_TOOLBAR, false, false, false},
        {ID_VIEW_PALETTE_BAR, false, true, true},
        {ID_VIEW_TOOLBAR, true, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        ASSERT_TRUE(frame->ExecuteCommand(step.command));
        EXPECT_EQ(frame->StateOf(ID_VIEW_TOOLBAR).checked, step.tools);
        EXPECT_EQ(frame->StateOf(ID_VIEW_PALETTE_BAR).checked, step.palette);
        EXPECT_EQ(bool(frame->frameFlags.load() & FRAME_TOOLBAR_ON), step.tools);
        EXPECT_EQ(bool(frame->frameFlags.load() & FRAME_PALBAR_ON), step.palette);
        EXPECT_EQ(bar.ToolsShown(), step.tools);
        EXPECT_EQ(bar.PaletteShown(), step.palette);
        EXPECT_EQ(!host->isHidden(), step.hostShown);
    }
}

TEST_F(MainFrameTest, TrayIsSilentlyAbsentWithoutANotificationArea)
{
    frame->ShowProgress(5, true);
    frame->ShowProgress(0, false);
    EXPECT_FALSE(frame->Tray().Shown());
    frame->ShowProgress(-1, false);
    for (int step = 0; step < kTraySteps; ++step) EXPECT_FALSE(TrayIcon::StepIcon(step).isNull());
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(MainFrameTest, AboutBoxShowsTheVersion)
{
    QString title, text;
    WhenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty()) text = label->text();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_APP_ABOUT));
    EXPECT_EQ(title, "About Zel");
    EXPECT_EQ(text, "Zel version 1.0.0 d:4");
    EXPECT_FALSE(GlobalFlags.load() & GF_HELP_MODE);
}

TEST_F(MainFrameTest, HelpOpensOneAboutBoxAtATime)
{
    int opened = 0;
    bool modeWhileOpen = false;
    WhenModal([&](QWidget* modal) {
        ++opened;
        modeWhileOpen = GlobalFlags.load() & GF_HELP_MODE;
        // A second help request while the first box is open does nothing.
        QWidget* before = modal;
        frame->ExecuteCommand(ID_HELP);
        EXPECT_EQ(QApplication::activeModalWidget(), before);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_HELP));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(modeWhileOpen);
    // Closing the box ends help mode, so help works again.
    EXPECT_FALSE(GlobalFlags.load() & GF_HELP_MODE);
    WhenModal([&](QWidget*) { ++opened; });
    frame->ExecuteCommand(ID_HELP);
    EXPECT_EQ(opened, 2);
}

// "&Params" shows the current picture's window; "EX" makes the edited window a new picture.
TEST_F(MainFrameTest, ParamsExAddsAPictureWithTheEditedWindow)
{
    RegisterMethods(Methods());
    doc.current = 0;
    doc.picture.xmax = 1.0;
    doc.picture.xmin = -3.0;
    doc.picture.ymax = 0.5;
    doc.picture.ymin = -1.5;
    QString centre;
    WhenModal([&](QWidget* modal) {
        auto* dialog = static_cast<CParamsDlg*>(modal);
        centre = dialog->Edit()->text();
        dialog->Edit()->setText("0.25");
        dialog->Spin(-1);
        dialog->Edit()->setText("-0.5");   // a range counts by its magnitude
        dialog->Exit();
    });
    view->commands.clear();
    ASSERT_TRUE(frame->ExecuteCommand(ID_PARAMS));
    EXPECT_EQ(centre, "-1.0");
    EXPECT_EQ(frame->ActivePicture().xmax, 0.75);
    EXPECT_EQ(frame->ActivePicture().xmin, -0.25);
    EXPECT_EQ(frame->ActivePicture().ymax, 0.5);
    EXPECT_EQ(frame->ActivePicture().ymin, -1.5);
    EXPECT_EQ(view->commands, std::vector<int32_t>{VC_SELECT});
}

TEST_F(MainFrameTest, ParamsDiscardChangesNothing)
{
    const Picture before = frame->ActivePicture();
    WhenModal([](QWidget* modal) {
        auto* dialog = static_cast<CParamsDlg*>(modal);
        dialog->Edit()->setText("2");
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    view->commands.clear();
    ASSERT_TRUE(frame->ExecuteCommand(ID_PARAMS));
    EXPECT_EQ(frame->ActivePicture(), before);
    EXPECT_TRUE(view->commands.empty());
}

TEST_F(MainFrameTest, ParamsLeaveTheGalleryFirst)
{
    RegisterMethods(Methods());
    ParamsModel model;
    model.ParamsFromPicture(doc.picture);
    model.InitParams(Methods());
    model.BuildTexts();
    view->flags |= VF_GALLERY;
    view->commands.clear();
    frame->ApplyParams(model);
    EXPECT_EQ(view->commands, (std::vector<int32_t>{VC_GALLERY, VC_SELECT}));
    EXPECT_EQ(frame->ActivePicture().xmax, doc.picture.xmax);
}

}  // namespace
}  // namespace zel
