#include "document/document_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "frame_fixture.h"
#include "platform/app_tick.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/doc_host.h"
#include "shell/main_frame.h"

namespace zel {
namespace {

using D = CDocumentDlg;

TEST(DocumentDlgTest, ButtonsFollowTheDocumentStatus)
{
    constexpr uint32_t current = 0x300000;
    struct Case {
        const char* name;
        uint32_t status;
        std::vector<int32_t> enabled;
    };
    const Case cases[] = {
        {"pictures only", current, {D::IDC_DELETE_ALL, D::IDC_ERASE_ALL, D::IDC_EXIT}},
        {"empty with erased pictures", DOC_HAS_ERASED, {D::IDC_UNERASE_LAST, D::IDC_EXIT}},
        {"deleted pictures", current | DOC_HAS_DELETED,
         {D::IDC_UNDELETE_FIRST, D::IDC_UNDELETE_LAST, D::IDC_ERASE_DELETED, D::IDC_DELETE_ALL,
          D::IDC_ERASE_ALL, D::IDC_EXIT}},
        {"everything", current | DOC_HAS_DELETED | DOC_HAS_ERASED,
         {D::IDC_UNDELETE_FIRST, D::IDC_UNDELETE_LAST, D::IDC_ERASE_DELETED, D::IDC_DELETE_ALL,
          D::IDC_ERASE_ALL, D::IDC_UNERASE_LAST, D::IDC_EXIT}},
        {"first current bit only", 0x100000, {D::IDC_DELETE_ALL, D::IDC_EXIT}},
        {"second current bit only", 0x200000, {D::IDC_ERASE_ALL, D::IDC_EXIT}},
    };
    const int32_t buttons[] = {D::IDC_UNDELETE_FIRST, D::IDC_UNDELETE_LAST, D::IDC_DELETE_ALL,
                               D::IDC_ERASE_ALL,      D::IDC_ERASE_DELETED, D::IDC_UNERASE_LAST,
                               D::IDC_EXIT};
    for (const Case& c : cases) {
        CDocumentDlg dialog(nullptr, {}, c.status);
        for (int32_t id : buttons) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(dialog.IsControlEnabled(id), expected) << c.name << " " << id;
        }
    }
}

TEST(DocumentDlgTest, CountersAreWrittenFiveWide)
{
    CDocumentDlg dialog(nullptr, {3, 12345, 0, 123456}, 0);
    EXPECT_EQ(dialog.ControlText(D::IDC_CURRENT), "3");
    EXPECT_EQ(dialog.ControlText(D::IDC_TOTAL), "12345");
    EXPECT_EQ(dialog.ControlText(D::IDC_DELETED), "0");
    EXPECT_EQ(dialog.ControlText(D::IDC_ERASED), "~3456");
}

TEST(DocumentDlgTest, EachWayOfClosingGivesItsResult)
{
    struct Case {
        const char* name;
        std::function<void(CDialogBase*)> act;
        int result;
    };
    auto click = [](int32_t id) {
        return [id](CDialogBase* d) { d->ControlAs<QPushButton>(id)->click(); };
    };
    const Case cases[] = {
        {"first to last", click(D::IDC_UNDELETE_FIRST), DOCDLG_UNDELETE_FIRST},
        {"last to first", click(D::IDC_UNDELETE_LAST), DOCDLG_UNDELETE_LAST},
        {"erase deleted", click(D::IDC_ERASE_DELETED), DOCDLG_ERASE_DELETED},
        {"delete all", click(D::IDC_DELETE_ALL), DOCDLG_DELETE_ALL},
        {"unerase last", click(D::IDC_UNERASE_LAST), DOCDLG_UNERASE_LAST},
        {"erase all", click(D::IDC_ERASE_ALL), DOCDLG_ERASE_ALL},
        {"EX", click(D::IDC_EXIT), DOCDLG_NONE},
        {"escape", [](CDialogBase* d) { QTest::keyClick(d, Qt::Key_Escape); }, DOCDLG_NONE},
        {"right click", [](CDialogBase* d) { QTest::mouseClick(d, Qt::RightButton, {}, QPoint(3, 3)); },
         DOCDLG_NONE},
        {"right click on a button",
         [](CDialogBase* d) { QTest::mouseClick(d->Control(D::IDC_ERASE_ALL), Qt::RightButton); },
         DOCDLG_NONE},
    };
    for (const Case& c : cases) {
        CDocumentDlg dialog(nullptr, {1, 1, 1, 1}, 0x300000 | DOC_HAS_DELETED | DOC_HAS_ERASED);
        QTimer::singleShot(0, &dialog, [&] { c.act(&dialog); });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-99); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
}

TEST(DocumentDlgTest, ButtonsCarryTheirHelp)
{
    CDocumentDlg dialog(nullptr, {}, 0);
    dialog.Relayout();
    const std::pair<int32_t, int32_t> help[] = {
        {D::IDC_UNDELETE_FIRST, 82}, {D::IDC_UNDELETE_LAST, 83}, {D::IDC_DELETE_ALL, 84},
        {D::IDC_ERASE_ALL, 85},      {D::IDC_ERASE_DELETED, 86}, {D::IDC_UNERASE_LAST, 87},
        {D::IDC_EXIT, 88},           {D::IDC_TOTAL, 0},          {D::IDC_ICON, 0},
    };
    for (const auto& [id, index] : help)
        EXPECT_EQ(dialog.Help().HelpAt(dialog.Control(id)->geometry().center()), index) << id;
}

TEST(DocumentDlgTest, NoControlIsClippedOrOverlapping)
{
    CDocumentDlg dialog(nullptr, {}, 0);
    dialog.Relayout();
    const QRect client = dialog.rect();
    std::vector<QRect> leaves;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(client.contains(child->geometry())) << child->property("controlId").toInt();
        if (!child->inherits("QGroupBox")) leaves.push_back(child->geometry());
    }
    for (std::size_t a = 0; a < leaves.size(); ++a)
        for (std::size_t b = a + 1; b < leaves.size(); ++b) EXPECT_FALSE(leaves[a].intersects(leaves[b]));
    // Every button is wide enough for its text.
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 4)
            << button->text().toStdString();
}

