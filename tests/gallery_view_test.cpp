#include "view/zel_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QCursor>
#include <QTest>

#include "document/document_dlg.h"
#include "document/zel_doc.h"
#include "engine/compute_level.h"
#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "tests/counting_engine.h"
#include "tests/view_fixture.h"
#include "view/view_text.h"

namespace zel {
namespace {

// A 400 x 300 view over a document of `pictures` small pictures, each with its own window.
class GalleryViewTest : public ViewFixture<> {
protected:
    GalleryViewTest() : ViewFixture(400, 300)
    {
        view->askDeleteOrErase = [this](QPoint) {
            ++popups;
            return answer;
        };
    }

    void AddPictures(int count)
    {
        for (int i = 0; i < count; ++i) {
            document.AddPicture();
            Picture& p = *document.CurrentPicture();
            p.Reset(&BuiltInTemplate(TemplateId::Default));
            p.options[OO_ITERAT] = 20;
            p.xmin = -2.0 + 0.01 * i;
        }
    }

    void StartUp(int pictures)
    {
        AddPictures(pictures);
        ViewFixture::StartUp();
    }

    // A command that renders a page; waits for all its thumbnails.
    void PageCommand(int32_t code)
    {
        const int before = engine->jobs;
        view->ViewCommand(code);
        ASSERT_TRUE(WaitIdle(before + view->Gallery().ThumbCount()));
    }

