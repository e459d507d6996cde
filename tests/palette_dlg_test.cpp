#include "palette/palette_dlg.h"

#include <numeric>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "engine/base_surface.h"
#include "engine/filters.h"
#include "model/app_pictures.h"
#include "clipped_texts.h"
#include "model/global_flags.h"
#include "palette/calc_panel.h"
#include "platform/paint_surface.h"

namespace zel {
namespace {

int32_t WeightSum(const Picture& picture, int32_t level)
{
    const auto& entries = level == LEVEL_TOP ? picture.top : level == LEVEL_BOTTOM ? picture.bottom : picture.middle;
    const int32_t count = picture.options[level == LEVEL_TOP ? OO_TOPPAL : level == LEVEL_BOTTOM ? OO_BOTPAL : OO_PALETT];
    int32_t sum = 0;
    for (int32_t k = 0; k < count; ++k)
        sum += entries[std::size_t(k)].weight;
    return sum;
}

class PaletteDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFlags = GlobalFlags.load();
        GlobalFlags = savedFlags | GF_BASE_OPTION;
        savedSets = AppPictures();
        PaletteDialogKept() = {};
        palette.Reset(&BuiltInTemplate(TemplateId::Design));
        for (Picture& slot : AppPictures())
            slot.Reset(&BuiltInTemplate(TemplateId::Design));
    }
    void TearDown() override
    {
        dialog.reset();
        GlobalFlags = savedFlags;
        AppPictures() = savedSets;
        PaletteDialogKept() = {};
    }
    void Open(const Picture* picture = nullptr)
    {
        PaletteDialogSetup setup;
        setup.picture = picture;
        setup.locatorPercent = [this](bool clear) {
            if (clear)
                ++locatorCleared;
            return locator;
        };
        setup.probes = {10, 20, 30};
        setup.lowerLimit = 3;
        setup.upperLimit = 250;
        setup.edited = [this] { ++edits; };
        setup.showPalette = [this] { ++shows; };
        dialog = std::make_unique<CPaletteDlg>(nullptr, editor, std::move(setup));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
    }
    QString Text(int32_t id) const { return dialog->ControlText(id); }
    // Opens the dialog with 1024 iterations; returns the point of the "Iterat" text whose
    // distance from the text's right edge is the width of `right`, less 3 pixels.
    QPoint OpenOnIterat(const QString& right)
    {
        Open();
        EXPECT_TRUE(editor.StepOption(OO_ITERAT, 1024, STEP_ABSOLUTE));
        dialog->Refresh();
        return IteratPoint(right);
    }
    QPoint IteratPoint(const QString& right) const
    {
        auto* label = dialog->ControlAs<QLabel>(IDC_PAL_ITERAT);
        const int edge = label->contentsRect().right() + 1 - label->indent();
        return {edge - QFontMetrics(label->font()).horizontalAdvance(right) - 2 - 1, label->height() / 2};
    }
    int32_t Number(int32_t id) const { return Text(id).trimmed().toInt(); }
    void Click(int32_t id) { QTest::mouseClick(dialog->ControlAs<QAbstractButton>(id), Qt::LeftButton); }
    int32_t Option(int32_t option) const { return palette.options[std::size_t(option)]; }
    // A mouse event on a control, its position in the control's pixels.
    void Mouse(int32_t id, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget* control = dialog->Control(id);
        QMouseEvent event(type, QPointF(at), QPointF(control->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &event);
    }

    uint32_t savedFlags = 0;
    AppPictureTable savedSets;
    Picture palette;
    PaletteEditor editor{palette};
    std::unique_ptr<CPaletteDlg> dialog;
    int32_t locator = -1;
    int locatorCleared = 0;
    int edits = 0;
    int shows = 0;
};

TEST_F(PaletteDlgTest, ShowsTheActivePalette)
{
    Open();
    EXPECT_EQ(Number(IDC_PAL_ITERAT), Option(OO_ITERAT));
    EXPECT_EQ(Number(IDC_PAL_UPPER), Option(OO_UPPER));
    EXPECT_EQ(Number(IDC_PAL_COLORS), Option(OO_COLORS));
    EXPECT_EQ(Number(IDC_PAL_LOWER), Option(OO_LOWER));
    EXPECT_EQ(Number(IDC_PAL_OFFSET), Option(OO_OFFSET));
    EXPECT_EQ(Number(IDC_PAL_BORDER), Option(OO_BORDER));
    EXPECT_EQ(Number(IDC_PAL_EXPAND), Option(OO_EXPAND));
    EXPECT_EQ(Number(IDC_PAL_COUNT), Option(OO_PALETT));
    EXPECT_TRUE(dialog->IsChecked(IDC_PAL_SEL_MIDDLE));
    EXPECT_EQ(dialog->IsChecked(IDC_PAL_NOI_TOP), !(palette.flags & FL_NOI_TOP));
    EXPECT_EQ(dialog->IsChecked(IDC_PAL_DO_TOP), bool(palette.flags & FL_DO_TOP));
    EXPECT_EQ(dialog->ExitCode(), kPaletteNormalExit);
    // Without a document picture "Sel-d" is off and the dialog's picture is the palette.
    EXPECT_FALSE(dialog->IsControlEnabled(IDC_PAL_RESET));
    EXPECT_EQ(&dialog->DialogPicture(), &palette);
    // No locator: "<-Get" is off.
    EXPECT_FALSE(dialog->IsControlEnabled(IDC_PAL_GET));
}

TEST_F(PaletteDlgTest, EachSpinStepsItsOptionAndTheText)
{
    struct Case {
        int32_t spin;
        int32_t delta;
        int32_t option;
        int32_t text;
        int32_t change;
    };
    const Case cases[] = {
        {IDC_PAL_ITERAT_SPIN, -1, OO_ITERAT, IDC_PAL_ITERAT, +1},
        {IDC_PAL_ITERAT_SPIN, 1, OO_ITERAT, IDC_PAL_ITERAT, -1},
        {IDC_PAL_COLORS_SPIN, -1, OO_COLORS, IDC_PAL_COLORS, +1},
        {IDC_PAL_UPPER_SPIN, 1, OO_UPPER, IDC_PAL_UPPER, -1},
        {IDC_PAL_LOWER_SPIN, -1, OO_LOWER, IDC_PAL_LOWER, +1},
        {IDC_PAL_OFFSET_SPIN, -1, OO_OFFSET, IDC_PAL_OFFSET, +1},
        {IDC_PAL_BORDER_SPIN, -1, OO_BORDER, IDC_PAL_BORDER, +1},
    };
    Open();
    for (const Case& c : cases) {
        const int32_t before = Option(c.option);
        const int before_edits = edits;
        dialog->Spin(c.spin, c.delta);
        EXPECT_EQ(Option(c.option), before + c.change) << c.spin;
        EXPECT_EQ(Number(c.text), Option(c.option)) << c.spin;
        EXPECT_EQ(edits, before_edits + 1) << c.spin;
    }
    // Every level's weights still fill their spans.
    EXPECT_EQ(WeightSum(palette, LEVEL_MIDDLE), Option(OO_COLORS));
    EXPECT_EQ(WeightSum(palette, LEVEL_BOTTOM), Option(OO_LOWER));

    // A step a bound refuses changes nothing and tells nobody.
    dialog->Spin(IDC_PAL_BORDER_SPIN, 1);
    while (Option(OO_BORDER) > 0)
        dialog->Spin(IDC_PAL_BORDER_SPIN, 1);
    const int quiet = edits;
    dialog->Spin(IDC_PAL_BORDER_SPIN, 1);
    EXPECT_EQ(edits, quiet);
    EXPECT_EQ(Text(IDC_PAL_BORDER), "0");
}

TEST_F(PaletteDlgTest, NumberStepsTheCountOfTheSelectedLevel)
{
    struct Case {
        int32_t radio;
        int32_t level;
        int32_t count;
    };
    const Case cases[] = {
        {IDC_PAL_SEL_TOP, LEVEL_TOP, OO_TOPPAL},
        {IDC_PAL_SEL_BOTTOM, LEVEL_BOTTOM, OO_BOTPAL},
        {IDC_PAL_SEL_MIDDLE, LEVEL_MIDDLE, OO_PALETT},
    };
    Open();
    for (const Case& c : cases) {
        Click(c.radio);
        EXPECT_EQ(editor.currentLevel, c.level);
        EXPECT_TRUE(dialog->IsChecked(c.radio));
        EXPECT_EQ(Number(IDC_PAL_COUNT), Option(c.count));
        const int32_t before = Option(c.count);
        dialog->Spin(IDC_PAL_COUNT_SPIN, 1);
        EXPECT_EQ(Option(c.count), before - 1) << c.level;
        EXPECT_EQ(Number(IDC_PAL_COUNT), before - 1) << c.level;
        EXPECT_EQ(WeightSum(palette, c.level),
                  c.level == LEVEL_MIDDLE   ? Option(OO_COLORS)
                  : c.level == LEVEL_BOTTOM ? Option(OO_LOWER)
                                            : Option(OO_EXPAND) * Option(OO_ITERAT) - Option(OO_UPPER))
            << c.level;
    }
    // "Iterat" and "Border" pick the special colours for the bar.
    Click(IDC_PAL_SEL_UPPER);
    EXPECT_EQ(editor.extraSelection, EXTRA_UPPER);
    Click(IDC_PAL_SEL_BORDER);
    EXPECT_EQ(editor.extraSelection, EXTRA_BORDER);
    EXPECT_TRUE(dialog->IsChecked(IDC_PAL_SEL_BORDER));
    EXPECT_FALSE(dialog->IsChecked(IDC_PAL_SEL_MIDDLE));
}

TEST_F(PaletteDlgTest, RotateAndExpand)
{
    Open();
    const uint32_t first = palette.middle[0].color;
    const uint32_t second = palette.middle[1].color;
    dialog->Spin(IDC_PAL_ROTATE, 1);
    EXPECT_EQ(palette.middle[0].color, second);
    EXPECT_EQ(palette.middle[std::size_t(Option(OO_PALETT) - 1)].color, first);
    dialog->Spin(IDC_PAL_ROTATE, -1);
    EXPECT_EQ(palette.middle[0].color, first);

    const int32_t upper = Option(OO_UPPER);
    const int32_t lower = Option(OO_LOWER);
    ASSERT_EQ(Option(OO_EXPAND), 1);
    dialog->Spin(IDC_PAL_EXPAND_SPIN, -1);
    EXPECT_EQ(Option(OO_EXPAND), 2);
    EXPECT_EQ(Text(IDC_PAL_EXPAND), "2");
    EXPECT_EQ(Option(OO_UPPER), 2 * upper);
    EXPECT_EQ(Number(IDC_PAL_UPPER), 2 * upper);
    EXPECT_EQ(Option(OO_LOWER), 2 * lower);
    dialog->Spin(IDC_PAL_EXPAND_SPIN, 1);
    dialog->Spin(IDC_PAL_EXPAND_SPIN, 1);
    // Down to 0 only for a picture with FL_CLRREF.
    EXPECT_EQ(Option(OO_EXPAND), 1);
}

TEST_F(PaletteDlgTest, ExpandGoesToZeroOnlyForAClearReferencePicture)
{
    Picture picture = palette;
    picture.flags |= FL_CLRREF;
    Open(&picture);
    dialog->Spin(IDC_PAL_EXPAND_SPIN, 1);
    EXPECT_EQ(Option(OO_EXPAND), 0);
    EXPECT_EQ(Text(IDC_PAL_EXPAND), "0");
}

TEST_F(PaletteDlgTest, ChecksToggleTheirFlags)
{
    struct Case {
        int32_t id;
        uint32_t flag;
        bool inverted;
    };
    const Case cases[] = {
        {IDC_PAL_NOBLACK, FL_NOBLACK, false},  {IDC_PAL_DO_TOP, FL_DO_TOP, false},
        {IDC_PAL_NOI_PAL, FL_NOI_PAL, true},   {IDC_PAL_DO_BOTT, FL_DO_BOTT, false},
        {IDC_PAL_DO_OFFS, FL_DO_OFFS, false},  {IDC_PAL_DO_BORD, FL_DO_BORD, false},
        {IDC_PAL_FILTAA, FL_FILTAA, false},    {IDC_PAL_FILT3X3, FL_FILT3X3, false},
        {IDC_PAL_FILT5X5, FL_FILT5X5, false},  {IDC_PAL_FILTBS, FL_FILTBS, false},
    };
    Open();
    for (const Case& c : cases) {
        const uint32_t before = palette.flags;
        const int editsBefore = edits;
        Click(c.id);
        EXPECT_EQ(palette.flags, before ^ c.flag) << c.id;
        EXPECT_EQ(dialog->IsChecked(c.id), bool(palette.flags & c.flag) != c.inverted) << c.id;
        EXPECT_EQ(edits, editsBefore + 1) << c.id;
        Click(c.id);
        EXPECT_EQ(palette.flags, before) << c.id;
    }
}

TEST_F(PaletteDlgTest, UncheckingTopInterpolationRebalancesTheTopLevel)
{
    palette.flags &= ~FL_NOI_TOP;
    RebalanceLevel(palette, LEVEL_TOP);
    const int32_t count = Option(OO_TOPPAL);
    ASSERT_EQ(palette.top[std::size_t(count - 1)].weight, 1);
    Open();
    ASSERT_TRUE(dialog->IsChecked(IDC_PAL_NOI_TOP));
    Click(IDC_PAL_SEL_TOP);
    const int showsBefore = shows;
    Click(IDC_PAL_NOI_TOP);
    EXPECT_TRUE(palette.flags & FL_NOI_TOP);
    EXPECT_FALSE(dialog->IsChecked(IDC_PAL_NOI_TOP));
    const int32_t span = Option(OO_EXPAND) * Option(OO_ITERAT) - Option(OO_UPPER);
    EXPECT_EQ(WeightSum(palette, LEVEL_TOP), span);
    // The top level is the current one: the bar shows it again.
    EXPECT_EQ(shows, showsBefore + 1);
    // The middle box only toggles its flag.
    const std::array<PaletteEntry, kPaletteSize> middle = palette.middle;
    Click(IDC_PAL_NOI_PAL);
    EXPECT_TRUE(palette.flags & FL_NOI_PAL);
    for (std::size_t k = 0; k < middle.size(); ++k)
        EXPECT_EQ(palette.middle[k].weight, middle[k].weight);
}

TEST_F(PaletteDlgTest, FiltersAndBaseLandInTheIntegerParameters)
{
    Open();
    palette.intParams[IP_AA_MODE] = 0;
    Click(IDC_PAL_AA_WEAK);
    EXPECT_EQ(palette.intParams[IP_AA_MODE], AA_WEAK);
    Click(IDC_PAL_AA_STRONG);
    EXPECT_EQ(palette.intParams[IP_AA_MODE], AA_STRONG);
    EXPECT_FALSE(dialog->IsChecked(IDC_PAL_AA_WEAK));
    Click(IDC_PAL_AA_PATTERN);
    EXPECT_EQ(palette.intParams[IP_AA_MODE], AA_STRONG | AA_PATTERN);

    struct Case {
        int32_t slider;
        int32_t value;
        int32_t slot;
        int32_t text;
    };
    const Case cases[] = {
        {IDC_PAL_SMOOTH, 2, IP_SMOOTH_SHIFT, 0},
        {IDC_PAL_SHADE, 3, IP_SHADE, 0},
        {IDC_PAL_BASE_X_SLIDER, 73, IP_BASE_X, IDC_PAL_BASE_X},
        {IDC_PAL_BASE_Y_SLIDER, 12, IP_BASE_Y, IDC_PAL_BASE_Y},
    };
    for (const Case& c : cases) {
        const int editsBefore = edits;
        dialog->ControlAs<QSlider>(c.slider)->setValue(c.value);
        EXPECT_EQ(palette.intParams[std::size_t(c.slot)], c.value) << c.slider;
        EXPECT_EQ(edits, editsBefore + 1) << c.slider;
        if (c.text != 0) {
            EXPECT_EQ(Number(c.text), c.value) << c.slider;
        }
    }
    EXPECT_EQ(dialog->ControlAs<QSlider>(IDC_PAL_SMOOTH)->maximum(), 3);
    EXPECT_EQ(dialog->ControlAs<QSlider>(IDC_PAL_BASE_Y_SLIDER)->maximum(), 100);

    // Height and shape share one word; each keeps the other's bits.
    palette.intParams[IP_BASE_Z] = BASE_RISED | 0x00AB0000 | 40;
    dialog->Refresh();
    EXPECT_EQ(Text(IDC_PAL_BASE_Z), "40");
    EXPECT_TRUE(dialog->IsChecked(IDC_PAL_SHAPE_PR));
    dialog->Spin(IDC_PAL_BASE_Z_SPIN, -1);
    EXPECT_EQ(palette.intParams[IP_BASE_Z], BASE_RISED | 0x00AB0000 | 41);
    EXPECT_EQ(Text(IDC_PAL_BASE_Z), "41");
    Click(IDC_PAL_SHAPE_HS);
    EXPECT_EQ(palette.intParams[IP_BASE_Z], BASE_HYPERBOLIC | BASE_RISED | 0x00AB0000 | 41);
    Click(IDC_PAL_SHAPE_PS);
    EXPECT_EQ(palette.intParams[IP_BASE_Z], 0x00AB0000 | 41);
    for (int k = 0; k < 80; ++k)
        dialog->Spin(IDC_PAL_BASE_Z_SPIN, -1);
    EXPECT_EQ(palette.intParams[IP_BASE_Z], 0x00AB0000 | 100);
}

TEST_F(PaletteDlgTest, SetsSaveAndLoadAndTheirPanesShowThem)
{
    Open();
    palette.middle[0].color = 0x0000FF;
    palette.middle[1].color = 0x00FF00;
    const Picture saved = palette;
    Click(IDC_PAL_SAVE2);
    EXPECT_EQ(AppPictures()[AP_SET2].middle[0].color, 0x0000FFu);
    // The pane shows the set's first colours as stripes, left to right.
    const QImage pane = dialog->PaneImage(IDC_PAL_LOAD2);
    ASSERT_FALSE(pane.isNull());
    const int middleRow = pane.height() / 2;
    const int count = saved.options[OO_PALETT];
    const int stripe = (pane.width() - 10) / count;
    EXPECT_EQ(pane.pixelColor(5 + stripe / 2, middleRow), ColourOf(0x0000FF));
    EXPECT_EQ(pane.pixelColor(5 + stripe + stripe / 2 + 1, middleRow), ColourOf(0x00FF00));

    palette.middle[0].color = 0x123456;
    dialog->Spin(IDC_PAL_ITERAT_SPIN, 1);
    const int32_t lowered = Option(OO_ITERAT);
    Click(IDC_PAL_LOAD2);
    EXPECT_EQ(palette.middle[0].color, 0x0000FFu);
    // The set's limit is the larger one.
    EXPECT_EQ(Option(OO_ITERAT), std::max(lowered, saved.options[OO_ITERAT]));
    EXPECT_EQ(Number(IDC_PAL_ITERAT), Option(OO_ITERAT));
    EXPECT_GE(shows, 1);

    // "Initial" keeps the active palette's limit.
    AppPictures()[AP_LAST_USED].middle[0].color = 0xABCDEF;
    dialog->Spin(IDC_PAL_ITERAT_SPIN, -5);
    const int32_t raised = Option(OO_ITERAT);
    Click(IDC_PAL_INITIAL);
    EXPECT_EQ(palette.middle[0].color, 0xABCDEFu);
    EXPECT_EQ(Option(OO_ITERAT), raised);
}

TEST_F(PaletteDlgTest, SelDLoadsTheDocumentPictureWithItsLimit)
{
    Picture picture = palette;
    picture.options[OO_ITERAT] = 300;
    picture.middle[0].color = 0x445566;
    Open(&picture);
    EXPECT_TRUE(dialog->IsControlEnabled(IDC_PAL_RESET));
    Click(IDC_PAL_RESET);
    EXPECT_EQ(Option(OO_ITERAT), 300);
    EXPECT_EQ(palette.middle[0].color, 0x445566u);
    EXPECT_EQ(Number(IDC_PAL_ITERAT), 300);
}

TEST_F(PaletteDlgTest, TheDocumentPicturesMasksSwitchControlsOff)
{
    Picture picture = palette;
    picture.masks = FL_NOI_PAL | FL_NO_EXP;
    Open(&picture);
    for (int32_t id : {IDC_PAL_LOAD1, IDC_PAL_LOAD2, IDC_PAL_LOAD3, IDC_PAL_LOAD4, IDC_PAL_INITIAL,
                       IDC_PAL_LAST_DOC, IDC_PAL_NOI_PAL, IDC_PAL_EXPAND_SPIN})
        EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;
    for (int32_t id : {IDC_PAL_RESET, IDC_PAL_SAVE1, IDC_PAL_FILTBS, IDC_PAL_ITERAT_SPIN})
        EXPECT_TRUE(dialog->IsControlEnabled(id)) << id;
}

TEST_F(PaletteDlgTest, WithoutTheBaseOptionBaseIsOff)
{
    GlobalFlags = GlobalFlags.load() & ~GF_BASE_OPTION;
    locator = 50 << 16 | 50;
    Open();
    for (int32_t id : {int32_t(IDC_PAL_FILTBS), int32_t(IDC_PAL_BASE_X_SLIDER), int32_t(IDC_PAL_BASE_Z_SPIN),
                       int32_t(IDC_PAL_GET), int32_t(IDC_PAL_SHAPE_HR), int32_t(1147)})
        EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;
    EXPECT_TRUE(dialog->IsControlEnabled(IDC_PAL_FILTAA));
}

TEST_F(PaletteDlgTest, GetTakesTheLocatorAndCloses)
{
    locator = 50 << 16 | 25;
    int32_t code = 0;
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<CPaletteDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsControlEnabled(IDC_PAL_GET));
        QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PAL_GET), Qt::LeftButton);
    });
    PaletteDialogSetup setup;
    setup.locatorPercent = [this](bool clear) {
        if (clear)
            ++locatorCleared;
        return locator;
    };
    code = RunPaletteDialog(nullptr, editor, std::move(setup));
    EXPECT_EQ(code, kPaletteGetExit);
    EXPECT_EQ(palette.intParams[IP_BASE_X], 50);
    EXPECT_EQ(palette.intParams[IP_BASE_Y], 25);
    EXPECT_EQ(locatorCleared, 1);
}

