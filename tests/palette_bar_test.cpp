#include "palette/palette_bar.h"

#include <set>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "palette/palette_strip.h"
#include "platform/dialog_base.h"

namespace zel {
namespace {

class PaletteBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palette.Reset(&BuiltInTemplate(TemplateId::Design));
        bar = std::make_unique<CPaletteBar>(palette, nullptr);
        bar->paletteEdited = [this] { ++edits; };
        bar->ConnectPalette(std::span<PaletteEntry, 3>(spares.data(), 3));
        bar->resize(bar->minimumSizeHint().expandedTo(bar->minimumSize()));
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    CPaletteStrip& Strip() { return bar->Strip(); }
    QPoint CellCentre(int32_t row, int32_t cell)
    {
        const PixelRect r = Strip().Model().CellRect(CellCode(row, cell));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    QString Text(const char* text) { return QString::fromLatin1(text); }
    // Takes the weight handle of a middle-level cell with the left button; returns where.
    QPoint PressHandle(int32_t cell)
    {
        const WeightHandle handle = *Strip().Model().HandleOf(CellCode(STRIP_ROW_PALETTE, cell));
        const QPoint grab(handle.centre.x, handle.centre.y);
        QTest::mouseMove(&Strip(), grab);
        QTest::mousePress(&Strip(), Qt::LeftButton, Qt::NoModifier, grab);
        return grab;
    }

    Picture palette;
    std::array<PaletteEntry, 4> spares{};
    std::unique_ptr<CPaletteBar> bar;
    int edits = 0;
};

TEST_F(PaletteBarTest, StartsWithTheMiddleLevel)
{
    EXPECT_EQ(bar->CounterLabel(true), Text("middle"));
    EXPECT_EQ(bar->CounterText(true).trimmed().toInt(), palette.options[OO_COLORS]);
    EXPECT_EQ(bar->CounterLabel(false), Text("iterat"));
    EXPECT_EQ(bar->CounterText(false).trimmed().toInt(), palette.options[OO_ITERAT]);
    const StripModel& model = Strip().Model();
    EXPECT_EQ(model.RowDescription(STRIP_ROW_PALETTE).id, LEVEL_MIDDLE);
    EXPECT_EQ(model.CellCount(STRIP_ROW_PALETTE), palette.options[OO_PALETT]);
    EXPECT_EQ(model.RowDescription(STRIP_ROW_EXTRA).id, BAR_SPARES);
    EXPECT_EQ(model.CellCount(STRIP_ROW_EXTRA), 3);
}

TEST_F(PaletteBarTest, LevelButtonCyclesTheLevels)
{
    palette.flags &= ~(FL_NOI_TOP | FL_NOI_BOT);
    struct Step {
        int32_t level;
        const char* value;
        int32_t valueOption;
        const char* levelLabel;
        int32_t levelOption;
        int32_t count;
        bool fixedLast;
    };
    const Step steps[] = {
        {LEVEL_BOTTOM, "bottom", OO_LOWER, "offset", OO_OFFSET, OO_BOTPAL, true},
        {LEVEL_TOP, "top", OO_UPPER, "iterat", OO_ITERAT, OO_TOPPAL, true},
        {LEVEL_MIDDLE, "middle", OO_COLORS, "iterat", OO_ITERAT, OO_PALETT, false},
    };
    for (const Step& step : steps) {
        bar->Editor().SelectExtra(EXTRA_UPPER);
        EXPECT_EQ(Strip().Model().RowDescription(STRIP_ROW_EXTRA).id, EXTRA_UPPER);
        QTest::mouseClick(bar->LevelButton(), Qt::LeftButton);
        EXPECT_EQ(bar->Editor().currentLevel, step.level);
        EXPECT_EQ(bar->CounterLabel(true), Text(step.value));
        EXPECT_EQ(bar->CounterText(true).trimmed().toInt(), palette.options[size_t(step.valueOption)]);
        EXPECT_EQ(bar->CounterLabel(false), Text(step.levelLabel));
        EXPECT_EQ(bar->CounterText(false).trimmed().toInt(), palette.options[size_t(step.levelOption)]);
        const StripModel& model = Strip().Model();
        EXPECT_EQ(model.RowDescription(STRIP_ROW_PALETTE).id, step.level);
        EXPECT_EQ(model.CellCount(STRIP_ROW_PALETTE), palette.options[size_t(step.count)]);
        EXPECT_EQ(bool(model.RowDescription(STRIP_ROW_PALETTE).flags & ROW_FIXED_LAST), step.fixedLast);
        const int32_t last = CellCode(STRIP_ROW_PALETTE, model.CellCount(STRIP_ROW_PALETTE) - 1);
        EXPECT_EQ(model.HandleOf(last).has_value(), !step.fixedLast);
        // The extra row is back on the spare colours.
        EXPECT_EQ(model.RowDescription(STRIP_ROW_EXTRA).id, BAR_SPARES);
    }
}

// Each level's icon is made once: the toolkit keeps a scaled copy of every icon it draws, so a
// new icon per click would grow its cache with every change of level.
TEST_F(PaletteBarTest, LevelIconsAreMadeOnce)
{
    std::set<qint64> icons;
    for (int click = 0; click < 30; ++click) {
        QTest::mouseClick(bar->LevelButton(), Qt::LeftButton);
        bar->LevelButton()->grab();  // drawn, as on the screen
        icons.insert(bar->LevelButton()->icon().cacheKey());
    }
    EXPECT_EQ(icons.size(), 3u);
}

TEST_F(PaletteBarTest, LevelSpinStepsTheOffsetOnTheBottomLevel)
{
    bar->SelectLevel(LEVEL_BOTTOM);
    const int32_t iterations = palette.options[OO_ITERAT];
    const int32_t offset = palette.options[OO_OFFSET];
    bar->StepCounter(false, +1);  // the lower arrow: down by one
    EXPECT_EQ(palette.options[OO_OFFSET], offset - 1);
    EXPECT_EQ(palette.options[OO_ITERAT], iterations);
    EXPECT_EQ(bar->CounterText(false).trimmed().toInt(), offset - 1);
    EXPECT_EQ(edits, 1);
    bar->SelectLevel(LEVEL_MIDDLE);
    bar->StepCounter(false, -1);
    EXPECT_EQ(palette.options[OO_ITERAT], iterations + 1);
    EXPECT_EQ(bar->CounterText(false).trimmed().toInt(), iterations + 1);
}

TEST_F(PaletteBarTest, HoverWritesTheHintAndADragChangesTheWeight)
{
    palette.middle[0].color = 0x0000FF;
    QTest::mouseMove(&Strip(), CellCentre(STRIP_ROW_PALETTE, 0));
    EXPECT_EQ(bar->InfoText(), Text("Set mark\nr:255 g:000 b:000 s:085"));

    const int32_t colors = palette.options[OO_COLORS];
    const int32_t weight = palette.middle[1].weight;
    const QPoint grab = PressHandle(1);
    QTest::mouseMove(&Strip(), grab - QPoint(0, 3));
    QTest::mouseRelease(&Strip(), Qt::LeftButton, Qt::NoModifier, grab - QPoint(0, 3));
    EXPECT_EQ(palette.middle[1].weight, weight + 3);
    EXPECT_EQ(palette.options[OO_COLORS], colors + 3);
    EXPECT_EQ(bar->CounterText(true).trimmed().toInt(), colors + 3);
    EXPECT_GE(edits, 1);
}

// Escape during a weight drag, whatever has the focus, puts the weight and the span back.
TEST_F(PaletteBarTest, EscapeDuringAWeightDragPutsItBack)
{
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.setFocus();
    const int32_t colors = palette.options[OO_COLORS];
    const int32_t weight = palette.middle[1].weight;
    const QPoint grab = PressHandle(1);
    QTest::mouseMove(&Strip(), grab - QPoint(0, 3));
    ASSERT_EQ(palette.middle[1].weight, weight + 3);
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(palette.middle[1].weight, weight);
    EXPECT_EQ(palette.options[OO_COLORS], colors);
    EXPECT_EQ(bar->CounterText(true).trimmed().toInt(), colors);
    QTest::mouseMove(&Strip(), grab - QPoint(0, 9));
    QTest::mouseRelease(&Strip(), Qt::LeftButton, Qt::NoModifier, grab - QPoint(0, 9));
    EXPECT_EQ(palette.middle[1].weight, weight);
}

// Holding a channel button, Shift turns the adjustment into a decrease wherever the keyboard
// focus is (here in another window).
TEST_F(PaletteBarTest, ShiftReversesAHeldChannelWhereverTheFocusIs)
{
    const uint32_t saved = GlobalFlags.load();
    GlobalFlags = saved | GF_BUTTON_PALETTE;
    Picture buttons;
    buttons.Reset(&BuiltInTemplate(TemplateId::Design));
    buttons.middle[0].color = 0x000080;
    CPaletteBar buttonBar(buttons, nullptr);
    buttonBar.ConnectPalette(std::span<PaletteEntry, 3>(spares.data(), 3));
    buttonBar.resize(buttonBar.minimumSizeHint().expandedTo(buttonBar.minimumSize()));
    buttonBar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&buttonBar));
    CPaletteStrip& strip = buttonBar.Strip();
    auto centre = [&](int32_t row, int32_t cell) {
        const PixelRect r = strip.Model().CellRect(CellCode(row, cell));
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    int32_t red = -1;
    for (int32_t cell = 0; cell < strip.Model().CellCount(STRIP_ROW_CHANNELS); ++cell)
        if ((strip.Model().Entry(CellCode(STRIP_ROW_CHANNELS, cell))->weight & CELL_CHANNEL_MASK) == 4) red = cell;
    ASSERT_GE(red, 0);

    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.setFocus();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, centre(STRIP_ROW_PALETTE, 0));
    ASSERT_EQ(strip.Model().Selected(), CellCode(STRIP_ROW_PALETTE, 0));
    QTest::mouseMove(&strip, centre(STRIP_ROW_CHANNELS, red));
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, centre(STRIP_ROW_CHANNELS, red));
    ASSERT_EQ(strip.Model().TransferMode(), 1);
    EXPECT_EQ(buttons.middle[0].color, 0x000081u);
    QTest::keyPress(&elsewhere, Qt::Key_Shift);
    for (int k = 0; k < kRepeatWaitSteps; ++k)
        strip.Tick();
    EXPECT_EQ(buttons.middle[0].color, 0x000080u);
    QTest::keyRelease(&elsewhere, Qt::Key_Shift);
    strip.Tick();
    EXPECT_EQ(buttons.middle[0].color, 0x000081u);
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, centre(STRIP_ROW_CHANNELS, red));
    GlobalFlags = saved;
}