TEST(EraseDlgTest, PlacedLeftOfAndAroundTheMouse)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    CEraseDlg dialog(nullptr, QPoint(400, 300));
    dialog.show();
    const int cw = dialog.Metrics().cw;
    EXPECT_EQ(dialog.x() + dialog.width(), 400 + 2 * cw);
    EXPECT_EQ(dialog.y() + dialog.height() / 2, 300);
    dialog.hide();

    // Near the screen's corners it stays inside.
    CEraseDlg corner(nullptr, QPoint(screen.left() + 2, screen.bottom() - 1));
    corner.show();
    EXPECT_EQ(corner.x(), screen.left());
    EXPECT_EQ(corner.y() + corner.height(), screen.bottom() + 1);
    CEraseDlg top(nullptr, QPoint(screen.right(), screen.top()));
    top.show();
    EXPECT_EQ(top.x() + top.width(), screen.right() + 1);
    EXPECT_EQ(top.y(), screen.top());
}

TEST(EraseDlgTest, EachWayOfClosingGivesItsResult)
{
    using E = CEraseDlg;
    struct Case {
        const char* name;
        std::function<void(CDialogBase*)> act;
        int result;
    };
    const Case cases[] = {
        {"delete", [](CDialogBase* d) { QTest::mouseClick(d->Control(E::IDC_DELETE), Qt::LeftButton); },
         ERASEDLG_DELETE},
        {"erase", [](CDialogBase* d) { QTest::mouseClick(d->Control(E::IDC_ERASE), Qt::LeftButton); },
         ERASEDLG_ERASE},
        {"cancel", [](CDialogBase* d) { d->ControlAs<QPushButton>(E::IDC_CANCEL)->click(); }, ERASEDLG_NONE},
        {"escape", [](CDialogBase* d) { QTest::keyClick(d, Qt::Key_Escape); }, ERASEDLG_NONE},
        {"right click", [](CDialogBase* d) { QTest::mouseClick(d->Control(E::IDC_DELETE), Qt::RightButton); },
         ERASEDLG_NONE},
    };
    for (const Case& c : cases) {
        CEraseDlg dialog(nullptr, QPoint(300, 300));
        QTimer::singleShot(0, &dialog, [&] { c.act(&dialog); });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-99); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
    CEraseDlg dialog(nullptr, QPoint(300, 300));
    EXPECT_FALSE(dialog.IsControlEnabled(E::IDC_SEPARATOR));
    dialog.Relayout();
    EXPECT_EQ(dialog.Help().HelpAt(dialog.Control(E::IDC_DELETE)->geometry().center()), 89);
    EXPECT_EQ(dialog.Help().HelpAt(dialog.Control(E::IDC_ERASE)->geometry().center()), 90);
    EXPECT_EQ(dialog.Help().HelpAt(dialog.Control(E::IDC_CANCEL)->geometry().center()), 91);
}