    GalleryGrid Grid() const { return ComputeGalleryGrid(400, 300, view->Gallery().MaxPerRow()); }
    QPoint CellCentre(int thumb) const
    {
        const PixelRect r = Grid().Cell(thumb);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(int thumb)
    {
        const QPoint c = CellCentre(thumb);
        view->MouseEvent(c.x(), c.y(), MOUSE_LEFT_DOWN, MK_LBUTTON);
        view->MouseEvent(c.x(), c.y(), MOUSE_LEFT_UP, 0);
    }
    void RightClick(int thumb)
    {
        const QPoint c = CellCentre(thumb);
        view->MouseEvent(c.x(), c.y(), MOUSE_RIGHT_DOWN, MK_RBUTTON);
        view->MouseEvent(c.x(), c.y(), MOUSE_RIGHT_UP, 0);
    }
    // The first picture of the page, by the caption number of entry 0.
    int32_t PageFirst() const { return int32_t(view->State().jobTable[0].jobFlags & 0xFFFF) - 1; }

    int32_t answer = ERASEDLG_NONE;
    int popups = 0;
};

TEST_F(GalleryViewTest, EnteringLaysOutAPageFromTheCurrentPicture)
{
    StartUp(30);
    const GalleryGrid grid = Grid();
    ASSERT_FALSE(grid.Empty());
    const int32_t page = grid.PageSize();
    ASSERT_LT(page, 30 - 12);
    document.SelectPicture(12);
    PageCommand(VC_GALLERY);

    EXPECT_TRUE(view->ViewFlags() & VF_GALLERY);
    EXPECT_FALSE(view->ViewFlags() & VF_SELECTABLE);
    ASSERT_EQ(view->Gallery().ThumbCount(), page);
    EXPECT_EQ(view->Gallery().ShownIndex(), 12);
    EXPECT_EQ(document.Remembered(), 12);
    for (int32_t i = 0; i < page; ++i) {
        SCOPED_TRACE(i);
        const RenderJob& entry = view->State().jobTable[size_t(i)];
        EXPECT_EQ(entry.jobFlags & ~JOB_BACKGROUND, 0x60000000u | uint32_t(12 + i + 1));
        EXPECT_EQ(entry.picture, document.PictureAt(12 + i));
        EXPECT_EQ(entry.rect, grid.Cell(i));
    }
    EXPECT_TRUE(view->State().jobTable[0].jobFlags & JOB_BACKGROUND);
    const RenderJob& end = view->State().jobTable[size_t(page)];
    EXPECT_TRUE(end.jobFlags & JOB_END);
    EXPECT_EQ(end.picture, document.PictureAt(12 + page));
    // The "Pic" pane follows the page.
    int32_t shown = -2;
    EXPECT_TRUE(view->GalleryShownIndex(shown));
    EXPECT_EQ(shown, 12);
}

TEST_F(GalleryViewTest, ADocumentThatFitsOnOnePageStartsAtItsFirstPicture)
{
    StartUp(5);
    document.SelectPicture(3);
    PageCommand(VC_GALLERY);
    EXPECT_EQ(view->Gallery().ThumbCount(), 5);
    EXPECT_EQ(PageFirst(), 0);
    EXPECT_EQ(document.Current(), 0);
    EXPECT_EQ(view->State().jobTable[5].picture, nullptr);
    EXPECT_TRUE(view->ViewFlags() & DOC_AT_END);
}

TEST_F(GalleryViewTest, PagingRunsToBothEndsOfTheCollection)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    const int32_t page = view->Gallery().ThumbCount();
    ASSERT_GT(page, 0);
    // Forward page by page, and once more at the end.
    std::vector<int32_t> firsts{PageFirst()};
    for (int step = 0; step < 30 / page + 1; ++step) {
        PageCommand(VC_FORWARD);
        firsts.push_back(PageFirst());
    }
    const int32_t lastFirst = (29 / page) * page;
    EXPECT_EQ(firsts.back(), lastFirst);
    EXPECT_EQ(firsts[1], page);
    EXPECT_EQ(view->Gallery().ThumbCount(), 30 - lastFirst);
    EXPECT_EQ(view->State().jobTable[size_t(view->Gallery().ThumbCount())].picture, nullptr);
    EXPECT_TRUE(view->ViewFlags() & DOC_AT_END);
    // Back page by page; back from the first page stays there (no current picture for a moment).
    PageCommand(VC_BACK);
    EXPECT_EQ(PageFirst(), lastFirst - page);
    for (int step = 0; step < 30 / page + 1; ++step)
        PageCommand(VC_BACK);
    EXPECT_EQ(PageFirst(), 0);
    EXPECT_EQ(document.Current(), 0);
    EXPECT_TRUE(view->ViewFlags() & DOC_AT_START);
}

TEST_F(GalleryViewTest, ClicksSelectMoveTheCheckAndOpen)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    Click(2);
    EXPECT_EQ(view->Gallery().Selected(), 2);
    EXPECT_EQ(view->Gallery().Marks(2), MARK_CHECK);
    EXPECT_EQ(document.Current(), 2);
    EXPECT_EQ(view->Gallery().ShownIndex(), 2);
    EXPECT_TRUE(view->ViewFlags() & VF_SELECTABLE);
    EXPECT_TRUE(view->ViewFlags() & uint32_t(VC_DELETE));
    // Another thumbnail takes the check mark.
    Click(4);
    EXPECT_EQ(view->Gallery().Marks(2), 0);
    EXPECT_EQ(view->Gallery().Marks(4), MARK_CHECK);
    EXPECT_EQ(document.Current(), 4);
    // A click between thumbnails drops the selection; the page's first is current again.
    view->MouseEvent(2, 2, MOUSE_LEFT_DOWN, MK_LBUTTON);
    view->MouseEvent(2, 2, MOUSE_LEFT_UP, 0);
    EXPECT_EQ(view->Gallery().Marks(4), 0);
    EXPECT_EQ(view->Gallery().Selected(), -1);
    EXPECT_EQ(view->Gallery().ShownIndex(), -1);
    EXPECT_EQ(document.Current(), 0);
    // A press moved off its thumbnail selects nothing.
    const QPoint from = CellCentre(1);
    const QPoint to = CellCentre(3);
    view->MouseEvent(from.x(), from.y(), MOUSE_LEFT_DOWN, MK_LBUTTON);
    view->MouseEvent(to.x(), to.y(), MOUSE_MOVE, MK_LBUTTON);
    view->MouseEvent(to.x(), to.y(), MOUSE_LEFT_UP, 0);
    EXPECT_EQ(view->Gallery().Selected(), -1);
    EXPECT_EQ(view->Gallery().Marks(3), 0);
    // A second click on the selected thumbnail opens its picture.
    Click(5);
    const int before = engine->jobs;
    Click(5);
    EXPECT_FALSE(view->ViewFlags() & VF_GALLERY);
    EXPECT_EQ(document.Current(), 5);
    ASSERT_TRUE(WaitIdle(before + 1));
    EXPECT_EQ(view->State().jobTable[ENTRY_PICTURE].picture, document.PictureAt(5));
    EXPECT_TRUE(view->State().jobTable[ENTRY_PICTURE].jobFlags & JobFlags(0, 1, 0, 0));
}

TEST_F(GalleryViewTest, HoverShowsThePicturesCentreAndRanges)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    const QPoint c = CellCentre(1);
    view->MouseEvent(c.x(), c.y(), MOUSE_MOVE, 0);
    EXPECT_EQ(view->Gallery().Hover(), 1);
    EXPECT_EQ(frame.barText, WindowText(document.PictureAt(1), 2));
    view->MouseEvent(1, 1, MOUSE_MOVE, 0);
    EXPECT_EQ(view->Gallery().Hover(), -1);
    EXPECT_EQ(frame.barText, "");
}

