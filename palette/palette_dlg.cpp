#include "palette/palette_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "engine/filters.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "numbers/format.h"
#include "palette/calc_panel.h"
#include "palette/palette_bar.h"
#include "platform/paint_surface.h"
#include "platform/resources.h"

namespace zel {

namespace {

// A position or size of n digit widths (text heights vertically) and some sixteenths of one
// more, plus some pixels.
constexpr uint32_t C(uint32_t n, uint32_t sixteenths = 0, uint32_t pixels = 0)
{
    return MakeLayoutCode(n * 16 + sixteenths, pixels);
}

constexpr uint32_t kValueFormat = 8;
constexpr int32_t kFilterSteps = 3;
constexpr int32_t kPercentMax = 100;
constexpr int kPaneInset = 3;       // a pane image is the button less this on every side
constexpr int kStripeMargin = 5;    // the stripes start this far into the image
constexpr int32_t kSetCount = 4;
constexpr int kTextIndent = 2;      // pixels between a value text and its box's right edge

// Help indices of the text table.
enum Help : int32_t {
    H_ROTATE = 137, H_COUNT = 138, H_SAVE1 = 139, H_LOAD1 = 143, H_INITIAL = 147, H_LAST_DOC = 148,
    H_RESET = 149, H_CALC_AREA = 150, H_NOBLACK = 151, H_ITERAT = 152, H_SEL_UPPER = 153,
    H_ITERAT_SPIN = 154, H_DO_TOP = 155, H_NOI_TOP = 156, H_SEL_TOP = 157, H_UPPER = 158,
    H_UPPER_SPIN = 159, H_NOI_PAL = 160, H_SEL_MIDDLE = 161, H_COLORS = 162, H_COLORS_SPIN = 163,
    H_DO_BOTT = 164, H_NOI_BOT = 165, H_SEL_BOTTOM = 166, H_LOWER = 167, H_LOWER_SPIN = 168,
    H_DO_OFFS = 169, H_OFFSET = 170, H_OFFSET_SPIN = 171, H_EXPAND = 172, H_EXPAND_SPIN = 173,
    H_DO_BORD = 174, H_SEL_BORDER = 175, H_BORDER = 176, H_BORDER_SPIN = 177, H_FILTAA = 178,
    H_AA_PATTERN = 179, H_AA_WEAK = 180, H_AA_STRONG = 181, H_FILT3X3 = 182, H_SMOOTH = 183,
    H_FILT5X5 = 184, H_SHADE = 185, H_FILTBS = 186, H_BASE_X_SLIDER = 187, H_BASE_Y_SLIDER = 188,
    H_BASE_X = 189, H_BASE_Y = 190, H_BASE_Z = 191, H_GET = 192, H_BASE_Z_SPIN = 193,
    H_CALCULATOR = 199, H_EXIT = 200,
};

// The set buttons and their panes, set 1 to 4.
constexpr std::array<int32_t, kSetCount> kSaveIds = {IDC_PAL_SAVE1, IDC_PAL_SAVE2, IDC_PAL_SAVE3, IDC_PAL_SAVE4};
constexpr std::array<int32_t, kSetCount> kLoadIds = {IDC_PAL_LOAD1, IDC_PAL_LOAD2, IDC_PAL_LOAD3, IDC_PAL_LOAD4};
// The seven panes: sets 1-4, "Initial", "Last doc", "Sel-d".
constexpr std::array<int32_t, 7> kPaneIds = {IDC_PAL_LOAD1, IDC_PAL_LOAD2, IDC_PAL_LOAD3, IDC_PAL_LOAD4,
                                             IDC_PAL_INITIAL, IDC_PAL_LAST_DOC, IDC_PAL_RESET};

// Hints silenced while the calculator covers the sets, and while it is hidden.
constexpr int32_t kSetsSilent[] = {IDC_PAL_SAVE1, IDC_PAL_SAVE2, IDC_PAL_SAVE3, IDC_PAL_SAVE4, IDC_PAL_LOAD1,
                                   IDC_PAL_LOAD2, IDC_PAL_LOAD3, IDC_PAL_LOAD4, 0};
constexpr int32_t kAreaSilent[] = {IDC_PAL_CALC_AREA, 0};

// A check box and the flag of `flags` it toggles; an inverted box shows the flag clear.
struct FlagCheck {
    int32_t id;
    uint32_t flag;
    bool inverted;
    int32_t level;   // the level rebalanced after a toggle, 0 for none
};
constexpr FlagCheck kFlagChecks[] = {
    {IDC_PAL_NOBLACK, FL_NOBLACK, false, 0},
    {IDC_PAL_DO_TOP, FL_DO_TOP, false, 0},
    {IDC_PAL_NOI_TOP, FL_NOI_TOP, true, LEVEL_TOP},
    {IDC_PAL_NOI_PAL, FL_NOI_PAL, true, 0},
    {IDC_PAL_DO_BOTT, FL_DO_BOTT, false, 0},
    {IDC_PAL_NOI_BOT, FL_NOI_BOT, true, LEVEL_BOTTOM},
    {IDC_PAL_DO_OFFS, FL_DO_OFFS, false, 0},
    {IDC_PAL_DO_BORD, FL_DO_BORD, false, 0},
    {IDC_PAL_FILTAA, FL_FILTAA, false, 0},
    {IDC_PAL_FILT3X3, FL_FILT3X3, false, 0},
    {IDC_PAL_FILT5X5, FL_FILT5X5, false, 0},
    {IDC_PAL_FILTBS, FL_FILTBS, false, 0},
};

// The anti-aliasing mode boxes and their bits of intParams 10.
struct AaCheck {
    int32_t id;
    int32_t bit;
};
constexpr AaCheck kAaChecks[] = {
    {IDC_PAL_AA_WEAK, AA_WEAK}, {IDC_PAL_AA_STRONG, AA_STRONG}, {IDC_PAL_AA_PATTERN, AA_PATTERN}};

// The spins that step an option; the count spin steps the current level's count.
struct OptionSpin {
    int32_t id;
    int32_t option;
};
constexpr OptionSpin kOptionSpins[] = {
    {IDC_PAL_COLORS_SPIN, OO_COLORS}, {IDC_PAL_ITERAT_SPIN, OO_ITERAT}, {IDC_PAL_UPPER_SPIN, OO_UPPER},
    {IDC_PAL_LOWER_SPIN, OO_LOWER},   {IDC_PAL_OFFSET_SPIN, OO_OFFSET}, {IDC_PAL_BORDER_SPIN, OO_BORDER},
};

// The option texts and the options they show.
constexpr OptionSpin kOptionTexts[] = {
    {IDC_PAL_COLORS, OO_COLORS}, {IDC_PAL_ITERAT, OO_ITERAT}, {IDC_PAL_UPPER, OO_UPPER},
    {IDC_PAL_LOWER, OO_LOWER},   {IDC_PAL_OFFSET, OO_OFFSET}, {IDC_PAL_BORDER, OO_BORDER},
    {IDC_PAL_EXPAND, OO_EXPAND},
};

// The level radios and what each selects.
struct LevelRadio {
    int32_t id;
    int32_t level;   // 4-6, or 0 for an extra selection
    int32_t extra;
};
constexpr LevelRadio kLevelRadios[] = {
    {IDC_PAL_SEL_MIDDLE, LEVEL_MIDDLE, 0}, {IDC_PAL_SEL_TOP, LEVEL_TOP, 0}, {IDC_PAL_SEL_BOTTOM, LEVEL_BOTTOM, 0},
    {IDC_PAL_SEL_UPPER, 0, EXTRA_UPPER},   {IDC_PAL_SEL_BORDER, 0, EXTRA_BORDER},
};

int32_t CountOption(int32_t level)
{
    return level == LEVEL_TOP ? OO_TOPPAL : level == LEVEL_BOTTOM ? OO_BOTPAL : OO_PALETT;
}

QString Latin(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QFont DialogFont()
{
    if (GlobalFlags.load() & GF_LARGE_DIALOG)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The small dialog font: the application's face at 8 points.
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

}  // namespace

PaletteDialogMemory& PaletteDialogKept()
{
    static PaletteDialogMemory memory;
    return memory;
}

CPaletteDlg::CPaletteDlg(QWidget* parent, PaletteEditor& editor, PaletteDialogSetup setup)
    : CDialogBase(parent), editor_(editor), setup_(std::move(setup)), palette_(editor.palette)
{
    setFont(DialogFont());
    SetOwnerRect(setup_.owner);
    SetCloseOnRightClick(true);

    // The dialog's picture: a copy of the document's, or the active palette itself.
    if (setup_.picture) {
        pictureCopy_.CopyFrom(*setup_.picture);
        picture_ = &pictureCopy_;
        if (pictureCopy_.options[OO_EXPAND] == 0 && !(pictureCopy_.flags & FL_CLRREF))
            pictureCopy_.options[OO_EXPAND] = 1;
    } else {
        picture_ = &palette_;
        if (palette_.options[OO_EXPAND] == 0 && !(palette_.flags & FL_CLRREF))
            palette_.options[OO_EXPAND] = 1;
    }

    BuildControls();
    BuildLayout();

    labels_.resize(kPaletteCalcVariables.size());
    for (std::size_t k = 0; k < labels_.size(); ++k)
        labels_[k].name = kPaletteCalcVariables[k].name;
    // X is the newest probe, Z the oldest.
    for (int k = 0; k < 3; ++k)
        labels_[std::size_t(kProbeVariable + k)].value = setup_.probes[std::size_t(2 - k)];
    SetLabelValues();
    calc_ = new CCalcPanel(this);
    calc_->Create(this, Control(IDC_PAL_CALC_AREA), font(), IDC_PAL_CALC_BASE, PaletteDialogKept().calculatorText,
                  labels_, [this](QWidget*, uint32_t code, uint32_t argument) {
                      if (code == CALC_LABEL_STORED)
                          CalculatorStored(argument);
                  });
    for (int32_t id = IDC_PAL_CALC_BASE; id <= IDC_PAL_CALC_BASE + 2; ++id)
        if (QWidget* control = calc_->Control(id))
            AddControl(id, control);

    Connect();
    ApplyMasks();
    SetChecked(IDC_PAL_CALCULATOR, PaletteDialogKept().calculatorShown);
    ShowCalculator(PaletteDialogKept().calculatorShown);
    Refresh();
}

CPaletteDlg::~CPaletteDlg() = default;

void CPaletteDlg::BuildControls()
{
    using K = ControlKind;
    static const ControlSpec kControls[] = {
        {1122, K::Group, "Colors set"},
        {1125, K::Label, "Number"},
        {IDC_PAL_COUNT, K::CentredLabel, ""},
        {1126, K::Label, "Rotate"},
        {1123, K::Group, "Colors pane"},
        {IDC_PAL_CALC_AREA, K::Label, ""},
        {IDC_PAL_SAVE1, K::Button, "Set1"},
        {IDC_PAL_SAVE2, K::Button, "Set2"},
        {IDC_PAL_SAVE3, K::Button, "Set3"},
        {IDC_PAL_SAVE4, K::Button, "Set4"},
        {IDC_PAL_LOAD1, K::Button, ""},
        {IDC_PAL_LOAD2, K::Button, ""},
        {IDC_PAL_LOAD3, K::Button, ""},
        {IDC_PAL_LOAD4, K::Button, ""},
        {1131, K::Label, "Initial"},
        {IDC_PAL_INITIAL, K::Button, ""},
        {1132, K::Label, "Last\ndoc"},
        {IDC_PAL_LAST_DOC, K::Button, ""},
        {1133, K::Label, "Sel-d"},
        {IDC_PAL_RESET, K::Button, ""},
        {1124, K::Group, "Levels"},
        {1134, K::Label, "Set:"},
        {1141, K::CentredLabel, "On"},
        {1142, K::CentredLabel, "Inter\n-pol"},
        {1143, K::CentredLabel, "Sel"},
        {1144, K::CentredLabel, "Scaler"},
        {1128, K::Label, "Iterat"},
        {1135, K::Label, "Top"},
        {1127, K::Label, "Middle "},
        {1136, K::Label, "Bottom"},
        {1137, K::Label, "Offset"},
        {1129, K::Label, "Expand"},
        {1138, K::Label, "Border"},
        {IDC_PAL_NOBLACK, K::Check, ""},
        {IDC_PAL_DO_TOP, K::Check, ""},
        {IDC_PAL_NOI_TOP, K::Check, ""},
        {IDC_PAL_NOI_PAL, K::Check, ""},
        {IDC_PAL_DO_BOTT, K::Check, ""},
        {IDC_PAL_NOI_BOT, K::Check, ""},
        {IDC_PAL_DO_OFFS, K::Check, ""},
        {IDC_PAL_DO_BORD, K::Check, ""},
        {IDC_PAL_SEL_UPPER, K::Radio, ""},
        {IDC_PAL_SEL_TOP, K::Radio, ""},
        {IDC_PAL_SEL_MIDDLE, K::Radio, ""},
        {IDC_PAL_SEL_BOTTOM, K::Radio, ""},
        {IDC_PAL_SEL_BORDER, K::Radio, ""},
        {1146, K::Label, "%"},
        {IDC_PAL_ITERAT, K::Label, ""},
        {IDC_PAL_UPPER, K::Label, ""},
        {IDC_PAL_COLORS, K::Label, ""},
        {IDC_PAL_LOWER, K::Label, ""},
        {IDC_PAL_OFFSET, K::Label, ""},
        {IDC_PAL_EXPAND, K::Label, ""},
        {IDC_PAL_BORDER, K::Label, ""},
        {1150, K::Group, "AA"},
        {IDC_PAL_FILTAA, K::Check, ""},
        {IDC_PAL_AA_WEAK, K::Check, "3Dw"},
        {IDC_PAL_AA_STRONG, K::Check, "3Ds"},
        {IDC_PAL_AA_PATTERN, K::Check, "2D"},
        {1149, K::Group, "3x3"},
        {IDC_PAL_FILT3X3, K::Check, ""},
        {1153, K::Label, "1\n2\n3\n4"},
        {1148, K::Group, "5x5"},
        {IDC_PAL_FILT5X5, K::Check, ""},
        {1154, K::Label, "1\n2\n3\n4"},
        {1147, K::Group, "Base"},
        {IDC_PAL_FILTBS, K::Check, ""},
        {1155, K::Label, "0"},
        {1158, K::Label, "X"},
        {1159, K::Label, "Y"},
        {1160, K::Label, "Z"},
        {IDC_PAL_BASE_X, K::CentredLabel, ""},
        {IDC_PAL_BASE_Y, K::CentredLabel, ""},
        {IDC_PAL_BASE_Z, K::CentredLabel, ""},
        {1156, K::Label, "%"},
        {1157, K::Label, "%"},
        {1161, K::Label, "%"},
        {IDC_PAL_GET, K::Button, "<-Get"},
        {IDC_PAL_SHAPE_PS, K::Radio, ""},
        {IDC_PAL_SHAPE_HS, K::Radio, ""},
        {IDC_PAL_SHAPE_HR, K::Radio, ""},
        {IDC_PAL_SHAPE_PR, K::Radio, ""},
        {IDC_PAL_SHAPE_IMAGE, K::CentredLabel, ""},
        {IDC_PAL_CALCULATOR, K::Check, "Calculator"},
        {IDC_PAL_EXIT, K::DefaultButton, "EX"},
    };
    CreateControls(kControls);
    // Group titles sit on the frame line, so that the controls placed just under a group's top
    // edge stay inside it.
    setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0.5em; }"
                                 "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                                 " left: 6px; padding: 0 2px; }"));