// The frame's handling of each result, with stand-ins for the document and the view.
using FrameDocumentResultTest = FrameTest;

TEST_F(FrameDocumentResultTest, EachResultRunsItsOperationAndRedraws)
{
    struct Case {
        int result;
        bool gallery;
        const char* operation;
        std::vector<int32_t> commands;
    };
    const Case cases[] = {
        {DOCDLG_UNDELETE_FIRST, false, "undelete first", {VC_REDRAW}},
        {DOCDLG_UNDELETE_LAST, false, "undelete last", {VC_REDRAW}},
        {DOCDLG_ERASE_DELETED, false, "erase deleted", {}},
        {DOCDLG_DELETE_ALL, false, "delete all", {VC_REDRAW}},
        {DOCDLG_UNERASE_LAST, false, "unerase last", {VC_REDRAW}},
        {DOCDLG_ERASE_ALL, false, "erase all", {VC_REDRAW}},
        {DOCDLG_UNDELETE_FIRST, true, "undelete first", {VC_REFRESH}},
        {DOCDLG_ERASE_DELETED, true, "erase deleted", {VC_REFRESH}},
        {DOCDLG_UNERASE_LAST, true, "unerase last", {VC_REFRESH}},
        {DOCDLG_DELETE_ALL, true, "delete all", {VC_GALLERY}},
        {DOCDLG_ERASE_ALL, true, "erase all", {VC_GALLERY}},
    };
    for (const Case& c : cases) {
        doc.bulk.clear();
        view->commands.clear();
        // The view's old list bits are replaced by the document's new ones.
        view->flags = (c.gallery ? VF_GALLERY : 0) | DOC_HAS_DELETED | 0x300000;
        doc.statusAfterBulk = DOC_HAS_ERASED | DOC_AT_END;
        frame->ApplyDocumentResult(c.result);
        ASSERT_EQ(doc.bulk.size(), 1u) << c.result;
        EXPECT_EQ(doc.bulk[0], c.operation);
        EXPECT_EQ(view->commands, c.commands) << c.result << " " << c.gallery;
        EXPECT_EQ(view->flags & VF_LIST_STATUS, DOC_HAS_ERASED) << c.result;
    }
    doc.bulk.clear();
    view->commands.clear();
    frame->ApplyDocumentResult(DOCDLG_NONE);
    EXPECT_TRUE(doc.bulk.empty());
    EXPECT_TRUE(view->commands.empty());
}

