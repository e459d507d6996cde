// The view's models without a window: the selection and probe gestures over one picture, and
// the gallery page's thumbnails, marks and clicks.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "view/gallery_page.h"
#include "view/selection_model.h"
#include "view/view_codes.h"
#include "view/view_state.h"
#include "view/view_text.h"

namespace zel {
namespace {

// Counts repaints and answers one colour everywhere.
class FakeCanvas : public ViewCanvas {
public:
    void Repaint() override { ++repaints; }
    void RepaintArea(const PixelRect& area) override { areas.push_back(area); }
    uint32_t ColourAt(int32_t, int32_t) const override { return colour; }

    int repaints = 0;
    std::vector<PixelRect> areas;
    uint32_t colour = 0x123456;
};

// A 200 x 150 client area showing the plane -2..2 by -1.5..1.5: 0.02 per pixel on both axes.
class SelectionModelTest : public ::testing::Test {
protected:
    SelectionModelTest()
    {
        RegisterMethods(Methods());
        picture.Reset(&BuiltInTemplate(TemplateId::Default));
        picture.xmin = -2.0;
        picture.xmax = 2.0;
        picture.ymin = -1.5;
        picture.ymax = 1.5;
        state.clientRect = {0, 0, 200, 150};
        state.Entry(ENTRY_PICTURE) = {0, &picture, state.clientRect};
        state.buffersReady = true;
    }

    int32_t Drag(int x1, int y1, int x2, int y2)
    {
        model.Mouse(x1, y1, MOUSE_LEFT_DOWN);
        model.Mouse((x1 + x2) / 2, (y1 + y2) / 2, MOUSE_MOVE);
        model.Mouse(x2, y2, MOUSE_MOVE);
        return model.Mouse(x2, y2, MOUSE_LEFT_UP);
    }

    Picture picture;
    ViewState state;
    FakeCanvas canvas;
    SelectionModel model{state, canvas};
};

TEST_F(SelectionModelTest, ADragOutlinesTheWindowTheActivePictureTakes)
{
    EXPECT_EQ(Drag(10, 20, 110, 95), MOUSE_SHOW_SELECTION);
    EXPECT_TRUE(model.Valid());
    EXPECT_TRUE(model.Drawn());
    EXPECT_FALSE(state.leftDrag);
    EXPECT_EQ(state.viewFlags & (VF_SELECTION | VF_SELECTABLE), VF_SELECTION | VF_SELECTABLE);
    EXPECT_EQ(state.Entry(ENTRY_SELECTION).rect, (PixelRect{10, 20, 110, 95}));
    const Picture& active = state.Active();
    EXPECT_NEAR(active.xmin, -1.8, 1e-12);
    EXPECT_NEAR(active.xmax, 0.2, 1e-12);
    EXPECT_NEAR(active.ymax, 1.1, 1e-12);
    EXPECT_NEAR(active.ymin, -0.4, 1e-12);
    EXPECT_EQ(model.BarText(MOUSE_LEFT_UP, MOUSE_SHOW_SELECTION), WindowText(&active, 2));
    // The selection's text stays for two moves, then the coordinates come back.
    EXPECT_EQ(model.BarText(MOUSE_MOVE, MOUSE_SHOW_POINT), std::nullopt);
    EXPECT_EQ(model.BarText(MOUSE_MOVE, MOUSE_SHOW_POINT), std::nullopt);
    EXPECT_NE(model.BarText(MOUSE_MOVE, MOUSE_SHOW_POINT), std::nullopt);
}

TEST_F(SelectionModelTest, ShortOrOutwardDragsEndInsideTheClientArea)
{
    struct Case {
        int x2, y2;
        bool valid;
        PixelRect drag;
    };
    const Case cases[] = {
        {15, 90, false, {10, 20, 15, 90}},   // five pixels wide: nothing selected
        {90, 25, false, {10, 20, 90, 25}},   // five pixels high
        {16, 26, true, {10, 20, 16, 26}},    // six by six is enough
        {500, -40, true, {10, 0, 199, 20}},  // held to the client area, then normalised
        {-9, 400, true, {0, 20, 10, 149}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << "," << c.y2);
        EXPECT_EQ(Drag(10, 20, c.x2, c.y2), MOUSE_SHOW_SELECTION);
        EXPECT_EQ(model.Valid(), c.valid);
        EXPECT_EQ(state.Entry(ENTRY_DRAG).rect, c.drag);
        EXPECT_EQ((state.viewFlags & VF_SELECTION) != 0, c.valid);
    }
}

TEST_F(SelectionModelTest, ARightButtonProbesAndKeepsTheValueInTheHistory)
{
    probeHistory = {1, 2, 3};
    // The centre of the picture lies inside the set.
    EXPECT_EQ(model.Mouse(100, 75, MOUSE_RIGHT_DOWN), MOUSE_SHOW_PROBE);
    EXPECT_TRUE(state.rightHeld);
    EXPECT_EQ(model.ProbeValue(), kProbeInside);
    const std::optional<std::string> text = model.BarText(MOUSE_RIGHT_DOWN, MOUSE_SHOW_PROBE);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, model.ProbeBarText());
    // The colour under the mouse is the canvas's: red 0x56 of 0x00BBGGRR 0x123456.
    EXPECT_NE(text->find("086"), std::string::npos) << *text;
    EXPECT_FALSE(model.PointTextWanted());
    // Far outside the set a point escapes at once.
    EXPECT_EQ(model.Mouse(2, 2, MOUSE_MOVE), MOUSE_SHOW_PROBE);
    const int32_t outside = model.ProbeValue();
    EXPECT_NE(outside, kProbeInside);
    EXPECT_EQ(model.Mouse(2, 2, MOUSE_RIGHT_UP), MOUSE_SHOW_POINT);
    EXPECT_FALSE(state.rightHeld);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{2, 3, outside}));
    // A release without its press probes nothing.
    EXPECT_EQ(model.Mouse(2, 2, MOUSE_RIGHT_UP), MOUSE_SHOW_NOTHING);
    EXPECT_EQ(probeHistory, (std::array<int32_t, 3>{2, 3, outside}));
}

