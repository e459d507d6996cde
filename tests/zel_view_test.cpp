#include "view/zel_view.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "palette/palette_model.h"
#include "tests/counting_engine.h"
#include "tests/view_fixture.h"
#include "view/view_text.h"

namespace zel {
namespace {

// A 200 x 150 view of the plane -2..2 by -1.5..1.5: 0.02 per pixel on both axes.
class ZelViewTest : public ViewFixture<> {
protected:
    ZelViewTest() : ViewFixture(200, 150)
    {
        Picture& announce = AppPictures()[AP_ANNOUNCE];
        announce.xmin = -2.0;
        announce.xmax = 2.0;
        announce.ymin = -1.5;
        announce.ymax = 1.5;
    }

    // The selection dragged over 10,20 - 110,95 of the announce picture.
    static void ExpectOutlinedWindow(const Picture* picture)
    {
        ASSERT_NE(picture, nullptr);
        EXPECT_NEAR(picture->xmin, -1.8, 1e-12);
        EXPECT_NEAR(picture->xmax, 0.2, 1e-12);
        EXPECT_NEAR(picture->ymax, 1.1, 1e-12);
        EXPECT_NEAR(picture->ymin, -0.4, 1e-12);
    }

    void Drag(int x1, int y1, int x2, int y2)
    {
        view->MouseEvent(x1, y1, MOUSE_LEFT_DOWN, MK_LBUTTON);
        view->MouseEvent((x1 + x2) / 2, (y1 + y2) / 2, MOUSE_MOVE, MK_LBUTTON);
        view->MouseEvent(x2, y2, MOUSE_MOVE, MK_LBUTTON);
        view->MouseEvent(x2, y2, MOUSE_LEFT_UP, 0);
    }

    void RightClick(int x, int y)
    {
        view->MouseEvent(x, y, MOUSE_RIGHT_DOWN, MK_RBUTTON);
        view->MouseEvent(x, y, MOUSE_RIGHT_UP, 0);
    }

    const Picture* Shown() const { return view->State().jobTable.at(ENTRY_PICTURE).picture; }
};

TEST_F(ZelViewTest, NoRenderUntilBothStartNoticesHaveArrived)
{
    Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->WorkerStartSeen(); }, kPatienceMs));
    QTest::qWait(50);
    EXPECT_EQ(engine->jobs, 0);
    view->UserMessage(NOTICE_FIRST_IDLE);
    ASSERT_TRUE(WaitIdle(1));
    QTest::qWait(100);
    EXPECT_EQ(engine->jobs, 1);
    EXPECT_EQ(Shown(), &AppPictures()[AP_ANNOUNCE]);
}

TEST_F(ZelViewTest, FirstIdleBeforeTheWorkerStartGivesOneFirstRender)
{
    view->UserMessage(NOTICE_FIRST_IDLE);
    Show();
    ASSERT_TRUE(WaitIdle(1));
    QTest::qWait(100);
    EXPECT_EQ(engine->jobs, 1);
}

TEST_F(ZelViewTest, FirstRenderPaintsThePictureOverTheBackground)
{
    StartUp();
    // Announce picture: the point 0 lies inside the set, the corner far outside it.
    EXPECT_EQ(view->Surface().PixelAt(100, 75), AppPictures()[AP_ANNOUNCE].upperColor.color);
    EXPECT_NE(view->Surface().PixelAt(100, 75), kViewBackground);
    const QImage grabbed = view->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(100, 75), view->Surface().Copy().pixelColor(100, 75));
}

TEST_F(ZelViewTest, DraggedRectangleThenSelectAddsThatWindow)
{
    StartUp();
    Drag(10, 20, 110, 95);
    EXPECT_TRUE(view->Selection().Valid());
    EXPECT_TRUE(view->Selection().Drawn());
    EXPECT_TRUE(view->ViewFlags() & VF_SELECTION);
    EXPECT_EQ(view->State().jobTable[ENTRY_SELECTION].rect, (PixelRect{10, 20, 110, 95}));
    view->ViewCommand(VC_SELECT);
    ASSERT_EQ(document.PictureCount(), 1);
    const Picture* added = document.CurrentPicture();
    ExpectOutlinedWindow(added);
    EXPECT_FALSE(view->ViewFlags() & VF_SELECTION);
    EXPECT_EQ(view->ViewFlags() & DOC_HAS_CURRENT, DOC_HAS_CURRENT);
    EXPECT_EQ(Shown(), added);
    ASSERT_TRUE(WaitIdle(2));
    EXPECT_FALSE(view->Selection().Drawn());
}