TEST_F(GalleryViewTest, TheCursorRefreshAfterARenderKeepsTheThumbnailsReadOut)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_TRUE(view->hasFocus());
    struct Case {
        QPoint at;
        int thumb;
    };
    const Case cases[] = {{CellCentre(1), 1}, {CellCentre(0), 0}, {QPoint(1, 1), -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thumb);
        QCursor::setPos(view->mapToGlobal(c.at));
        ASSERT_EQ(view->mapFromGlobal(QCursor::pos()), c.at);
        frame.barText = "stale";
        view->UpdateCursor(false);
        EXPECT_EQ(view->Gallery().Hover(), c.thumb);
        EXPECT_EQ(frame.barText, c.thumb >= 0 ? WindowText(document.PictureAt(c.thumb), 2) : "");
    }
}

TEST_F(GalleryViewTest, PopUpDeletesAndErasesWithACrossAndNoRender)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    const int32_t page = view->Gallery().ThumbCount();
    Picture* third = document.PictureAt(3);
    Picture* sixth = document.PictureAt(6);
    const int before = engine->jobs;

    // No selection: no pop-up.
    RightClick(3);
    EXPECT_EQ(popups, 0);
    // Keep: nothing changes.
    Click(3);
    answer = ERASEDLG_NONE;
    RightClick(3);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(document.PictureCount(), 30);
    EXPECT_EQ(view->Gallery().Marks(3), MARK_CHECK);

    answer = ERASEDLG_DELETE;
    RightClick(3);
    EXPECT_EQ(view->Gallery().Marks(3), MARK_CROSS);
    EXPECT_TRUE(view->State().jobTable[3].jobFlags & JOB_DELETED_MARK);
    EXPECT_EQ(document.DeletedCount(), 1);
    EXPECT_EQ(&document.DeletedAt(0), third);
    EXPECT_EQ(view->Gallery().Selected(), -1);
    EXPECT_EQ(view->Gallery().ShownIndex(), 0);
    EXPECT_TRUE(view->ViewFlags() & VF_GALLERY);
    // A crossed-out thumbnail can no longer be selected.
    Click(3);
    EXPECT_EQ(view->Gallery().Selected(), -1);
    EXPECT_EQ(view->Gallery().Marks(3), MARK_CROSS);

    Click(6);
    answer = ERASEDLG_ERASE;
    RightClick(6);
    EXPECT_EQ(view->Gallery().Marks(6), MARK_CROSS);
    EXPECT_EQ(document.ErasedCount(), 1);
    EXPECT_EQ(&document.ErasedAt(0), sixth);
    EXPECT_EQ(document.PictureCount(), 28);
    QTest::qWait(50);
    EXPECT_EQ(engine->jobs, before);

    // The next render draws the page without them.
    PageCommand(VC_REFRESH);
    EXPECT_EQ(view->Gallery().ThumbCount(), page);
    EXPECT_EQ(view->Gallery().Marks(3), 0);
    for (int32_t i = 0; i < view->Gallery().ThumbCount(); ++i) {
        EXPECT_NE(view->State().jobTable[size_t(i)].picture, third);
        EXPECT_NE(view->State().jobTable[size_t(i)].picture, sixth);
    }
}

TEST_F(GalleryViewTest, DeletingTheLastPictureLeavesTheGallery)
{
    StartUp(1);
    PageCommand(VC_GALLERY);
    Click(0);
    answer = ERASEDLG_ERASE;
    RightClick(0);
    EXPECT_EQ(document.PictureCount(), 0);
    EXPECT_FALSE(view->ViewFlags() & VF_GALLERY);
    EXPECT_EQ(view->Gallery().ThumbCount(), 0);
    // The announce picture is shown again.
    ASSERT_TRUE(WaitIdle(1));
    EXPECT_EQ(view->State().jobTable[ENTRY_PICTURE].picture, &AppPictures()[AP_ANNOUNCE]);
}

