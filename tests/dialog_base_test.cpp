#include "platform/dialog_base.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "frame_fixture.h"
#include "palette/colour_edit.h"
#include "platform/app_tick.h"
#include "platform/qt_translations.h"
#include "platform/resources.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "shell/main_frame.h"

namespace zel {
namespace {

constexpr int32_t kButton = 1000, kDisabled = 1001, kLabel = 1002, kParked = 1003, kGroup = 1004,
                  kText = 1005;

class SampleDialog : public CDialogBase {
public:
    explicit SampleDialog(QWidget* parent = nullptr) : CDialogBase(parent)
    {
        static const ControlSpec kControls[] = {
            {kButton, ControlKind::Button, "Go"},
            {kDisabled, ControlKind::Button, "Off"},
            {kLabel, ControlKind::Label, "Plain text"},
            {kParked, ControlKind::Button, "Hidden"},
            {kGroup, ControlKind::Group, "Group"},
        };
        CreateControls(kControls);
        EnableControl(kDisabled, false);
        ConnectResult(kButton, 7);
        SetLayoutTable(table);
    }

    std::array<LayoutEntry, 7> table{{
        {LAYOUT_WINDOW, MakeLayoutCode(160), MakeLayoutCode(160), 0, 0, 0},
        {kButton, MakeLayoutCode(16), MakeLayoutCode(16), MakeLayoutCode(160), MakeLayoutCode(24), 64},
        {kDisabled, MakeLayoutCode(16), MakeLayoutCode(48), MakeLayoutCode(160), MakeLayoutCode(24), 65},
        {kLabel, MakeLayoutCode(16), MakeLayoutCode(80), MakeLayoutCode(160), MakeLayoutCode(16), 0},
        {kParked, MakeLayoutCode(4000, 0, true), MakeLayoutCode(16), MakeLayoutCode(160), MakeLayoutCode(24), 66},
        {kGroup, MakeLayoutCode(8), MakeLayoutCode(8), MakeLayoutCode(176), MakeLayoutCode(96), 0},
        {0},
    }};
};

int32_t Code(int32_t units, int32_t metric)
{
    return (units * metric + 8) >> 4;
}

TEST(DialogBaseTest, ControlsArePlacedFromTheTableInCharacterSixteenths)
{
    SampleDialog dialog;
    dialog.Relayout();
    const CharMetrics m = dialog.Metrics();
    ASSERT_GT(m.cw, 0);
    ASSERT_GT(m.ch, 0);
    EXPECT_EQ(m.cw, dialog.fontMetrics().horizontalAdvance("0000000000000000") / 16);

    const QRect button = dialog.Control(kButton)->geometry();
    EXPECT_EQ(button.left(), Code(16, m.cw));
    EXPECT_EQ(button.top(), Code(16, m.ch));
    EXPECT_EQ(button.right() + 1, Code(176, m.cw));
    EXPECT_EQ(button.bottom() + 1, Code(40, m.ch));
    EXPECT_LT(dialog.Control(kParked)->geometry().right(), 0);
    // Size 0: the largest right and bottom plus the smallest left and top plus 6.
    EXPECT_EQ(dialog.width(), Code(184, m.cw) + Code(8, m.cw) + 6);
    EXPECT_EQ(dialog.height(), Code(104, m.ch) + Code(8, m.ch) + 6);
    EXPECT_EQ(dialog.pos(), QPoint(Code(160, m.cw), Code(160, m.ch)));
}

TEST(DialogBaseTest, CentredOverItsOwnerAndKeptOnTheScreen)
{
    SampleDialog dialog;
    const QRect screen = dialog.screen()->geometry();
    dialog.SetOwnerRect(QRect(100, 40, 400, 300));
    dialog.Relayout();
    EXPECT_EQ(dialog.x(), 100 + 200 - dialog.width() / 2);
    EXPECT_EQ(dialog.y(), 40);
    dialog.SetOwnerRect(QRect(screen.right() - 50, screen.bottom() - 10, 400, 300));
    dialog.Relayout();
    EXPECT_EQ(dialog.x() + dialog.width(), screen.right() + 1);
    EXPECT_EQ(dialog.y() + dialog.height(), screen.bottom() + 1 - 2 * dialog.Metrics().ch);
}

TEST(DialogBaseTest, ButtonsCloseWithTheirResult)
{
    struct Case {
        const char* name;
        std::function<void(SampleDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"button", [](SampleDialog& d) { d.ControlAs<QPushButton>(kButton)->click(); }, 7},
        {"escape", [](SampleDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0},
        {"right click",
         [](SampleDialog& d) {
             d.SetCloseOnRightClick(true);
             QTest::mouseClick(d.Control(kLabel), Qt::RightButton);
         },
         0},
        // A text box would open its own menu on the press and keep the release.
        {"right click in a text box",
         [](SampleDialog& d) {
             d.SetCloseOnRightClick(true);
             auto* text = new QPlainTextEdit(&d);
             d.AddControl(kText, text);
             text->setGeometry(0, 0, 80, 40);
             text->show();
             QTest::mouseClick(text->viewport(), Qt::RightButton, {}, QPoint(10, 10));
         },
         0},
    };
    for (const Case& c : cases) {
        SampleDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { c.act(dialog); });
        QTimer::singleShot(3000, &dialog, [] {
            if (QWidget* menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-99); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
}

TEST(DialogBaseTest, RightClickIsIgnoredUnlessAsked)
{
    SampleDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.Control(kLabel), Qt::RightButton);
    EXPECT_TRUE(dialog.isVisible());
}

class DialogHelpTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        dialog = std::make_unique<SampleDialog>(frame.get());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void TearDown() override
    {
        dialog.reset();
        FrameTest::TearDown();
    }
    void MoveTo(int32_t id)
    {
        QWidget* control = dialog->Control(id);
        QTest::mouseMove(control, control->rect().center());
    }

    std::unique_ptr<SampleDialog> dialog;
};

TEST_F(DialogHelpTest, MouseOverControlsShowsTheirHelpInTheStatusBar)
{
    MoveTo(kButton);
    EXPECT_EQ(frame->PaneText(0), "Open an existing document");
    // A disabled control still has its help.
    MoveTo(kDisabled);
    EXPECT_EQ(frame->PaneText(0), "Save the active document");
    // A control without help empties the pane for half a second, then "Ready" comes back.
    MoveTo(kLabel);
    EXPECT_EQ(frame->PaneText(0), "");
    for (int k = 0; k < 4; ++k) tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Ready");
}

TEST_F(DialogHelpTest, HelpStaysTenSecondsAfterTheMouseLeaves)
{
    MoveTo(kButton);
    QTest::mouseMove(frame.get(), QPoint(5, 5));
    for (int k = 0; k < 79; ++k) tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Open an existing document");
    tick.RunOnce();
    EXPECT_EQ(frame->PaneText(0), "Ready");
}

// Closing the dialog takes its help along: "Ready" comes back at once.
TEST_F(DialogHelpTest, HelpGoesWithTheDialog)
{
    MoveTo(kButton);
    ASSERT_EQ(frame->PaneText(0), "Open an existing document");
    dialog->done(0);
    EXPECT_EQ(frame->PaneText(0), "Ready");
}

TEST_F(DialogHelpTest, NoHelpReachesAFrameThatIsGone)
{
    dialog->setParent(nullptr);
    frame.reset();
    // Taken from its parent the dialog is hidden: shown again it hears the mouse.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The frame took its help sink with it: under the sanitizers a sink left behind would be
    // a use of freed memory here.
    MoveTo(kButton);
    // Help still flows to whoever listens next.
    QWidget* button = dialog->Control(kButton);
    const int32_t buttonHelp = dialog->Help().HelpAt(button->geometry().center());
    EXPECT_NE(buttonHelp, 0);
    std::vector<int32_t> heard;
    SetHelpSink([&](int32_t index) { heard.push_back(index); });
    MoveTo(kLabel);
    MoveTo(kButton);
    SetHelpSink({});
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), buttonHelp);
}

TEST(ResourcesTest, EveryResourceIsThere)
{
    for (int32_t number : {kBitmapToolBar, kBitmapOk, kBitmapCross, kBitmapPlaceholder, kBitmapStart})
        EXPECT_FALSE(ZelBitmap(number).isNull()) << number;
    EXPECT_EQ(ZelBitmap(kBitmapPlaceholder).size(), QSize(32, 32));
    for (int32_t number : {kIconProgram, kIconDocuments}) {
        const QIcon icon = ZelIcon(number);
        EXPECT_FALSE(icon.isNull()) << number;
        EXPECT_EQ(icon.availableSizes().size(), 3) << number;
    }
    for (int32_t number : {kCursorView, kCursorStrip, kCursorWeight, kCursorDigits}) {
        const QCursor cursor = ZelCursor(number);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << number;
    }
    EXPECT_EQ(ZelCursor(kCursorView).hotSpot(), QPoint(15, 15));
    EXPECT_TRUE(ZelBitmap(999).isNull());
    EXPECT_TRUE(ZelIcon(999).isNull());
    EXPECT_EQ(ZelCursor(999).shape(), Qt::ArrowCursor);
}

TEST(ResourcesTest, ToolBarImagesAreEightSlices)
{
    for (int slice = 0; slice < kToolBarSlices; ++slice)
        EXPECT_EQ(ToolBarImage(slice).size(), QSize(16, 15)) << slice;
    // Each slice is its own picture.
    EXPECT_NE(ToolBarImage(4).toImage(), ToolBarImage(5).toImage());
    EXPECT_TRUE(ToolBarImage(-1).isNull());
    EXPECT_TRUE(ToolBarImage(kToolBarSlices).isNull());
}

constexpr uint32_t kPaleGreen = 0xE0FFF0, kPaleOrange = 0xE0F0FF;

QColor Background(const CColourEdit& edit)
{
    return edit.palette().color(edit.isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
}

TEST(ColourEditTest, BackgroundFollowsStateAndKind)
{
    const QColor green(0xF0, 0xFF, 0xE0), orange(0xFF, 0xF0, 0xE0);
    struct Case {
        bool readOnly, enabled;
        int32_t state;
        QColor background;
    };
    const Case cases[] = {
        {false, true, CColourEdit::Automatic, green},
        {true, true, CColourEdit::Automatic, orange},
        {false, false, CColourEdit::Automatic, orange},
        {true, true, CColourEdit::First, green},
        {false, false, CColourEdit::First, green},
        {false, true, CColourEdit::Second, orange},  // an editable box showing a bad value
        {true, true, CColourEdit::Second, orange},
    };
    for (const Case& c : cases) {
        CColourEdit edit;
        EXPECT_TRUE(edit.SetColours(kPaleGreen, 0, kPaleOrange));
        edit.setReadOnly(c.readOnly);
        edit.setEnabled(c.enabled);
        edit.SetState(c.state);
        EXPECT_EQ(Background(edit), c.background) << c.readOnly << c.enabled << c.state;
        EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    }
}

TEST(ColourEditTest, ChangingReadOnlyRepaintsWithTheOtherBackground)
{
    CColourEdit edit;
    edit.SetColours(kPaleGreen, 0, kPaleOrange);
    EXPECT_EQ(Background(edit), QColor(0xF0, 0xFF, 0xE0));
    edit.setReadOnly(true);
    EXPECT_EQ(Background(edit), QColor(0xFF, 0xF0, 0xE0));
}

TEST(ColourEditTest, SystemColoursForMinusOne)
{
    CColourEdit plain;
    CColourEdit edit;
    EXPECT_TRUE(edit.SetColours(kPaleGreen, 0, CColourEdit::kSystemColours));
    edit.setReadOnly(true);
    EXPECT_EQ(Background(edit), Background(plain));
    edit.SetState(CColourEdit::First);
    EXPECT_EQ(Background(edit), QColor(0xF0, 0xFF, 0xE0));
}

TEST(ColourEditTest, ColoursAreSetOnlyOnce)
{
    CColourEdit edit;
    EXPECT_TRUE(edit.SetColours(kPaleGreen, 0, kPaleOrange));
    edit.SetState(CColourEdit::Second);
    EXPECT_FALSE(edit.SetColours(0x0000FF, 0xFFFFFF, 0x00FF00));
    // The second call still returns the box to automatic, with the first colours.
    EXPECT_EQ(edit.State(), CColourEdit::Automatic);
    EXPECT_EQ(Background(edit), QColor(0xF0, 0xFF, 0xE0));
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::black));
}

// Qt's standard dialogs speak the desktop's language once its translation is installed.
TEST(QtTranslationsTest, StandardTextsFollowTheLanguage)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    ASSERT_EQ(cancel(), "Cancel");
    for (const auto& [locale, expected] : {std::pair{QLocale(QLocale::German, QLocale::Germany), "Abbrechen"},
                                           std::pair{QLocale(QLocale::Russian, QLocale::Russia), "Отмена"}}) {
        QTranslator translator;
        if (!InstallQtTranslations(translator, locale))
            GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
        EXPECT_EQ(cancel(), QString::fromUtf8(expected)) << locale.name().toStdString();
        QCoreApplication::removeTranslator(&translator);
    }
    EXPECT_EQ(cancel(), "Cancel");
}

}  // namespace
}  // namespace zel