TEST_F(ZelViewTest, ASelectionPendingAcrossARedrawIsStillWhatSelectAdds)
{
    StartUp();
    Drag(10, 20, 110, 95);
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(WaitIdle(2));
    EXPECT_TRUE(view->ViewFlags() & VF_SELECTION);
    // The outline comes back over the picture drawn again.
    EXPECT_TRUE(view->Selection().Drawn());
    view->ViewCommand(VC_SELECT);
    ASSERT_EQ(document.PictureCount(), 1);
    ExpectOutlinedWindow(document.CurrentPicture());
}

TEST_F(ZelViewTest, ADroppedSelectionLeavesThePictureItsOwnWindow)
{
    StartUp();
    Drag(10, 20, 110, 95);
    view->DropSelection();
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(WaitIdle(2));
    EXPECT_FALSE(view->ViewFlags() & VF_SELECTION);
    EXPECT_FALSE(view->Selection().Drawn());
    view->ViewCommand(VC_SELECT);
    ASSERT_EQ(document.PictureCount(), 1);
    const Picture& announce = AppPictures()[AP_ANNOUNCE];
    const Picture* added = document.CurrentPicture();
    EXPECT_EQ((std::array{added->xmin, added->xmax, added->ymax, added->ymin}),
              (std::array{announce.xmin, announce.xmax, announce.ymax, announce.ymin}));
}

TEST_F(ZelViewTest, SelectionOutlineIsDrawnOverThePictureAndGoesWithIt)
{
    StartUp();
    Drag(10, 20, 110, 95);
    const QImage picture = view->Surface().Copy();
    // The grey pen 0x7F7F80 (red 0x80) combined by exclusive or.
    auto outlined = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return QColor(c.red() ^ 0x80, c.green() ^ 0x7F, c.blue() ^ 0x7F);
    };
    QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 50), outlined(10, 50));
    EXPECT_EQ(shot.pixelColor(60, 20), outlined(60, 20));
    EXPECT_EQ(shot.pixelColor(109, 94), outlined(109, 94));
    EXPECT_EQ(shot.pixelColor(11, 50), picture.pixelColor(11, 50));
    EXPECT_EQ(shot.pixelColor(110, 50), picture.pixelColor(110, 50));
    view->DropSelection();
    shot = view->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 50), picture.pixelColor(10, 50));
}

TEST_F(ZelViewTest, DragBackwardsSelectsTheSameRectangle)
{
    StartUp();
    Drag(110, 95, 10, 20);
    EXPECT_TRUE(view->Selection().Valid());
    EXPECT_EQ(view->State().jobTable[ENTRY_SELECTION].rect, (PixelRect{10, 20, 110, 95}));
}

// The cursor is confined to the client area while the left button drags: a drag that leaves
// the 200 x 150 view stops at its last pixel on that side.
TEST_F(ZelViewTest, DragLeavingTheViewStopsAtItsEdge)
{
    StartUp();
    const struct {
        int x1, y1, x2, y2;
        PixelRect selection;
    } drags[] = {
        {50, 40, 260, 90, {50, 40, 199, 90}},
        {50, 40, 100, 400, {50, 40, 100, 149}},
        {50, 40, -30, 90, {0, 40, 50, 90}},
        {50, 40, 100, -200, {50, 0, 100, 40}},
    };
    for (const auto& d : drags) {
        Drag(d.x1, d.y1, d.x2, d.y2);
        EXPECT_TRUE(view->Selection().Valid());
        EXPECT_EQ(view->State().jobTable[ENTRY_SELECTION].rect, d.selection);
    }
    // The last drag's centre (75, 20) in percent of 200 x 150.
    EXPECT_EQ(view->LocatorPercent(false), 37 << 16 | 13);
}

TEST_F(ZelViewTest, DragsUnderSixPixelsSelectNothing)
{
    StartUp();
    const int drags[][4] = {{10, 10, 15, 110}, {10, 10, 110, 15}, {40, 40, 40, 40}};
    for (const auto& d : drags) {
        Drag(d[0], d[1], d[2], d[3]);
        EXPECT_FALSE(view->Selection().Valid());
        EXPECT_FALSE(view->ViewFlags() & VF_SELECTION);
        EXPECT_EQ(view->LocatorPercent(false), -1);
    }
    Drag(10, 10, 16, 16);
    EXPECT_TRUE(view->Selection().Valid());
}