TEST_F(PaletteDlgTest, EscapeAndRightClickCloseWithoutUndoing)
{
    Open();
    dialog->Spin(IDC_PAL_ITERAT_SPIN, -1);
    const int32_t iterations = Option(OO_ITERAT);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->ExitCode(), kPaletteNormalExit);
    EXPECT_EQ(Option(OO_ITERAT), iterations);

    dialog->show();
    QTest::mouseClick(dialog->Control(1125), Qt::RightButton);
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    Click(IDC_PAL_EXIT);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), kPaletteNormalExit);
    EXPECT_EQ(locatorCleared, 0);
}

TEST_F(PaletteDlgTest, TheCalculatorReplacesTheSetsAndIsRemembered)
{
    Open();
    EXPECT_FALSE(dialog->Calculator().Control(IDC_PAL_CALC_BASE)->isVisible());
    EXPECT_TRUE(dialog->Control(IDC_PAL_SAVE1)->isVisible());
    Click(IDC_PAL_CALCULATOR);
    EXPECT_TRUE(dialog->Calculator().Control(IDC_PAL_CALC_BASE)->isVisible());
    EXPECT_FALSE(dialog->Control(IDC_PAL_SAVE1)->isVisible());
    EXPECT_FALSE(dialog->Control(IDC_PAL_LOAD4)->isVisible());
    EXPECT_TRUE(PaletteDialogKept().calculatorShown);
    // The sets' hints go silent under the calculator; the area's speaks.
    const QRect set1 = dialog->Control(IDC_PAL_SAVE1)->geometry();
    EXPECT_EQ(dialog->Help().HelpAt(set1.center()), 150);

    dialog.reset();
    Open();
    EXPECT_TRUE(dialog->IsChecked(IDC_PAL_CALCULATOR));
    EXPECT_TRUE(dialog->Calculator().Control(IDC_PAL_CALC_BASE)->isVisible());
    Click(IDC_PAL_CALCULATOR);
    EXPECT_FALSE(PaletteDialogKept().calculatorShown);
    EXPECT_EQ(dialog->Help().HelpAt(set1.center()), 139);
}