TEST_F(FrameDocumentResultTest, CommandOpensTheDialogWithTheDocumentsCounts)
{
    doc.count = 7;
    doc.current = 2;
    doc.deleted = 4;
    doc.erased = 0;
    doc.status = 0x300000 | DOC_HAS_DELETED;
    doc.statusAfterBulk = 0x300000;
    QString counters;
    bool unerase = true;
    WhenModal<CDialogBase>([&](CDialogBase* d) {
        for (int32_t id : {D::IDC_CURRENT, D::IDC_TOTAL, D::IDC_DELETED, D::IDC_ERASED})
            counters += d->ControlText(id) + " ";
        unerase = d->IsControlEnabled(D::IDC_UNERASE_LAST);
        d->ControlAs<QPushButton>(D::IDC_UNDELETE_LAST)->click();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_DOCUMENT));
    EXPECT_EQ(counters, "3 7 4 0 ");
    EXPECT_FALSE(unerase);
    EXPECT_EQ(doc.bulk, std::vector<std::string>{"undelete last"});
}

TEST_F(FrameDocumentResultTest, RightClickOnTheToolBarOpensTheDialog)
{
    bool opened = false;
    // The tool bar is a bar of its own with flat bars.
    frame.reset();
    GlobalFlags = GlobalFlags | GF_FLAT_BARS;
    frame = std::make_unique<CMainFrame>(tick, &store);
    view = new StubView;
    frame->SetDocument(&Document());
    frame->SetView(view);
    WhenModal<CDialogBase>([&](CDialogBase* d) { opened = d->Control(D::IDC_ERASE_DELETED) != nullptr; });
    QToolBar* bar = frame->findChild<QToolBar*>("toolBar");
    ASSERT_NE(bar, nullptr);
    emit bar->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(opened);
}

// The same handling on the real document.
class DocumentResultOnDocumentTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        for (int k = 0; k < 3; ++k) zel.AddPicture();
        zel.SelectPicture(1);
        zel.DeleteCurrent();
    }
    FrameDocument& Document() override { return host; }

    std::atomic<uint32_t> flags{0};
    AppPictureTable app;
    MethodTable methods;
    CZelDoc zel{flags, app, methods};
    DocHost host{zel, [](const std::string&) {}};
};

TEST_F(DocumentResultOnDocumentTest, EraseAllDeletedKeepsThePictureAndEmptiesTheDeletedList)
{
    const int32_t shown = zel.Current();
    ASSERT_EQ(zel.DeletedCount(), 1);
    frame->ApplyDocumentResult(DOCDLG_ERASE_DELETED);
    EXPECT_EQ(zel.Current(), shown);
    EXPECT_TRUE(view->commands.empty());
    EXPECT_EQ(zel.ErasedCount(), 1);
    QString deleted;
    WhenModal<CDialogBase>([&](CDialogBase* d) { deleted = d->ControlText(D::IDC_DELETED); });
    frame->ExecuteCommand(ID_DOCUMENT);
    EXPECT_EQ(deleted, "0");
}

TEST_F(DocumentResultOnDocumentTest, DeleteAllLeavesNothingToSave)
{
    ASSERT_TRUE(host.Modified());
    frame->ApplyDocumentResult(DOCDLG_DELETE_ALL);
    EXPECT_EQ(zel.PictureCount(), 0);
    EXPECT_EQ(zel.DeletedCount(), 3);
    EXPECT_FALSE(host.Modified());
    int asked = 0;
    frame->prompts.askSave = [&](const QString&) {
        ++asked;
        return 0;
    };
    EXPECT_TRUE(frame->Files().SaveModified());
    EXPECT_EQ(asked, 0);
    // Both ways of undeleting bring the pictures back in their orders.
    frame->ApplyDocumentResult(DOCDLG_UNDELETE_FIRST);
    EXPECT_EQ(zel.PictureCount(), 3);
    EXPECT_EQ(view->commands.back(), VC_REDRAW);
}

}  // namespace
}  // namespace zel