TEST_F(ZelViewTest, ShortDragShowsTheWholePictureCentreAndRanges)
{
    StartUp();
    view->activateWindow();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view.get(), QPoint(12, 60));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(15, 110));
    EXPECT_FALSE(view->Selection().Valid());
    EXPECT_EQ(frame.barText, ".00000000@2.000000000\r\n+.0000000@1.500000000");
}

TEST_F(ZelViewTest, SelectionTextStaysForTwoMovesAfterTheRelease)
{
    StartUp();
    view->activateWindow();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseMove(view.get(), QPoint(100, 50));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(150, 125));
    // Centre (-2 + 100 * 0.02, 1.5 - 75 * 0.02) = (0, 0), half-ranges 1 and 1.
    const std::string selection = ".00000000@1.000000000\r\n+.0000000@1.000000000";
    EXPECT_EQ(frame.barText, selection);
    QTest::mouseMove(view.get(), QPoint(151, 125));
    QTest::mouseMove(view.get(), QPoint(152, 125));
    EXPECT_EQ(frame.barText, selection);
    QTest::mouseMove(view.get(), QPoint(150, 75));
    EXPECT_EQ(frame.barText, "+1.000000000000\r\n+.0000000000000");
}

TEST_F(ZelViewTest, BothButtonsDropTheSelectionAndNothingElse)
{
    StartUp();
    Drag(10, 20, 110, 95);
    ASSERT_TRUE(view->ViewFlags() & VF_SELECTION);
    EXPECT_EQ(view->MouseEvent(50, 50, MOUSE_RIGHT_DOWN, MK_LBUTTON | MK_RBUTTON), 0);
    EXPECT_FALSE(view->ViewFlags() & VF_SELECTION);
    EXPECT_FALSE(view->Selection().Valid());
    EXPECT_FALSE(view->Selection().Drawn());
    EXPECT_FALSE(view->State().rightHeld);
    EXPECT_EQ(document.PictureCount(), 0);
}

TEST_F(ZelViewTest, LocatorIsTheSelectionCentreInPercent)
{
    StartUp();
    Drag(10, 20, 110, 95);
    EXPECT_EQ(view->LocatorPercent(false), 30 << 16 | 38);
    EXPECT_EQ(view->LocatorPercent(true), 30 << 16 | 38);
    EXPECT_EQ(view->LocatorPercent(false), -1);
}

TEST_F(ZelViewTest, TryThenRefreshOverTheSelection)
{
    StartUp();
    Drag(10, 20, 110, 95);
    view->ViewCommand(VC_TRY);
    EXPECT_TRUE(view->ViewFlags() & VF_TRY_SHOWN);
    EXPECT_TRUE(view->ViewFlags() & VF_SELECTION);
    EXPECT_EQ(view->State().jobTable[ENTRY_ACTIVE].rect, (PixelRect{11, 21, 109, 94}));
    ASSERT_TRUE(WaitIdle(2));
    // The try render leaves the outline alone and the selection is shown again.
    EXPECT_TRUE(view->Selection().Drawn());
    view->ViewCommand(VC_REFRESH);
    EXPECT_FALSE(view->ViewFlags() & VF_TRY_SHOWN);
    EXPECT_FALSE(view->Selection().Drawn());
    EXPECT_EQ(view->State().jobTable[ENTRY_PICTURE].jobFlags & 0xFFFF, 0x40u);
    ASSERT_TRUE(WaitIdle(3));
}

struct MoveStep {
    int32_t code;
    uint32_t status;     // the document bits of viewFlags afterwards
    int32_t current;     // the document's current index afterwards
    double shownMarker;  // xmin of the picture shown (the announce picture: -2)
};