TEST_F(PaletteDlgTest, CalculatorVariablesFollowThePalette)
{
    Open();
    const std::vector<CalcLabel>& labels = dialog->CalcLabels();
    EXPECT_EQ(labels[0].name, "Offset");
    EXPECT_EQ(labels[0].value, Option(OO_OFFSET));
    EXPECT_EQ(labels[4].value, Option(OO_ITERAT));
    EXPECT_EQ(labels[5].value, Option(OO_EXPAND));
    // X the newest probe, Z the oldest.
    EXPECT_EQ(labels[6].value, 30);
    EXPECT_EQ(labels[7].value, 20);
    EXPECT_EQ(labels[8].value, 10);
    EXPECT_EQ(labels[9].value, 3);
    EXPECT_EQ(labels[10].value, 250);
    dialog->Spin(IDC_PAL_ITERAT_SPIN, -1);
    EXPECT_EQ(labels[4].value, Option(OO_ITERAT));
}

TEST_F(PaletteDlgTest, CalculatorStoresReachTheOptions)
{
    PaletteDialogKept().calculatorShown = true;
    Open();
    auto* input = qobject_cast<QPlainTextEdit*>(dialog->Calculator().Control(IDC_PAL_CALC_BASE));
    ASSERT_NE(input, nullptr);
    struct Case {
        const char* input;
        int32_t option;
        int32_t expected;   // -1: the option's upper room
    };
    const Case cases[] = {
        {"Offset = 50=", OO_OFFSET, 50},
        {"Offset = 1e300=", OO_OFFSET, -1},
        {"Offset = -1e300=", OO_OFFSET, 0},
        {"Iterations = 200.75=", OO_ITERAT, 200},
        {"Middle = Middle*2=", OO_COLORS, -2},
        {"Iterations = 1e300*1e300=", OO_ITERAT, 200},   // not a finite value: nothing stored
    };
    for (const Case& c : cases) {
        const int32_t colours = Option(OO_COLORS);
        input->setPlainText(QString::fromLatin1(c.input));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        int32_t expected = c.expected;
        if (expected == -1)
            expected = Option(OO_UPPER) - Option(OO_LOWER);
        if (expected == -2)
            expected = colours * 2;
        EXPECT_EQ(Option(c.option), expected) << c.input;
        EXPECT_EQ(dialog->CalcLabels()[0].value, Option(OO_OFFSET)) << c.input;
    }
    EXPECT_EQ(Number(IDC_PAL_OFFSET), Option(OO_OFFSET));
    EXPECT_EQ(Number(IDC_PAL_ITERAT), 200);

    // "Expand" offers no store: the variable comes back to the expansion.
    const int32_t expand = Option(OO_EXPAND);
    input->setPlainText(QStringLiteral("Expand = 7="));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Option(OO_EXPAND), expand);
    EXPECT_EQ(dialog->CalcLabels()[5].value, expand);
}