    // The value texts read from the right, in a sunken box.
    for (const OptionSpin& text : kOptionTexts) {
        auto* label = ControlAs<QLabel>(text.id);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setIndent(kTextIndent);
    }
    for (int32_t id : {IDC_PAL_COUNT, IDC_PAL_BASE_X, IDC_PAL_BASE_Y, IDC_PAL_BASE_Z})
        ControlAs<QLabel>(id)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    for (const DragText& text : kDragTexts)
        Control(text.id)->setCursor(ZelCursor(kCursorDigits));
    for (int32_t id : {1153, 1154})
        ControlAs<QLabel>(id)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* area = ControlAs<QLabel>(IDC_PAL_CALC_AREA);
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->lower();
    // The calculator's area lies inside "Colors pane": its frame goes behind it.
    Control(1123)->lower();

    for (int32_t id : {IDC_PAL_COUNT_SPIN, IDC_PAL_ITERAT_SPIN, IDC_PAL_UPPER_SPIN, IDC_PAL_COLORS_SPIN,
                       IDC_PAL_LOWER_SPIN, IDC_PAL_OFFSET_SPIN, IDC_PAL_EXPAND_SPIN, IDC_PAL_BORDER_SPIN,
                       IDC_PAL_BASE_Z_SPIN, IDC_PAL_ROTATE}) {
        auto* spin = new CSpinButton(this, id == IDC_PAL_ROTATE);
        spin->onDelta = [this, id](int32_t delta) { Spin(id, delta); };
        AddControl(id, spin);
    }