TEST_F(SelectionModelTest, CancelEndsEveryGestureAndDropRestoresTheWindow)
{
    Drag(10, 20, 110, 95);
    const int repaints = canvas.repaints;
    model.Drop();
    EXPECT_FALSE(model.Drawn());
    EXPECT_EQ(canvas.repaints, repaints + 1);
    EXPECT_FALSE(state.viewFlags & VF_SELECTION);
    EXPECT_EQ(state.Active().xmin, picture.xmin);
    EXPECT_EQ(state.Active().ymax, picture.ymax);
    EXPECT_EQ(state.Entry(ENTRY_SELECTION).rect, state.clientRect);
    // Dropping again repaints nothing: there is no outline left.
    model.Drop();
    EXPECT_EQ(canvas.repaints, repaints + 1);

    model.Mouse(10, 20, MOUSE_LEFT_DOWN);
    model.Cancel();
    EXPECT_FALSE(state.leftDrag);
    EXPECT_FALSE(model.Valid());
    // The release of a cancelled drag selects nothing.
    EXPECT_EQ(model.Mouse(110, 95, MOUSE_LEFT_UP), MOUSE_SHOW_NOTHING);
}

TEST_F(SelectionModelTest, LocatorPercentIsTheSelectionsCentre)
{
    EXPECT_EQ(model.LocatorPercent(false), -1);
    Drag(10, 20, 110, 95);
    EXPECT_EQ(model.LocatorPercent(false), 30 << 16 | 38);
    EXPECT_EQ(model.LocatorPercent(true), 30 << 16 | 38);
    EXPECT_EQ(model.LocatorPercent(false), -1);
}

// A 400 x 300 client area over a document of `pictures` pictures.
class GalleryPageModelTest : public ::testing::Test {
protected:
    GalleryPageModelTest()
    {
        state.document = &document;
        state.clientRect = {0, 0, 400, 300};
        page.SetMaxPerRow(6);
    }

    void Open(int pictures)
    {
        for (int i = 0; i < pictures; ++i)
            document.AddPicture();
        document.SelectPicture(0);
        page.Enter();
        page.FillPage();
    }
    void Click(int thumb)
    {
        const GalleryPoint c = CellCentre(page.Grid().Cell(thumb));
        page.Mouse(c.x, c.y, MOUSE_LEFT_DOWN);
        last = page.Mouse(c.x, c.y, MOUSE_LEFT_UP);
    }

    CZelDoc document;
    ViewState state;
    FakeCanvas canvas;
    GalleryPageModel page{state, canvas};
    GalleryRequest last = GalleryRequest::None;
};