TEST_F(GalleryViewTest, StopSkipsTheThumbnailsLeft)
{
    StartUp(30);
    PageCommand(VC_GALLERY);
    view->ViewCommand(VC_STOP);
    EXPECT_TRUE(view->ViewFlags() & VF_SKIP_THUMBNAILS);
    EXPECT_TRUE(view->ViewFlags() & VF_GALLERY);
    // Try does nothing on a page.
    const uint32_t flags = view->ViewCommand(VC_TRY);
    EXPECT_TRUE(flags & VF_GALLERY);
    EXPECT_FALSE(flags & VF_TRY_SHOWN);
}

// A page of pictures whose points never escape (their window is not a number) at the largest
// limit, on the plain loop: one row of a thumbnail takes minutes. Stop turns the thumbnail being
// drawn and those left into placeholders at once, and leaving the gallery is as quick.
TEST_F(GalleryViewTest, StopReachesInsideAThumbnailsRow)
{
    const ComputeLevel level = ActiveComputeLevel();
    SetComputeLevel(ComputeLevel::Scalar);
    StartUp(6);
    // The first and the last picture stay quick: the gallery starts at the first, and the
    // single picture shown on leaving it is one of the two.
    for (int i = 1; i + 1 < document.PictureCount(); ++i) {
        Picture& p = *document.PictureAt(i);
        p.xmin = p.xmax = p.ymax = p.ymin = std::nan("");
        p.options[OO_ITERAT] = kMaxLimit;
    }
    for (int32_t leave : {VC_STOP, VC_GALLERY}) {
        SCOPED_TRACE(leave);
        if (view->ViewFlags() & VF_GALLERY) {
            view->ViewCommand(VC_GALLERY);
            ASSERT_TRUE(WaitIdle());
        }
        const int before = engine->jobs;
        view->ViewCommand(VC_GALLERY);
        ASSERT_TRUE(view->ViewFlags() & VF_GALLERY);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->jobs > before; }, kPatienceMs));
        QTest::qWait(50);  // well inside the first thumbnail's first row
        view->ViewCommand(leave);
        EXPECT_TRUE(WaitIdle());
    }
    SetComputeLevel(level);
}

TEST_F(GalleryViewTest, NoRoomGivesAnEmptyPageAndSaysSo)
{
    StartUp(30);
    PageCommand(VC_GALLERY);
    // Smaller than one thumbnail: the page is empty, nothing divides by zero.
    view->resize(120, 100);
    QTest::qWait(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->State().clientRect.Width() == 120; }, kPatienceMs));
    ASSERT_TRUE(WaitIdle(0));
    EXPECT_TRUE(view->ViewFlags() & VF_GALLERY);
    EXPECT_EQ(view->Gallery().ThumbCount(), 0);
    EXPECT_TRUE(view->State().jobTable[0].jobFlags & JOB_END);
    EXPECT_FALSE(frame.statusText.empty());
    view->MouseEvent(60, 50, MOUSE_LEFT_DOWN, MK_LBUTTON);
    view->MouseEvent(60, 50, MOUSE_LEFT_UP, 0);
    EXPECT_EQ(view->Gallery().Selected(), -1);
    PageCommand(VC_FORWARD);
    PageCommand(VC_BACK);
    EXPECT_EQ(view->Gallery().ThumbCount(), 0);
    // Room again: the page comes back.
    view->resize(400, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Gallery().ThumbCount() > 0; }, kPatienceMs));
}

TEST_F(GalleryViewTest, LeavingShowsTheCurrentPictureAgain)
{
    StartUp(30);
    document.SelectPicture(0);
    PageCommand(VC_GALLERY);
    Click(7);
    const int before = engine->jobs;
    view->ViewCommand(VC_GALLERY);
    EXPECT_FALSE(view->ViewFlags() & VF_GALLERY);
    EXPECT_TRUE(view->ViewFlags() & VF_SELECTABLE);
    ASSERT_TRUE(WaitIdle(before + 1));
    EXPECT_EQ(view->State().jobTable[ENTRY_PICTURE].picture, document.PictureAt(7));
    int32_t shown = 0;
    EXPECT_FALSE(view->GalleryShownIndex(shown));
    // No thumbnail entry is left behind the single picture's table.
    for (size_t i = 2; i < view->State().jobTable.size(); ++i)
        EXPECT_FALSE(view->State().jobTable[i].jobFlags & JOB_THUMBNAIL) << i;
}

}  // namespace
}  // namespace zel