    struct SliderSpec {
        int32_t id;
        Qt::Orientation orientation;
        int32_t maximum;
    };
    for (const SliderSpec& s : {SliderSpec{IDC_PAL_SMOOTH, Qt::Vertical, kFilterSteps},
                                SliderSpec{IDC_PAL_SHADE, Qt::Vertical, kFilterSteps},
                                SliderSpec{IDC_PAL_BASE_X_SLIDER, Qt::Horizontal, kPercentMax},
                                SliderSpec{IDC_PAL_BASE_Y_SLIDER, Qt::Vertical, kPercentMax}}) {
        auto* slider = new QSlider(s.orientation, this);
        slider->setRange(0, s.maximum);
        // Vertical sliders count from the top, as their labels do.
        slider->setInvertedAppearance(s.orientation == Qt::Vertical);
        slider->setInvertedControls(s.orientation == Qt::Vertical);
        slider->setFocusPolicy(Qt::NoFocus);
        AddControl(s.id, slider);
    }

    levelGroup_ = new QButtonGroup(this);
    for (const LevelRadio& radio : kLevelRadios)
        levelGroup_->addButton(ControlAs<QAbstractButton>(radio.id), radio.id);
    shapeGroup_ = new QButtonGroup(this);
    for (const BaseShapeRadio& radio : kBaseShapeRadios)
        shapeGroup_->addButton(ControlAs<QAbstractButton>(radio.id), radio.id);
    for (int32_t id : kPaneIds)
        ControlAs<QPushButton>(id)->setFocusPolicy(Qt::NoFocus);
}

void CPaletteDlg::BuildLayout()
{
    table_ = {
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        // "Colors set"
        {1122, C(0, 8), C(0, 4), C(26), C(4, 8), 0},
        {1125, C(2, 8), C(1, 4, 2), C(9), C(1), 0},
        {IDC_PAL_COUNT, C(18, 4), C(1, 8), C(3), C(1, 4), 0},
        {IDC_PAL_COUNT_SPIN, C(22, 4), C(1, 4), C(2, 4), C(1, 12), H_COUNT},
        {1126, C(2, 8), C(3, 0, 2), C(9), C(1), 0},
        {IDC_PAL_ROTATE, C(20, 8), C(3, 4), C(4), C(1), H_ROTATE},
        // "Colors pane" and the calculator's area
        {1123, C(0, 8), C(4, 12), C(26), C(15, 8), 0},
        {IDC_PAL_CALC_AREA, C(1, 4), C(6), C(24, 8), C(7, 8), H_CALC_AREA},
        {IDC_PAL_SAVE1, C(2, 8), C(6), C(5), C(1, 12), H_SAVE1},
        {IDC_PAL_SAVE2, C(2, 8), C(8), C(5), C(1, 12), H_SAVE1 + 1},
        {IDC_PAL_SAVE3, C(2, 8), C(10), C(5), C(1, 12), H_SAVE1 + 2},
        {IDC_PAL_SAVE4, C(2, 8), C(12), C(5), C(1, 12), H_SAVE1 + 3},
        {IDC_PAL_LOAD1, C(9, 8), C(6), C(15), C(1, 12), H_LOAD1},
        {IDC_PAL_LOAD2, C(9, 8), C(8), C(15), C(1, 12), H_LOAD1 + 1},
        {IDC_PAL_LOAD3, C(9, 8), C(10), C(15), C(1, 12), H_LOAD1 + 2},
        {IDC_PAL_LOAD4, C(9, 8), C(12), C(15), C(1, 12), H_LOAD1 + 3},
        {1131, C(2, 8), C(14, 8), C(6), C(1, 4), 0},
        {IDC_PAL_INITIAL, C(9, 8), C(14), C(15), C(1, 12), H_INITIAL},
        {1132, C(2, 8), C(15, 12), C(6), C(2, 4), 0},
        {IDC_PAL_LAST_DOC, C(9, 8), C(16), C(15), C(1, 12), H_LAST_DOC},
        {1133, C(2, 8), C(18, 8), C(6), C(1, 4), 0},
        {IDC_PAL_RESET, C(9, 8), C(18), C(15), C(1, 12), H_RESET},
        // "Levels": the column labels, then one line per row
        {1124, C(27), C(2, 4), C(33), C(18), 0},
        {1134, C(28), C(4), C(6), C(1), 0},
        {1141, C(34, 8), C(4), C(3), C(1), 0},
        {1142, C(37, 4), C(3), C(4, 4), C(2), 0},
        {1143, C(41), C(4), C(3), C(1), 0},
        {1144, C(46), C(4), C(9, 4), C(1), 0},
        {1128, C(28), C(5, 12), C(6, 8), C(1), 0},
        {IDC_PAL_NOBLACK, C(38, 4), C(5, 12), C(2, 8), C(1), H_NOBLACK},
        {IDC_PAL_SEL_UPPER, C(41, 8), C(5, 12), C(2, 8), C(1), H_SEL_UPPER},
        {IDC_PAL_ITERAT, C(46), C(5, 8), C(9, 4), C(1, 4), H_ITERAT},
        {IDC_PAL_ITERAT_SPIN, C(55, 8), C(5, 4), C(2, 4), C(1, 12), H_ITERAT_SPIN},
        {1135, C(28), C(7, 12), C(6, 8), C(1), 0},
        {IDC_PAL_DO_TOP, C(35), C(7, 12), C(2, 8), C(1), H_DO_TOP},
        {IDC_PAL_NOI_TOP, C(38, 4), C(7, 12), C(2, 8), C(1), H_NOI_TOP},
        {IDC_PAL_SEL_TOP, C(41, 8), C(7, 12), C(2, 8), C(1), H_SEL_TOP},
        {IDC_PAL_UPPER, C(46), C(7, 8), C(9, 4), C(1, 4), H_UPPER},
        {IDC_PAL_UPPER_SPIN, C(55, 8), C(7, 4), C(2, 4), C(1, 12), H_UPPER_SPIN},
        {1127, C(28), C(9, 12), C(6, 8), C(1), 0},
        {IDC_PAL_NOI_PAL, C(38, 4), C(9, 12), C(2, 8), C(1), H_NOI_PAL},
        {IDC_PAL_SEL_MIDDLE, C(41, 8), C(9, 12), C(2, 8), C(1), H_SEL_MIDDLE},
        {IDC_PAL_COLORS, C(46), C(9, 8), C(9, 4), C(1, 4), H_COLORS},
        {IDC_PAL_COLORS_SPIN, C(55, 8), C(9, 4), C(2, 4), C(1, 12), H_COLORS_SPIN},
        {1136, C(28), C(11, 12), C(6, 8), C(1), 0},
        {IDC_PAL_DO_BOTT, C(35), C(11, 12), C(2, 8), C(1), H_DO_BOTT},
        {IDC_PAL_NOI_BOT, C(38, 4), C(11, 12), C(2, 8), C(1), H_NOI_BOT},
        {IDC_PAL_SEL_BOTTOM, C(41, 8), C(11, 12), C(2, 8), C(1), H_SEL_BOTTOM},
        {IDC_PAL_LOWER, C(46), C(11, 8), C(9, 4), C(1, 4), H_LOWER},
        {IDC_PAL_LOWER_SPIN, C(55, 8), C(11, 4), C(2, 4), C(1, 12), H_LOWER_SPIN},
        {1137, C(28), C(13, 12), C(6, 8), C(1), 0},
        {IDC_PAL_DO_OFFS, C(35), C(13, 12), C(2, 8), C(1), H_DO_OFFS},
        {IDC_PAL_OFFSET, C(46), C(13, 8), C(9, 4), C(1, 4), H_OFFSET},
        {IDC_PAL_OFFSET_SPIN, C(55, 8), C(13, 4), C(2, 4), C(1, 12), H_OFFSET_SPIN},
        {1129, C(28), C(15, 12), C(6, 8), C(1), 0},
        {IDC_PAL_EXPAND, C(46), C(15, 8), C(9, 4), C(1, 4), H_EXPAND},
        {IDC_PAL_EXPAND_SPIN, C(55, 8), C(15, 4), C(2, 4), C(1, 12), H_EXPAND_SPIN},
        {1138, C(28), C(17, 12), C(6, 8), C(1), 0},
        {IDC_PAL_DO_BORD, C(35), C(17, 12), C(2, 8), C(1), H_DO_BORD},
        {IDC_PAL_SEL_BORDER, C(41, 8), C(17, 12), C(2, 8), C(1), H_SEL_BORDER},
        {1146, C(44), C(17, 12), C(2), C(1), 0},
        {IDC_PAL_BORDER, C(46), C(17, 8), C(9, 4), C(1, 4), H_BORDER},
        {IDC_PAL_BORDER_SPIN, C(55, 8), C(17, 4), C(2, 4), C(1, 12), H_BORDER_SPIN},
        // The filters
        {1150, C(0, 8), C(20, 4), C(10), C(6, 12), 0},
        {IDC_PAL_FILTAA, C(7, 12), C(21, 4), C(2, 8), C(1), H_FILTAA},
        {IDC_PAL_AA_WEAK, C(1, 8), C(22, 12), C(8), C(1), H_AA_WEAK},
        {IDC_PAL_AA_STRONG, C(1, 8), C(24), C(8), C(1), H_AA_STRONG},
        {IDC_PAL_AA_PATTERN, C(1, 8), C(25, 8), C(6, 8), C(1), H_AA_PATTERN},
        {1149, C(11), C(20, 4), C(7, 8), C(6, 12), 0},
        {IDC_PAL_FILT3X3, C(15, 12), C(21, 4), C(2, 8), C(1), H_FILT3X3},
        {IDC_PAL_SMOOTH, C(12, 8), C(22, 12), C(2, 12), C(4), H_SMOOTH},
        {1153, C(15, 8), C(22, 12), C(1, 8), C(4), 0},
        {1148, C(19), C(20, 4), C(7, 8), C(6, 12), 0},
        {IDC_PAL_FILT5X5, C(23, 12), C(21, 4), C(2, 8), C(1), H_FILT5X5},
        {IDC_PAL_SHADE, C(20, 8), C(22, 12), C(2, 12), C(4), H_SHADE},
        {1154, C(23, 8), C(22, 12), C(1, 8), C(4), 0},
        // Base
        {1147, C(27), C(20, 4), C(33), C(6, 12), 0},
        {IDC_PAL_FILTBS, C(57, 2), C(21, 4), C(2, 8), C(1), H_FILTBS},
        {1155, C(29, 4), C(21, 4), C(1, 8), C(1, 4), 0},
        {IDC_PAL_BASE_X_SLIDER, C(31), C(21, 4), C(11), C(1, 4), H_BASE_X_SLIDER},
        {IDC_PAL_BASE_Y_SLIDER, C(28, 8), C(22, 4), C(2, 12), C(4), H_BASE_Y_SLIDER},
        {1158, C(34, 8), C(22, 8), C(1, 8), C(1, 4), 0},
        {1159, C(34, 8), C(23, 12), C(1, 8), C(1, 4), 0},
        {1160, C(34, 8), C(25, 4), C(1, 8), C(1, 4), 0},
        {IDC_PAL_BASE_X, C(36), C(22, 8), C(4), C(1, 4), H_BASE_X},
        {IDC_PAL_BASE_Y, C(36), C(23, 12), C(4), C(1, 4), H_BASE_Y},
        {IDC_PAL_BASE_Z, C(36), C(25, 4), C(4), C(1, 4), H_BASE_Z},
        {1156, C(40, 4), C(22, 8), C(2), C(1, 4), 0},
        {1157, C(40, 4), C(23, 12), C(2), C(1, 4), 0},
        {1161, C(40, 4), C(25, 4), C(2), C(1, 4), 0},
        {IDC_PAL_BASE_Z_SPIN, C(44), C(25), C(2, 4), C(1, 12), H_BASE_Z_SPIN},
        {IDC_PAL_GET, C(44), C(22, 10), C(7), C(2), H_GET},
        {IDC_PAL_SHAPE_PS, C(47), C(25, 8), C(2, 8), C(1), kBaseShapeRadios[0].help},
        {IDC_PAL_SHAPE_HS, C(50), C(25, 8), C(2, 8), C(1), kBaseShapeRadios[1].help},
        {IDC_PAL_SHAPE_HR, C(53), C(25, 8), C(2, 8), C(1), kBaseShapeRadios[2].help},
        {IDC_PAL_SHAPE_PR, C(56), C(25, 8), C(2, 8), C(1), kBaseShapeRadios[3].help},
        {IDC_PAL_SHAPE_IMAGE, C(53), C(23), MakeLayoutCode(0, 19), MakeLayoutCode(0, 19), 0},
        // The rest
        {IDC_PAL_CALCULATOR, C(36), C(0, 12), C(13), C(1), H_CALCULATOR},
        {IDC_PAL_EXIT, C(53), C(0, 4), C(7), C(1, 8), H_EXIT},
        {0},
    };
    SetLayoutTable(table_, kAreaSilent);
}

void CPaletteDlg::Connect()
{
    for (const FlagCheck& check : kFlagChecks) {
        const int32_t id = check.id;
        connect(ControlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, [this, id] { ToggleFlag(id); });
    }
    for (const AaCheck& check : kAaChecks) {
        const int32_t bit = check.bit;
        connect(ControlAs<QAbstractButton>(check.id), &QAbstractButton::clicked, this, [this, bit] {
            palette_.intParams[IP_AA_MODE] = ToggleAaMode(palette_.intParams[IP_AA_MODE], bit);
            Refresh();
            Edited();
        });
    }
    for (const LevelRadio& radio : kLevelRadios) {
        const LevelRadio r = radio;
        connect(ControlAs<QAbstractButton>(radio.id), &QAbstractButton::clicked, this, [this, r] {
            if (r.level != 0)
                editor_.SelectLevel(r.level);
            else
                editor_.SelectExtra(r.extra);
            Refresh();
        });
    }
    for (const BaseShapeRadio& radio : kBaseShapeRadios) {
        const int32_t shape = radio.shape;
        connect(ControlAs<QAbstractButton>(radio.id), &QAbstractButton::clicked, this, [this, shape] {
            palette_.intParams[IP_BASE_Z] = WithBaseShape(palette_.intParams[IP_BASE_Z], shape);
            Refresh();
            Edited();
        });
    }
    struct SliderSlot {
        int32_t id;
        int32_t slot;
    };
    for (const SliderSlot& s : {SliderSlot{IDC_PAL_SMOOTH, IP_SMOOTH_SHIFT}, SliderSlot{IDC_PAL_SHADE, IP_SHADE},
                                SliderSlot{IDC_PAL_BASE_X_SLIDER, IP_BASE_X},
                                SliderSlot{IDC_PAL_BASE_Y_SLIDER, IP_BASE_Y}}) {
        const int32_t slot = s.slot;
        // Every position the slider passes is stored, so a drag is followed as it goes.
        connect(ControlAs<QSlider>(s.id), &QSlider::valueChanged, this, [this, slot](int value) {
            if (palette_.intParams[std::size_t(slot)] == value)
                return;
            palette_.intParams[std::size_t(slot)] = value;
            Refresh();
            Edited();
        });
    }
    for (int32_t k = 0; k < kSetCount; ++k) {
        const int32_t set = k + 1;
        connect(ControlAs<QAbstractButton>(kSaveIds[std::size_t(k)]), &QAbstractButton::clicked, this, [this, set] {
            editor_.SaveToSet(set);
            DrawPanes();
        });
        connect(ControlAs<QAbstractButton>(kLoadIds[std::size_t(k)]), &QAbstractButton::clicked, this, [this, set] {
            editor_.LoadFromSet(set);
            Loaded();
        });
    }
    connect(ControlAs<QAbstractButton>(IDC_PAL_INITIAL), &QAbstractButton::clicked, this, [this] {
        editor_.LoadFromSlot(AP_LAST_USED);
        Loaded();
    });
    connect(ControlAs<QAbstractButton>(IDC_PAL_LAST_DOC), &QAbstractButton::clicked, this, [this] {
        editor_.LoadFromSlot(AP_DOC_PALETTE);
        Loaded();
    });
    connect(ControlAs<QAbstractButton>(IDC_PAL_RESET), &QAbstractButton::clicked, this, [this] {
        if (!setup_.picture)
            return;
        editor_.LoadFromPicture(picture_);
        Loaded();
    });
    connect(ControlAs<QAbstractButton>(IDC_PAL_GET), &QAbstractButton::clicked, this, [this] { GetCentre(); });
    connect(ControlAs<QAbstractButton>(IDC_PAL_CALCULATOR), &QAbstractButton::clicked, this,
            [this](bool checked) { ShowCalculator(checked); });
    connect(ControlAs<QAbstractButton>(IDC_PAL_EXIT), &QAbstractButton::clicked, this,
            [this] { done(exitCode_); });
}

void CPaletteDlg::ApplyMasks()
{
    const bool baseOption = GlobalFlags.load() & GF_BASE_OPTION;
    for (const MaskRule& rule : PaletteMaskRules())
        for (int32_t id : rule.ids)
            EnableControl(id, PaletteControlEnabled(id, picture_->masks, baseOption));
}

void CPaletteDlg::showEvent(QShowEvent* event)
{
    CDialogBase::showEvent(event);
    calc_->Layout();
    calc_->Show(IsChecked(IDC_PAL_CALCULATOR));
    DrawPanes();
}

void CPaletteDlg::Spin(int32_t id, int32_t delta)
{
    OptionChanges changes = NoOptionChanges();
    if (id == IDC_PAL_COUNT_SPIN) {
        if (editor_.StepOption(CountOption(editor_.currentLevel), delta, STEP_SPIN, changes.data())) {
            Refresh(changes.data());
            Edited();
        }
        return;
    }
    if (id == IDC_PAL_ROTATE) {
        editor_.RotateLevel(delta);
        Refresh();
        Edited();
        return;
    }
    if (id == IDC_PAL_EXPAND_SPIN) {
        const int32_t before = palette_.options[OO_EXPAND];
        editor_.ChangeExpand(delta, picture_->flags & FL_CLRREF);
        if (palette_.options[OO_EXPAND] != before) {
            Refresh();
            Edited();
        }
        return;
    }
    if (id == IDC_PAL_BASE_Z_SPIN) {
        const int32_t word = StepBaseHeight(palette_.intParams[IP_BASE_Z], delta);
        if (word != palette_.intParams[IP_BASE_Z]) {
            palette_.intParams[IP_BASE_Z] = word;
            Refresh();
            Edited();
        }
        return;
    }
    for (const OptionSpin& spin : kOptionSpins) {
        if (spin.id != id)
            continue;
        if (editor_.StepOption(spin.option, delta, STEP_SPIN, changes.data())) {
            Refresh(changes.data());
            Edited();
        }
        return;
    }
}

void CPaletteDlg::ToggleFlag(int32_t id)
{
    for (const FlagCheck& check : kFlagChecks) {
        if (check.id != id)
            continue;
        palette_.flags ^= check.flag;
        if (check.level != 0) {
            RebalanceLevel(palette_, check.level);
            if (check.level == editor_.currentLevel && setup_.showPalette)
                setup_.showPalette();
        }
        Refresh();
        Edited();
        return;
    }
}

void CPaletteDlg::Loaded()
{
    if (setup_.showPalette)
        setup_.showPalette();
    Refresh();
    Edited();
}

void CPaletteDlg::Edited()
{
    if (setup_.edited)
        setup_.edited();
}

void CPaletteDlg::WriteOption(int32_t option)
{
    for (const OptionSpin& text : kOptionTexts)
        if (text.option == option)
            SetControlText(text.id, Latin(FormatInt(palette_.options[std::size_t(option)], kValueFormat)));
    if (option == CountOption(editor_.currentLevel))
        SetControlText(IDC_PAL_COUNT, Latin(FormatInt(palette_.options[std::size_t(option)], kValueFormat)));
}

void CPaletteDlg::Refresh(const int32_t* changes)
{
    for (int32_t option = 0; option < kOptionCount; ++option)
        if (!changes || changes[option] != kOptionUnchanged)
            WriteOption(option);
    // The count always follows the current level, which a radio may just have changed.
    WriteOption(CountOption(editor_.currentLevel));
    if (hoverText_ >= 0 && shownDigit_ >= 0) {
        const int32_t id = kDragTexts[std::size_t(hoverText_)].id;
        SetControlText(id, Latin(PaddedDigits(ControlText(id).toStdString(), shownDigit_)));
    }

    SetLabelValues();
    calc_->Reload();

    for (const FlagCheck& check : kFlagChecks)
        SetChecked(check.id, bool(palette_.flags & check.flag) != check.inverted);
    for (const AaCheck& check : kAaChecks)
        SetChecked(check.id, palette_.intParams[IP_AA_MODE] & check.bit);
    int32_t radio = IDC_PAL_SEL_MIDDLE;
    if (editor_.extraSelection == EXTRA_UPPER)
        radio = IDC_PAL_SEL_UPPER;
    else if (editor_.extraSelection == EXTRA_BORDER)
        radio = IDC_PAL_SEL_BORDER;
    else if (editor_.currentLevel == LEVEL_TOP)
        radio = IDC_PAL_SEL_TOP;
    else if (editor_.currentLevel == LEVEL_BOTTOM)
        radio = IDC_PAL_SEL_BOTTOM;
    SetChecked(radio, true);

    struct SliderSlot {
        int32_t id;
        int32_t slot;
    };
    for (const SliderSlot& s : {SliderSlot{IDC_PAL_SMOOTH, IP_SMOOTH_SHIFT}, SliderSlot{IDC_PAL_SHADE, IP_SHADE},
                                SliderSlot{IDC_PAL_BASE_X_SLIDER, IP_BASE_X},
                                SliderSlot{IDC_PAL_BASE_Y_SLIDER, IP_BASE_Y}}) {
        auto* slider = ControlAs<QSlider>(s.id);
        const QSignalBlocker quiet(slider);
        slider->setValue(palette_.intParams[std::size_t(s.slot)]);
    }
    SetControlText(IDC_PAL_BASE_X, Latin(FormatInt(palette_.intParams[IP_BASE_X], 0)));
    SetControlText(IDC_PAL_BASE_Y, Latin(FormatInt(palette_.intParams[IP_BASE_Y], 0)));
    SetControlText(IDC_PAL_BASE_Z, Latin(FormatInt(BaseHeight(palette_.intParams[IP_BASE_Z]), 0)));
    const BaseShapeRadio& shape = ShapeRadioOf(palette_.intParams[IP_BASE_Z]);
    SetChecked(shape.id, true);
    ControlAs<QLabel>(IDC_PAL_SHAPE_IMAGE)->setPixmap(ZelBitmap(shape.image));

    const int32_t percent = setup_.locatorPercent ? setup_.locatorPercent(false) : -1;
    const bool baseOption = GlobalFlags.load() & GF_BASE_OPTION;
    EnableControl(IDC_PAL_GET, percent > 0 && PaletteControlEnabled(IDC_PAL_GET, picture_->masks, baseOption));
    EnableControl(IDC_PAL_RESET, setup_.picture != nullptr);
    DrawPanes();
}

void CPaletteDlg::SetLabelValues()
{
    for (int k = 0; k < kStorableVariables; ++k)
        labels_[std::size_t(k)].value = palette_.options[std::size_t(kPaletteCalcVariables[std::size_t(k)].option)];
    labels_[kLimitVariable].value = setup_.lowerLimit;
    labels_[kLimitVariable + 1].value = setup_.upperLimit;
}

void CPaletteDlg::CalculatorStored(uint32_t index)
{
    if (index >= uint32_t(kStorableVariables))
        return;
    const CalcVariable& variable = kPaletteCalcVariables[index];
    const std::optional<int32_t> amount = CalcStoreAmount(labels_[index].value);
    OptionChanges changes = NoOptionChanges();
    const bool changed = amount && editor_.StepOption(variable.option, *amount, STEP_ABSOLUTE, changes.data());
    if (changed) {
        for (int32_t option = 0; option < kOptionCount; ++option)
            if (changes[std::size_t(option)] != kOptionUnchanged)
                WriteOption(option);
        Edited();
    }
    // The variables always show what the palette holds, also after a store the option refused;
    // the calculator evaluates again itself once the store is done.
    SetLabelValues();
}

void CPaletteDlg::ShowCalculator(bool shown)
{
    PaletteDialogKept().calculatorShown = shown;
    Control(IDC_PAL_CALC_AREA)->setVisible(shown);
    calc_->Show(shown);
    for (int32_t k = 0; k < kSetCount; ++k) {
        Control(kSaveIds[std::size_t(k)])->setVisible(!shown);
        Control(kLoadIds[std::size_t(k)])->setVisible(!shown);
    }
    SetLayoutTable(table_, shown ? kSetsSilent : kAreaSilent);
}

void CPaletteDlg::GetCentre()
{
    if (!setup_.locatorPercent)
        return;
    if (!TakeLocatorCentre(palette_, setup_.locatorPercent(false)))
        return;
    Refresh();
    Edited();
    exitCode_ = kPaletteGetExit;
    done(kPaletteGetExit);
}

void CPaletteDlg::DrawPanes()
{
    const std::array<const Picture*, 7> sources = {
        &AppPictures()[AP_SET1], &AppPictures()[AP_SET2], &AppPictures()[AP_SET3], &AppPictures()[AP_SET4],
        &AppPictures()[AP_LAST_USED], &AppPictures()[AP_DOC_PALETTE], picture_};
    const QColor face = palette().color(QPalette::Button);
    for (std::size_t k = 0; k < kPaneIds.size(); ++k) {
        auto* button = ControlAs<QPushButton>(kPaneIds[k]);
        const QSize size = button->size() - QSize(2 * kPaneInset, 2 * kPaneInset);
        if (size.width() <= 2 * kStripeMargin || size.height() <= 2 * kStripeMargin)
            continue;
        QImage image(size, QImage::Format_RGB32);
        image.fill(face);
        QPainter p(&image);
        // An etched frame one pixel in.
        const QRect frame = image.rect().adjusted(1, 1, -2, -2);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(frame);
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(frame.translated(1, 1));
        const Picture& source = *sources[k];
        const QRect inner = image.rect().adjusted(kStripeMargin, kStripeMargin, -kStripeMargin, -kStripeMargin);
        const int32_t count = std::clamp(source.options[OO_PALETT], 0, kPaletteSize);
        const std::vector<Stripe> stripes = PaneStripes(inner.width(), count);
        for (std::size_t e = 0; e < stripes.size(); ++e)
            if (stripes[e].width > 0)
                p.fillRect(inner.left() + stripes[e].left, inner.top(), stripes[e].width, inner.height(),
                           ColourOf(source.middle[e].color));
        p.end();
        paneImages_[k] = image;
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(size);
    }
}

QImage CPaletteDlg::PaneImage(int32_t id) const
{
    for (std::size_t k = 0; k < kPaneIds.size(); ++k)
        if (kPaneIds[k] == id)
            return paneImages_[k];
    return {};
}

bool CPaletteDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Escape during a digit drag, wherever the focus is, puts the value back and keeps the dialog.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        drag_.Digit() != 0) {
        CancelDigitDrag();
        return true;
    }
    int32_t index = -1;
    for (std::size_t k = 0; k < kDragTexts.size(); ++k)
        if (watched == Control(kDragTexts[k].id))
            index = int32_t(k);
    if (index >= 0) {
        auto* label = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (drag_.Digit() != 0) {
                if (const std::optional<int32_t> amount = drag_.Move(mouse->globalPosition().toPoint().y()))
                    StepDigit(*amount);
            } else {
                HoverText(index, mouse->position().toPoint());
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                HoverText(index, mouse->position().toPoint());
                dragText_ = index;
                drag_.Press(shownDigit_, mouse->globalPosition().toPoint().y(),
                            editor_.palette.options[std::size_t(kDragTexts[std::size_t(index)].option)]);
                if (drag_.Digit() != 0) qApp->installEventFilter(this);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && drag_.Digit() != 0) {
                // A final step at position 0 ends the run of steps.
                editor_.StepOption(kDragTexts[std::size_t(dragText_)].option, 0, STEP_DIGIT);
                drag_.Release();
                qApp->removeEventFilter(this);
                dragText_ = -1;
                if (!label->rect().contains(mouse->position().toPoint()))
                    LeaveText();
                return true;
            }
            break;
        }
        case QEvent::Leave:
            if (drag_.Digit() == 0)
                LeaveText();
            break;
        default:
            break;
        }
    }
    return CDialogBase::eventFilter(watched, event);
}