TEST_F(PaletteBarTest, SpareColoursAreTheFramesOwn)
{
    palette.middle[2].color = 0x00FF00;
    const QPoint source = CellCentre(STRIP_ROW_PALETTE, 2);
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::ShiftModifier, source);
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, CellCentre(STRIP_ROW_EXTRA, 1));
    EXPECT_EQ(spares[1].color, 0x00FF00u);
    EXPECT_EQ(bar->Editor().spareEntries[1].color, 0x00FF00u);
    EXPECT_EQ(bar->Editor().spareEntries.data(), spares.data());
    EXPECT_EQ(edits, 1);
}

TEST_F(PaletteBarTest, RightClickOpensThePaletteDialog)
{
    int dialogs = 0;
    bar->onPaletteDialog = [&] { ++dialogs; };
    QTest::mouseClick(&Strip(), Qt::RightButton, Qt::NoModifier, CellCentre(STRIP_ROW_PALETTE, 0));
    EXPECT_EQ(dialogs, 1);
    QTest::mouseClick(bar.get(), Qt::RightButton, Qt::NoModifier, QPoint(bar->width() - 1, 0));
    EXPECT_EQ(dialogs, 2);
}

TEST_F(PaletteBarTest, ColourDialogRoundTripsTheCustomColours)
{
    for (int i = 0; i < 16; ++i)
        palette.middle[size_t(i)].color = 0x010203u * uint32_t(i + 1);
    const QPoint cell = CellCentre(STRIP_ROW_PALETTE, 3);
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, cell);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        seen = true;
        // Entry 1 sits under entry 0: Qt counts its custom colours down the columns.
        EXPECT_EQ(QColorDialog::customColor(0), QColor(0x03, 0x02, 0x01));
        EXPECT_EQ(QColorDialog::customColor(1), QColor(0x06, 0x04, 0x02));
        EXPECT_EQ(dialog->currentColor(), QColor(0x0C, 0x08, 0x04));
        QColorDialog::setCustomColor(1, QColor(0x11, 0x22, 0x33));
        dialog->setCurrentColor(QColor(0x40, 0x50, 0x60));
        dialog->accept();
    });
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(seen);
    EXPECT_EQ(palette.middle[3].color, 0x605040u);
    EXPECT_EQ(palette.middle[1].color, 0x332211u);
    EXPECT_EQ(palette.middle[0].color, 0x010203u);
    EXPECT_EQ(palette.middle[15].color, 0x010203u * 16);
}