TEST_F(GalleryPageModelTest, ThePageHoldsThePicturesFromTheCurrentOne)
{
    Open(30);
    const int32_t size = page.Grid().PageSize();
    ASSERT_GT(size, 0);
    ASSERT_LT(size, 30);
    EXPECT_TRUE(state.viewFlags & VF_GALLERY);
    EXPECT_EQ(page.ThumbCount(), size);
    EXPECT_EQ(page.ShownIndex(), 0);
    for (int32_t i = 0; i < size; ++i)
        EXPECT_EQ(state.jobTable[size_t(i)].picture, document.PictureAt(i)) << i;
    EXPECT_TRUE(state.jobTable[size_t(size)].jobFlags & JOB_END);
    EXPECT_EQ(state.jobTable[size_t(size)].picture, document.PictureAt(size));

    page.PageForward();
    EXPECT_EQ(page.ShownIndex(), size);
    page.FillPage();
    EXPECT_EQ(state.jobTable[0].picture, document.PictureAt(size));
    page.PageBack();
    page.FillPage();
    EXPECT_EQ(page.ShownIndex(), 0);

    page.Leave();
    EXPECT_EQ(page.ThumbCount(), 0);
    EXPECT_EQ(state.jobTable[0].picture, nullptr);
}

TEST_F(GalleryPageModelTest, AClickSelectsAndASecondClickOpens)
{
    Open(8);
    Click(2);
    EXPECT_EQ(last, GalleryRequest::None);
    EXPECT_EQ(page.Selected(), 2);
    EXPECT_EQ(page.Marks(2), MARK_CHECK);
    EXPECT_EQ(page.ShownIndex(), 2);
    EXPECT_EQ(state.viewFlags & DOC_HAS_CURRENT, DOC_HAS_CURRENT);
    ASSERT_FALSE(canvas.areas.empty());
    const GalleryPoint c = CellCentre(page.Grid().Cell(2));
    EXPECT_EQ(canvas.areas.back(), (PixelRect{c.x - 24, c.y - 24, c.x + 25, c.y + 25}));

    // Another thumbnail takes the check over.
    Click(5);
    EXPECT_EQ(page.Selected(), 5);
    EXPECT_EQ(page.Marks(2), 0);
    EXPECT_EQ(page.Marks(5), MARK_CHECK);

    Click(5);
    EXPECT_EQ(last, GalleryRequest::Open);
    EXPECT_EQ(page.Selected(), -1);
    EXPECT_EQ(page.Marks(5), 0);
}

TEST_F(GalleryPageModelTest, APressMovedOffItsThumbnailOrOntoNothingSelectsNothing)
{
    Open(8);
    Click(1);
    const GalleryPoint from = CellCentre(page.Grid().Cell(3));
    const GalleryPoint to = CellCentre(page.Grid().Cell(4));
    page.Mouse(from.x, from.y, MOUSE_LEFT_DOWN);
    page.Mouse(to.x, to.y, MOUSE_MOVE);
    EXPECT_EQ(page.Pressed(), -1);
    EXPECT_EQ(page.Hover(), 4);
    page.Mouse(to.x, to.y, MOUSE_LEFT_UP);
    EXPECT_EQ(page.Selected(), -1);
    EXPECT_EQ(page.Marks(1), 0);
    EXPECT_EQ(page.ShownIndex(), -1);

    Click(1);
    page.Mouse(399, 299, MOUSE_LEFT_DOWN);
    page.Mouse(399, 299, MOUSE_LEFT_UP);
    EXPECT_EQ(page.Selected(), -1);
    EXPECT_EQ(page.ShownIndex(), -1);
}

TEST_F(GalleryPageModelTest, ARightClickOnASelectionAsksAndARemovedThumbnailIsCrossedOut)
{
    Open(8);
    const GalleryPoint c = CellCentre(page.Grid().Cell(3));
    page.Mouse(c.x, c.y, MOUSE_RIGHT_DOWN);
    EXPECT_EQ(page.Mouse(c.x, c.y, MOUSE_RIGHT_UP), GalleryRequest::None);
    Click(3);
    page.Mouse(c.x, c.y, MOUSE_RIGHT_DOWN);
    EXPECT_EQ(page.Mouse(c.x, c.y, MOUSE_RIGHT_UP), GalleryRequest::DeleteOrErase);

    page.RemoveSelected(false);
    EXPECT_EQ(document.PictureCount(), 7);
    EXPECT_EQ(page.Marks(3), MARK_CROSS);
    EXPECT_EQ(page.Selected(), -1);
    // A crossed-out thumbnail is no longer under the mouse, nor takes a mark.
    EXPECT_EQ(page.ThumbAt(c.x, c.y), -1);
    Click(3);
    EXPECT_EQ(page.Marks(3), MARK_CROSS);
    EXPECT_EQ(page.Selected(), -1);
}

}  // namespace
}  // namespace zel