void CPaletteDlg::HoverText(int32_t index, QPoint local)
{
    const DragText& text = kDragTexts[std::size_t(index)];
    auto* label = ControlAs<QLabel>(text.id);
    const std::string plain = FormatInt(palette_.options[std::size_t(text.option)], kValueFormat);
    const QFontMetrics metrics(label->font());
    const int32_t right = label->contentsRect().right() + 1 - std::max(label->indent(), 0);
    const int32_t digit = DigitUnderMouse(plain, right - local.x(), [&metrics](std::string_view part) {
        return int32_t(metrics.horizontalAdvance(QString::fromLatin1(part.data(), qsizetype(part.size()))));
    });
    if (index == hoverText_ && digit == shownDigit_)
        return;
    if (hoverText_ >= 0 && hoverText_ != index)
        LeaveText();
    hoverText_ = index;
    shownDigit_ = digit;
    SetControlText(text.id, Latin(PaddedDigits(plain, digit)));
}

void CPaletteDlg::LeaveText()
{
    if (hoverText_ < 0)
        return;
    const DragText& text = kDragTexts[std::size_t(hoverText_)];
    hoverText_ = -1;
    shownDigit_ = -1;
    SetControlText(text.id, Latin(FormatInt(palette_.options[std::size_t(text.option)], kValueFormat)));
}