TEST_F(ZelViewTest, BackForwardDeleteEraseUndeleteMoveThroughTheDocument)
{
    StartUp();
    for (double marker : {10.0, 11.0, 12.0}) {
        document.AddPicture();
        Picture* p = document.CurrentPicture();
        p->Reset(&BuiltInTemplate(TemplateId::Default));
        p->xmin = marker;
        p->xmax = marker + 1;
    }
    view->ViewCommand(VC_REDRAW);
    constexpr uint32_t C = DOC_CHANGED, E = DOC_AT_END, S = DOC_AT_START, H = DOC_HAS_CURRENT,
                       D = DOC_HAS_DELETED, R = DOC_HAS_ERASED;
    EXPECT_EQ(view->ViewFlags() & VF_DOC_STATUS, C | E | H);
    const MoveStep steps[] = {
        {VC_BACK, C | H, 1, 11.0},
        {VC_BACK, C | H, 0, 10.0},
        {VC_BACK, C | S, -1, -2.0},
        {VC_BACK, C | S, -1, -2.0},
        {VC_FORWARD, C | H, 0, 10.0},
        {VC_DELETE, C | H | D, 0, 11.0},
        {VC_ERASE, C | E | H | D | R, 0, 12.0},
        {VC_UNDELETE, C | E | H | R, 1, 10.0},
        {VC_FORWARD, C | E | H | R, 1, 10.0},
    };
    for (const MoveStep& step : steps) {
        SCOPED_TRACE(step.code);
        const uint32_t flags = view->ViewCommand(step.code);
        EXPECT_EQ(flags & VF_DOC_STATUS, step.status);
        EXPECT_EQ(document.Current(), step.current);
        EXPECT_EQ(Shown()->xmin, step.shownMarker);
        EXPECT_TRUE(flags & VF_SELECTABLE);
    }
    ASSERT_TRUE(WaitIdle(2));
}

TEST_F(ZelViewTest, RightClicksShiftTheProbeHistory)
{
    StartUp();
    probeHistory = {};
    // Corner (-2, 1.5): escapes at step 2, value 2 * 4 - 1; centre: inside; (-2, 0): value 8.
    RightClick(0, 0);
    EXPECT_EQ(view->Selection().ProbeValue(), 7);
    RightClick(100, 75);
    EXPECT_EQ(view->Selection().ProbeValue(), kProbeInside);
    RightClick(0, 75);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{7, kProbeInside, 8}));
    RightClick(0, 0);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{kProbeInside, 8, 7}));
}