TEST_F(PaletteDlgTest, HoverPadsTheDigitAndADragStepsIt)
{
    // Over the tens digit: nothing to pad.
    const QPoint tens = OpenOnIterat(QStringLiteral("2"));
    QLabel* label = dialog->ControlAs<QLabel>(IDC_PAL_ITERAT);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens, Qt::NoButton);
    EXPECT_EQ(Text(IDC_PAL_ITERAT), "1024");
    // Two places left of the first digit: the zeros show.
    const QPoint far = IteratPoint(QStringLiteral("00000"));
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, far, Qt::NoButton);
    EXPECT_EQ(Text(IDC_PAL_ITERAT), "001024");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    EXPECT_EQ(Text(IDC_PAL_ITERAT), "1024");

    // Drag the tens digit upward: every second move steps it, up to 9 and no further.
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens, Qt::NoButton);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseButtonPress, tens, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, k), Qt::LeftButton);
    EXPECT_EQ(Option(OO_ITERAT), 1044);
    EXPECT_EQ(Text(IDC_PAL_ITERAT), "1044");
    EXPECT_GE(edits, 2);
    for (int k = 5; k <= 40; ++k)
        Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, k), Qt::LeftButton);
    EXPECT_EQ(Option(OO_ITERAT), 1094);
    // Down again, the pointer wherever it went.
    for (int k = 39; k >= 36; --k)
        Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, k), Qt::LeftButton);
    EXPECT_EQ(Option(OO_ITERAT), 1074);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseButtonRelease, tens - QPoint(0, 36), Qt::NoButton);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, 35), Qt::NoButton);
    EXPECT_EQ(Option(OO_ITERAT), 1074);
    EXPECT_EQ(dialog->Control(IDC_PAL_ITERAT)->cursor().shape(), Qt::BitmapCursor);
}

