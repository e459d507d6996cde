#include "palette/calc_panel.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include "palette/colour_edit.h"

namespace zel {
namespace {

constexpr int32_t kBase = 3200;

class CalcPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(420, 300);
        area = new QWidget(&host);
        area->setGeometry(10, 10, 300, 200);
        area->hide();
        labels = {{10, "Offset"}, {40, "Top"}, {128, "Iterations"}};
    }
    void Create(const std::string& input)
    {
        text = input;
        panel.Create(&host, area, host.font(), kBase, text, labels,
                     [this](QWidget* from, uint32_t code, uint32_t argument) {
                         notices.emplace_back(from, code, argument);
                     });
        host.show();
        QCoreApplication::processEvents();
    }
    QPlainTextEdit* Input() { return qobject_cast<QPlainTextEdit*>(panel.Control(kBase)); }
    QPushButton* AcceptButton() { return qobject_cast<QPushButton*>(panel.Control(kBase + 1)); }
    CColourEdit* Result() { return qobject_cast<CColourEdit*>(panel.Control(kBase + 2)); }
    void Type(const QString& keys)
    {
        Input()->setFocus();
        QTest::keyClicks(Input(), keys);
        QCoreApplication::processEvents();
    }

    QDialog host;
    QWidget* area = nullptr;
    std::vector<CalcLabel> labels;
    std::string text;
    std::vector<std::tuple<QWidget*, uint32_t, uint32_t>> notices;
    CCalcPanel panel;
};

TEST_F(CalcPanelTest, EvaluatesTheKeptInputOnceShownAndAsTyped)
{
    Create("1+2*3");
    EXPECT_EQ(Input()->toPlainText(), "1+2*3");
    EXPECT_EQ(Result()->text(), "7.00");
    EXPECT_FALSE(Result()->ShowsSecond());
    EXPECT_TRUE(Result()->isReadOnly());
    EXPECT_FALSE(AcceptButton()->isEnabled());
    EXPECT_EQ(panel.Mode(), CALC_MODE_START);

    Type("/");
    EXPECT_EQ(text, "1+2*3/");
    EXPECT_TRUE(Result()->ShowsSecond());
    Type("0");
    EXPECT_EQ(Result()->text(), "inf");
    Input()->clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(Result()->text(), "0.00");
    EXPECT_TRUE(Result()->ShowsSecond());
    EXPECT_EQ(panel.Control(kBase + 3), nullptr);
    EXPECT_FALSE(panel.OnCommand(kBase + 3, CalcNotice::Clicked));
}

