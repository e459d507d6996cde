// The view on a screen scaled by two: the picture is computed and painted in device pixels,
// and the mouse reaches it in device pixels too.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QtGlobal>

#include "tests/view_fixture.h"

namespace zel {
namespace {

// Before main() makes the application object, which reads it.
const bool kScaledScreen = qputenv("QT_SCALE_FACTOR", "2");

class HiDpiViewTest : public ViewFixture<> {
protected:
    HiDpiViewTest() : ViewFixture(200, 150) {}
};

TEST_F(HiDpiViewTest, ThePictureHasTheScreensPixels)
{
    ASSERT_TRUE(kScaledScreen);
    ASSERT_EQ(view->devicePixelRatioF(), 2.0);
    StartUp();
    EXPECT_EQ(view->Surface().Size(), QSize(400, 300));
    EXPECT_EQ(view->State().jobTable[ENTRY_PICTURE].rect, (PixelRect{0, 0, 400, 300}));

    // What the screen shows is the surface, pixel for pixel.
    const QImage shown = view->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    const QImage surface = view->Surface().Copy();
    for (const QPoint at : {QPoint(0, 0), QPoint(201, 149), QPoint(399, 299), QPoint(37, 250)})
        EXPECT_EQ(shown.pixelColor(at), surface.pixelColor(at)) << at.x() << "," << at.y();
}

TEST_F(HiDpiViewTest, TheMouseSelectsInDevicePixels)
{
    StartUp();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseMove(view.get(), QPoint(60, 60));
    QTest::mouseMove(view.get(), QPoint(110, 95));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(110, 95));
    EXPECT_TRUE(view->Selection().Valid());
    EXPECT_EQ(view->State().jobTable[ENTRY_SELECTION].rect, (PixelRect{20, 40, 220, 190}));
}

}  // namespace
}  // namespace zel