// Escape during a digit drag puts the value of the press back; the dialog stays open, and the
// next Escape closes it as usual.
TEST_F(PaletteDlgTest, EscapeDuringADigitDragPutsTheValueBack)
{
    const QPoint tens = OpenOnIterat(QStringLiteral("2"));
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens, Qt::NoButton);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseButtonPress, tens, Qt::LeftButton);
    for (int k = 1; k <= 4; ++k)
        Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, k), Qt::LeftButton);
    ASSERT_EQ(Option(OO_ITERAT), 1044);
    // The key goes to whatever has the focus.
    QWidget* focus = dialog->Control(IDC_PAL_EXIT);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Option(OO_ITERAT), 1024);
    EXPECT_EQ(Text(IDC_PAL_ITERAT), "1024");
    Mouse(IDC_PAL_ITERAT, QEvent::MouseMove, tens - QPoint(0, 8), Qt::LeftButton);
    Mouse(IDC_PAL_ITERAT, QEvent::MouseButtonRelease, tens - QPoint(0, 8), Qt::NoButton);
    EXPECT_EQ(Option(OO_ITERAT), 1024);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

// Every text shows in full, with the calculator shown and hidden, in the small and the large
// dialog; run at other scales as well.
TEST_F(PaletteDlgTest, NothingIsClipped)
{
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        if (large)
            GlobalFlags |= GF_LARGE_DIALOG;
        Open();
        for (bool calculator : {false, true}) {
            SCOPED_TRACE(calculator);
            if (calculator)
                Click(IDC_PAL_CALCULATOR);
            QCoreApplication::processEvents();
            for (const std::string& line : ClippedTexts(*dialog))
                ADD_FAILURE() << line;
            // The border's "%" stands clear of the value box it labels.
            EXPECT_LE(dialog->Control(1146)->geometry().right(), dialog->Control(IDC_PAL_BORDER)->geometry().left());
        }
        dialog.reset();
        GlobalFlags &= ~GF_LARGE_DIALOG;
    }
}

TEST_F(PaletteDlgTest, TheLargeDialogTakesTheSystemFont)
{
    Open();
    EXPECT_EQ(dialog->font().pointSize(), 8);
    const QSize small = dialog->size();
    dialog.reset();
    GlobalFlags = GlobalFlags.load() | GF_LARGE_DIALOG;
    Open();
    EXPECT_EQ(dialog->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    EXPECT_EQ(dialog->Metrics().ch, QFontMetrics(dialog->font()).height());
    // A larger font lays out a larger dialog.
    if (dialog->font().pointSizeF() > 8) {
        EXPECT_GE(dialog->size().width(), small.width());
        EXPECT_GT(dialog->size().height(), small.height());
    }
}

}  // namespace
}  // namespace zel
