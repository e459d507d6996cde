#include "forma1.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "kresk_temp_folder.h"

namespace {

using kresk::Forma1;

class KreskForma1Test : public KreskTempFolder {};

TEST_F(KreskForma1Test, StartsWithTheDefaults)
{
    Forma1 forma(ini, true);
    EXPECT_EQ(forma.objectName(), "Форма1");
    EXPECT_EQ(forma.windowTitle(), "Kresk");
    EXPECT_EQ(forma.palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(forma.AnimationTimer().interval(), 200);
    EXPECT_TRUE(forma.AnimationTimer().isActive());
    EXPECT_TRUE(forma.WatchTimer().isActive());
    EXPECT_EQ(forma.WatchTimer().interval(), 200);
    ASSERT_EQ(forma.LetterCount(), 7);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(forma.Letter(i).text(), "O");
        EXPECT_FALSE(forma.Letter(i).isVisibleTo(&forma));
        EXPECT_EQ(forma.Letter(i).palette().color(QPalette::WindowText), QColor(255, 255, 255));
        EXPECT_TRUE(forma.Letter(i).font().bold());
    }
    EXPECT_FALSE(forma.Telefon().pixmap().isNull());
    // 24 points at 96 dots per inch.
    EXPECT_EQ(forma.Telefon().size(), QSize(32, 32));
}

TEST_F(KreskForma1Test, TakesColoursAndSpeedFromTheFile)
{
    WriteBytes(ini, " 255 \r\n 65280 \r\n 5 \r\n#FALSE#\r\n");
    Forma1 forma(ini, true);
    EXPECT_EQ(forma.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(forma.Letter(1).palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(forma.AnimationTimer().interval(), 50);
}

TEST_F(KreskForma1Test, SpeedOutsideOneToFiveKeepsTwoHundredMilliseconds)
{
    WriteBytes(ini, " 0 \r\n 16777215 \r\n 7 \r\n#FALSE#\r\n");
    Forma1 forma(ini, true);
    EXPECT_EQ(forma.AnimationTimer().interval(), 200);
}

TEST_F(KreskForma1Test, SnakeCrawlsOnTheScreen)
{
    Forma1 forma(ini, true);
    forma.ShowOnScreen(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return forma.Letter(2).isVisible(); }, 5000));
    // 12-point steps are 16 pixels at 96 dots per inch.
    const QPoint head = forma.Letter(1).pos();
    EXPECT_EQ(head.x() % 16, 0);
    EXPECT_EQ(head.y() % 16, 0);
    EXPECT_EQ(forma.Letter(1).pos(), QPoint(forma.Model().HeadX * 4 / 3, forma.Model().HeadY * 4 / 3));
}

TEST_F(KreskForma1Test, KeyPressEndsAtTheNextTick)
{
    Forma1 forma(ini, true);
    QSignalSpy ended(&forma, &Forma1::endRequested);
    forma.ShowOnScreen(false);
    QTest::keyClick(&forma, Qt::Key_Space);
    EXPECT_TRUE(forma.ExitRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, 5000));
}

TEST_F(KreskForma1Test, EveryKeyAsksToEnd)
{
    struct KeyCase {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const KeyCase cases[] = {
        {Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::ShiftModifier}, {Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Shift, Qt::ShiftModifier},
        {Qt::Key_A, Qt::NoModifier},
    };
    for (const auto& c : cases) {
        Forma1 forma(ini, true);
        forma.ShowOnScreen(false);
        QTest::keyPress(&forma, c.key, c.modifiers);
        EXPECT_TRUE(forma.ExitRequested()) << c.key;
    }
}

TEST_F(KreskForma1Test, ConfigureModeKeepsTheAnimationStopped)
{
    Forma1 forma(ini, false);
    EXPECT_FALSE(forma.AnimationTimer().isActive());
    EXPECT_FALSE(forma.isVisible());
    ASSERT_EQ(forma.LetterCount(), 7);
}

TEST_F(KreskForma1Test, MouseMovementWakesTheWatchTimer)
{
    Forma1 forma(ini, true);
    QSignalSpy ended(&forma, &Forma1::endRequested);
    forma.ShowOnScreen(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forma.WatchTimer().isActive(); }, 5000));
    EXPECT_EQ(ended.count(), 0);
    QTest::mouseMove(&forma, QPoint(100, 100));
    EXPECT_TRUE(forma.WatchTimer().isActive());
}

// In a window XScreenSaver hands it, the saver runs on whatever the user does: ending it is
// XScreenSaver's business.
TEST_F(KreskForma1Test, InsideAnotherWindowInputDoesNotEndIt)
{
    QWindow host;
    host.resize(320, 200);
    host.create();
    Forma1 forma(ini, true);
    QSignalSpy ended(&forma, &Forma1::endRequested);
    forma.ShowInWindow(&host);
    EXPECT_EQ(forma.windowHandle()->parent(), &host);
    EXPECT_EQ(forma.size(), QSize(320, 200));
    EXPECT_TRUE(forma.AnimationTimer().isActive());
    QTest::keyClick(&forma, Qt::Key_Space);
    QTest::mouseMove(&forma, QPoint(100, 100));
    QTest::mouseMove(&forma, QPoint(200, 150));
    EXPECT_FALSE(forma.ExitRequested());
    QTest::qWait(300);
    EXPECT_EQ(ended.count(), 0);
}

}  // namespace