TEST_F(PaletteBarTest, PaintsTheGraphTheMarkerAndTheButtons)
{
    palette.middle[0].color = 0xFFFFFF;
    QTest::mouseClick(&Strip(), Qt::LeftButton, Qt::NoModifier, CellCentre(STRIP_ROW_PALETTE, 0));
    const QImage image = Strip().grab().toImage();
    const QPoint centre = CellCentre(STRIP_ROW_PALETTE, 0);
    // A white cell carries a black dot.
    EXPECT_EQ(QColor(image.pixel(centre)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(centre + QPoint(3, 0))), QColor(Qt::white));
    // The graph inverts the white cell under it.
    const std::vector<StripPoint> graph = Strip().Model().WeightGraph(STRIP_ROW_PALETTE);
    EXPECT_EQ(QColor(image.pixel(graph[1].x, graph[1].y)), QColor(Qt::black));
    // The reset button shows its chevrons at the bar's default size.
    const PixelRect reset = Strip().Model().CellRect(CellCode(STRIP_ROW_RESET, 0));
    EXPECT_GT(Strip().Model().ChevronHalfSize(STRIP_ROW_RESET), 0) << reset.Width() << "x" << reset.Height();
    int black = 0;
    for (int y = reset.top + 2; y < reset.bottom - 2; ++y)
        for (int x = reset.left + 2; x < reset.right - 2; ++x)
            black += QColor(image.pixel(x, y)) == QColor(Qt::black);
    EXPECT_GE(black, 5);
}