TEST_F(ZelViewTest, RightPressShowsValueBetweenTheStatistics)
{
    StartUp();
    view->activateWindow();
    QTest::mousePress(view.get(), Qt::RightButton, {}, QPoint(100, 75));
    EXPECT_NE(frame.barText.find(">999999<"), std::string::npos) << frame.barText;
    EXPECT_EQ(frame.barText.find(':'), frame.barText.find("r:") + 1) << frame.barText;
    QTest::mouseRelease(view.get(), Qt::RightButton, {}, QPoint(100, 75));
    // (QTest takes the point 0, 0 for the widget's centre.) (-1.98, 1.48) escapes at step 2.
    QTest::mousePress(view.get(), Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_NE(frame.barText.find(">7:1<"), std::string::npos) << frame.barText;
    QTest::mouseRelease(view.get(), Qt::RightButton, {}, QPoint(1, 1));
    // Released: the point's coordinates.
    EXPECT_EQ(frame.barText, "-1.980000000000\r\n+1.480000000000");
}

TEST_F(ZelViewTest, MouseIsRefusedWhileTheBuffersAreMissing)
{
    EXPECT_EQ(view->MouseEvent(10, 10, MOUSE_LEFT_DOWN, MK_LBUTTON), 0);
    EXPECT_FALSE(view->State().leftDrag);
    EXPECT_FALSE(view->Selection().Valid());
}

TEST_F(ZelViewTest, PaletteSourcesStepThroughSetsThenPictures)
{
    StartUp();
    document.AddPicture();
    view->ViewCommand(VC_REDRAW);
    // A step moves the source on; a set names its slot.
    const struct {
        int32_t step;
        int32_t set;
        int32_t source;
    } steps[] = {
        {1, 0, AP_SET1}, {1, 0, AP_SET2}, {1, 0, AP_SET3}, {1, 0, AP_SET4},
        {1, 0, 7},  // the document's first picture
        {1, 0, AP_DOC_PALETTE},  // no second picture: back to the last palette of the document
        {0, AP_SET1, AP_SET1}, {-1, 0, AP_DOC_PALETTE},
        {-1, 0, AP_DOC_PALETTE},  // never below the document's palette
        {0, AP_SET4, AP_SET4}, {1, 0, 7},
    };
    int index = 0;
    for (const auto& step : steps) {
        if (step.step != 0)
            view->StepPaletteSource(step.step);
        else
            view->SetPaletteSource(step.set);
        EXPECT_EQ(view->PaletteSource(), step.source) << "step " << index++;
    }
    EXPECT_EQ(frame.paletteShows, 11);
}

TEST_F(ZelViewTest, PaletteCommandsNeedACurrentPicture)
{
    StartUp();
    view->StepPaletteSource(1);
    EXPECT_EQ(view->PaletteSource(), AP_DOC_PALETTE);
    EXPECT_EQ(frame.paletteShows, 0);
}

TEST_F(ZelViewTest, FastEditRedrawComputesNoRowTheSecondTime)
{
    StartUp();
    view->FastEdit();
    EXPECT_TRUE(GlobalFlags & GF_FAST_EDIT);
    EXPECT_EQ(view->FastEditSize(), size_t(800 + 64) * (800 + 64));
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(WaitIdle(2));
    const int computed = engine->computed;
    AppPictures()[AP_ANNOUNCE].middle[0].color = 0x00FF00;
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(WaitIdle(3));
    EXPECT_EQ(engine->computed, computed);
}

TEST_F(ZelViewTest, PaletteEditsRedrawWhatTryShowsWithoutIterating)
{
    StartUp();
    view->FastEdit();
    document.AddPicture();
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(WaitIdle(2));
    // Nothing tried yet: an edit of the active palette leaves the picture alone.
    view->PaletteEdited();
    QTest::qWait(50);
    EXPECT_EQ(engine->jobs, 2);

    // A palette command shows the whole picture in the active palette...
    view->SetPaletteSource(AP_SET1);
    ASSERT_TRUE(WaitIdle(3));
    const int computed = engine->computed;
    // ...and each edit recolours it from the cache.
    for (int step = 0; step < 3; ++step) {
        PaletteEditor editor(frame.active);
        editor.ChangeWeight(LEVEL_MIDDLE, 1, 5);
        view->PaletteEdited();
        ASSERT_TRUE(WaitIdle(4 + step));
    }
    EXPECT_EQ(engine->computed, computed);

    // A new selection ends that; "Try" on it follows the edits again.
    Drag(10, 20, 110, 95);
    const int jobs = engine->jobs;
    view->PaletteEdited();
    QTest::qWait(50);
    EXPECT_EQ(engine->jobs, jobs);
    view->ViewCommand(VC_TRY);
    ASSERT_TRUE(WaitIdle(jobs + 1));
    view->PaletteEdited();
    ASSERT_TRUE(WaitIdle(jobs + 2));
}

TEST_F(ZelViewTest, ResizeRendersAgainAtTheNewSize)
{
    StartUp();
    view->resize(240, 160);
    ASSERT_TRUE(WaitIdle(2));
    EXPECT_EQ(view->State().clientRect, (PixelRect{0, 0, 240, 160}));
    EXPECT_EQ(view->Surface().Size(), QSize(240, 160));
    EXPECT_EQ(view->Surface().PixelAt(120, 80), AppPictures()[AP_ANNOUNCE].upperColor.color);
}

// Counts the jobs under way as the engine goes, which happens when the view is destroyed.
class WatchedEngine : public CountingEngine {
public:
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) override
    {
        ++running;
        const JobResult result = CountingEngine::DrawJob(job, hooks);
        --running;
        return result;
    }
    ~WatchedEngine() override { runningAtEnd = running.load(); }

    std::atomic<int> running{0};
    static inline int runningAtEnd = -1;
};

class ZelViewTeardownTest : public ViewFixture<WatchedEngine> {
protected:
    ZelViewTeardownTest() : ViewFixture(200, 150) {}
};

TEST_F(ZelViewTeardownTest, DestroyedWhileRenderingStopsTheWorkerFirst)
{
    StartUp();
    Picture& announce = AppPictures()[AP_ANNOUNCE];
    announce.options[OO_ITERAT] = 20000;
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->running > 0; }, kPatienceMs));
    WatchedEngine::runningAtEnd = -1;
    view.reset();
    // The engine went with the view, and no job of it was still drawing then.
    EXPECT_EQ(WatchedEngine::runningAtEnd, 0);
}

TEST_F(ZelViewTest, AfterStopWorkerCommandsNoLongerRender)
{
    StartUp();
    view->StopWorker();
    view->ViewCommand(VC_REDRAW);
    view->resize(220, 160);
    QTest::qWait(100);
    EXPECT_EQ(engine->jobs, 1);
    EXPECT_FALSE(frame.frameFlags & FRAME_BUSY);
}

TEST_F(ZelViewTest, CommandsNeedADocument)
{
    view->SetDocument(nullptr);
    EXPECT_EQ(view->ViewCommand(VC_REDRAW), 0u);
}

}  // namespace
}  // namespace zel