TEST_F(CalcPanelTest, AssignmentIsAcceptedByTheButton)
{
    Create("");
    Type("Top = Iterations*2");
    EXPECT_EQ(Result()->text(), "Top { 40 } = 256.00");
    ASSERT_TRUE(AcceptButton()->isEnabled());
    QTest::mouseClick(AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(labels[1].value, 256.0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_tuple(static_cast<QWidget*>(&host), CALC_LABEL_STORED, 1u));
    EXPECT_EQ(Result()->text(), "Top { 256 } = 256.00");
}

TEST_F(CalcPanelTest, FinalEqualsStoresWithoutAClick)
{
    Create("");
    Type("Top = Iterations/2 =");
    QCoreApplication::processEvents();
    EXPECT_EQ(labels[1].value, 64.0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(Input()->toPlainText(), "Top = Iterations/2 ");
    EXPECT_EQ(text, "Top = Iterations/2 ");
    EXPECT_EQ(Input()->textCursor().position(), 19);
    EXPECT_EQ(Result()->text(), "Top { 64 } = 64.00");
}

TEST_F(CalcPanelTest, ModeCommands)
{
    Create("");
    Type("#x");
    EXPECT_EQ(Result()->text(), "Integers & hexadecimal");
    EXPECT_TRUE(AcceptButton()->isEnabled());
    QTest::mouseClick(AcceptButton(), Qt::LeftButton);
    EXPECT_EQ(panel.Mode(), 0x031u);
    Input()->clear();
    Type("255");
    EXPECT_EQ(Result()->text(), "255   0x000000FF");

    // With "=" the mode changes at once, and the command leaves the box and the kept text.
    notices.clear();
    Input()->clear();
    Type(".1=");
    EXPECT_EQ(panel.Mode(), 0x301u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::make_tuple(static_cast<QWidget*>(&host), CALC_MODE_CHANGED, 0x301u));
    EXPECT_EQ(Input()->toPlainText(), "");
    EXPECT_EQ(text, "");
    EXPECT_EQ(Result()->text(), "");
    panel.Reload();
    EXPECT_EQ(panel.Mode(), 0x301u);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(CalcPanelTest, ReloadShowsNewLabelValues)
{
    Create("Offset + 1");
    EXPECT_EQ(Result()->text(), "11.00");
    labels[0].value = 20;
    panel.Reload();
    EXPECT_EQ(Result()->text(), "21.00");
    EXPECT_EQ(Input()->textCursor().position(), 10);
}

// The help is longer than the one-line result box: its tip holds the whole text, wrapped, so
// it can be read without scrolling; a result that fits has no tip.
TEST_F(CalcPanelTest, TheHelpCanBeReadWhole)
{
    area->setGeometry(10, 10, 160, 200);
    Create("");
    for (const char* request : {"?", "??"}) {
        SCOPED_TRACE(request);
        Input()->clear();
        Type(QString::fromLatin1(request));
        const QString help = Result()->text();
        ASSERT_GT(Result()->fontMetrics().horizontalAdvance(help), Result()->width());
        QTextDocument tip;
        tip.setHtml(Result()->toolTip());
        EXPECT_EQ(tip.toPlainText().simplified(), help.simplified());
        EXPECT_TRUE(Qt::mightBeRichText(Result()->toolTip()));   // rich text wraps in a tip
    }
    Input()->clear();
    Type("1+2");
    EXPECT_EQ(Result()->text(), "3.00");
    EXPECT_TRUE(Result()->toolTip().isEmpty());
}

TEST_F(CalcPanelTest, LayoutWithinTheArea)
{
    Create("");
    const QFontMetrics metrics(host.font());
    const int w = metrics.horizontalAdvance("00000000") / 8, h = metrics.height();
    const int box = h + h / 2;
    EXPECT_EQ(Result()->geometry(), QRect(14, 14, 292, std::min(96, box)));
    EXPECT_EQ(AcceptButton()->geometry(), QRect(306 - std::min(292, 10 * w), 206 - box, std::min(292, 10 * w), box));
    EXPECT_EQ(Input()->geometry().top(), 14 + std::min(96, box) + h / 4);
    EXPECT_EQ(Input()->geometry().bottom(), 205 - box - h / 4);
    for (int32_t id = kBase; id < kBase + 3; ++id)
        EXPECT_TRUE(panel.Control(id)->isVisible()) << id;

    // Too narrow: nothing. Low: the button only, then the button and the result.
    area->setGeometry(10, 10, 4 * w + 7, 200);
    panel.Layout();
    for (int32_t id = kBase; id < kBase + 3; ++id)
        EXPECT_FALSE(panel.Control(id)->isVisible()) << id;
    area->setGeometry(10, 10, 300, box + 9);
    panel.Layout();
    EXPECT_TRUE(AcceptButton()->isVisible());
    EXPECT_FALSE(Result()->isVisible());
    EXPECT_FALSE(Input()->isVisible());
    area->setGeometry(10, 10, 300, 3 * h + 9);
    panel.Layout();
    EXPECT_TRUE(Result()->isVisible());

    panel.Show(false);
    EXPECT_EQ(panel.Mode(), CALC_MODE_START | CALC_HIDDEN);
    for (int32_t id = kBase; id < kBase + 3; ++id)
        EXPECT_FALSE(panel.Control(id)->isVisible()) << id;
    panel.Show(true);
    EXPECT_EQ(panel.Mode(), CALC_MODE_START);
    EXPECT_TRUE(AcceptButton()->isVisible());
}

}  // namespace
}  // namespace zel