// The bar with and without flat bars: its tool group, the two groups' layout and help.
class BarGroupsTest : public ::testing::Test {
protected:
    void Make(uint32_t flags)
    {
        saved = GlobalFlags.load();
        GlobalFlags = flags;
        palette.Reset(&BuiltInTemplate(TemplateId::Design));
        bar = std::make_unique<CPaletteBar>(palette, nullptr);
        bar->ConnectPalette(std::span<PaletteEntry, 3>(spares.data(), 3));
        bar->resize(1200, 10);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    void TearDown() override
    {
        bar.reset();
        SetHelpSink({});
        GlobalFlags = saved;
    }
    int32_t BarHeightNow() const { return BarHeight(QFontMetrics(bar->font()).height(), false); }
    QPoint Centre(QWidget* w) const { return w->geometry().center(); }

    uint32_t saved = 0;
    Picture palette;
    std::array<PaletteEntry, 4> spares{};
    std::unique_ptr<CPaletteBar> bar;
};

TEST_F(BarGroupsTest, ToolsBesideThePaletteControlsOrAboveThem)
{
    Make(0);
    const int32_t h = BarHeightNow();
    QToolButton* newButton = bar->ToolButton(57600);
    ASSERT_NE(newButton, nullptr);
    const int32_t sideBySide = kToolGroupWidth + bar->Layout().palette.back().x +
                               bar->Layout().palette.back().width - kToolGroupWidth;
    struct Case {
        int32_t width;
        bool stacked;
    };
    const Case cases[] = {{1200, false}, {sideBySide, false}, {sideBySide - 1, true}, {1200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        bar->resize(c.width, bar->height());
        EXPECT_TRUE(newButton->isVisible());
        EXPECT_TRUE(bar->TryButton()->isVisible());
        if (c.stacked) {
            EXPECT_EQ(bar->height(), kToolButtonHeight + 6 + h);
            EXPECT_EQ(bar->TryButton()->x(), 0);
            EXPECT_GT(bar->TryButton()->y(), newButton->geometry().bottom());
        } else {
            EXPECT_EQ(bar->height(), h + 3);
            EXPECT_GT(bar->TryButton()->x(), bar->ToolButton(32778)->geometry().right());
            // The tool buttons sit in the middle of the palette controls' height.
            EXPECT_NEAR(Centre(newButton).y(), Centre(bar->TryButton()).y(), 1);
        }
    }
}

TEST_F(BarGroupsTest, ShowGroupsHidesAndShowsEachGroup)
{
    Make(0);
    const int32_t h = BarHeightNow();
    struct Step {
        uint32_t bits;
        bool tools, palette, anyShown;
        int32_t height;
    };
    const Step steps[] = {
        {GROUP_SET_TOOLS, false, true, true, h + 3},
        {GROUP_SET_PALETTE, false, false, false, 0},
        {GROUP_SET_TOOLS | GROUP_TOOLS_ON, true, false, true, kToolButtonHeight + 3},
        {GROUP_TOOLS_ON | GROUP_PALETTE_ON, true, false, true, kToolButtonHeight + 3},  // no set bits: no change
        {GROUP_SET_PALETTE | GROUP_PALETTE_ON, true, true, true, h + 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bits);
        EXPECT_EQ(bar->ShowGroups(step.bits), step.anyShown);
        EXPECT_EQ(bar->ToolsShown(), step.tools);
        EXPECT_EQ(bar->PaletteShown(), step.palette);
        EXPECT_EQ(bar->ToolButton(57607)->isVisible(), step.tools);
        EXPECT_EQ(bar->TryButton()->isVisible(), step.palette);
        EXPECT_EQ(bar->Strip().isVisible(), step.palette);
        if (step.anyShown) {
            EXPECT_EQ(bar->height(), step.height);
        }
    }
}

TEST_F(BarGroupsTest, FlatBarsHaveNoToolsAndNoLines)
{
    Make(GF_FLAT_BARS);
    EXPECT_FALSE(bar->ToolsShown());
    EXPECT_TRUE(bar->ShowGroups(GROUP_SET_TOOLS | GROUP_TOOLS_ON));
    EXPECT_FALSE(bar->ToolButton(57600)->isVisible());
    EXPECT_EQ(bar->height(), BarHeightNow());
    EXPECT_EQ(bar->TryButton()->pos(), QPoint(0, 1));
    const QImage flat = bar->grab().toImage();
    const QRgb dark = bar->palette().color(QPalette::Dark).rgb();
    EXPECT_NE(flat.pixel(bar->width() - 2, 0), dark);
}

TEST_F(BarGroupsTest, EtchedLinesSetTheGroupsOff)
{
    Make(0);
    const QRgb dark = bar->palette().color(QPalette::Dark).rgb();
    const QRgb light = bar->palette().color(QPalette::Light).rgb();
    // Side by side: one line along the top.
    QImage image = bar->grab().toImage();
    EXPECT_EQ(image.pixel(bar->width() - 2, 0), dark);
    EXPECT_EQ(image.pixel(bar->width() - 2, 1), light);
    // Stacked: another across the bar between the groups.
    bar->resize(bar->minimumWidth(), bar->height());
    image = bar->grab().toImage();
    const int32_t y = kToolButtonHeight + 3;
    EXPECT_EQ(image.pixel(bar->width() - 2, y), dark);
    EXPECT_EQ(image.pixel(bar->width() - 2, y + 1), light);
}

TEST_F(BarGroupsTest, ToolButtonsRunTheirCommands)
{
    Make(0);
    QAction save(QStringLiteral("Save"));
    int saves = 0;
    QObject::connect(&save, &QAction::triggered, [&] { ++saves; });
    bar->SetToolAction(57603, &save);
    QToolButton* button = bar->ToolButton(57603);
    EXPECT_FALSE(button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    save.setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(saves, 1);
}

TEST_F(BarGroupsTest, HelpOfTheControlUnderTheMouse)
{
    Make(0);
    std::vector<int32_t> shown;
    SetHelpSink([&](int32_t index) { shown.push_back(index); });
    struct Case {
        QWidget* control;
        int32_t help;
    };
    const Case cases[] = {
        {bar->ToolButton(57600), 63}, {bar->ToolButton(32778), 70}, {bar->TryButton(), 71},
        {&bar->Strip(), 72},          {bar->LevelButton(), 77},
    };
    for (const Case& c : cases) {
        shown.clear();
        QTest::mouseMove(c.control, c.control->rect().center());
        ASSERT_FALSE(shown.empty()) << c.help;
        EXPECT_EQ(shown.back(), c.help);
        EXPECT_EQ(bar->HelpAt(Centre(c.control)), c.help);
    }
    // Stacked, the same points of the controls give the same help.
    bar->resize(bar->minimumWidth(), bar->height());
    for (const Case& c : cases) EXPECT_EQ(bar->HelpAt(Centre(c.control)), c.help);
    // Hidden tools give no help where they were.
    const QPoint wasNew = Centre(bar->ToolButton(57600));
    bar->ShowGroups(GROUP_SET_TOOLS);
    EXPECT_NE(bar->HelpAt(wasNew), 63);
}

}  // namespace
}  // namespace zel