void CPaletteDlg::CancelDigitDrag()
{
    const int32_t option = kDragTexts[std::size_t(dragText_)].option;
    const std::optional<int32_t> value = drag_.Cancel();
    qApp->removeEventFilter(this);
    editor_.StepOption(option, 0, STEP_DIGIT);
    OptionChanges changes = NoOptionChanges();
    if (value && editor_.StepOption(option, *value, STEP_ABSOLUTE, changes.data())) {
        Refresh(changes.data());
        Edited();
    }
    dragText_ = -1;
    LeaveText();
}

void CPaletteDlg::StepDigit(int32_t amount)
{
    OptionChanges changes = NoOptionChanges();
    if (editor_.StepOption(kDragTexts[std::size_t(dragText_)].option, amount, STEP_DIGIT, changes.data())) {
        Refresh(changes.data());
        Edited();
    }
}

int32_t RunPaletteDialog(QWidget* parent, PaletteEditor& editor, PaletteDialogSetup setup)
{
    std::function<int32_t(bool)> locator = setup.locatorPercent;
    CPaletteDlg dialog(parent, editor, std::move(setup));
    dialog.exec();
    const int32_t code = dialog.ExitCode();
    if (code == kPaletteGetExit && locator)
        locator(true);
    return code;
}

}  // namespace zel
