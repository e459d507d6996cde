#include "platform/report_box.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>

namespace zel {
namespace {

TEST(ReportBoxTest, ShowsTheTextUnwrappedInFixedPitch)
{
    const QString longLine = "Xmin: -.880000000000000120\tXmax: -.640000000000000080\t---------------------";
    ReportBox box("Zel", "Info\n" + longLine + "\n\tindented", false);
    QPlainTextEdit* text = box.TextArea();
    box.show();
    box.adjustSize();

    EXPECT_EQ(box.windowTitle(), "Zel");
    EXPECT_EQ(text->toPlainText(), "Info\n" + longLine + "\n\tindented");
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
    // Every line fits: nothing to scroll sideways, no number broken in two.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->document()->lineCount(), 3);
    // Tabs stop every eight columns.
    const QFontMetrics metrics(text->font());
    EXPECT_EQ(int(text->tabStopDistance()), 8 * metrics.horizontalAdvance(QLatin1Char(' ')));
    EXPECT_TRUE(box.findChildren<QLabel*>().isEmpty());  // no icon for a plain report
}

TEST(ReportBoxTest, AReportLargerThanTheScreenStaysOnItAndScrolls)
{
    QString huge;
    for (int k = 0; k < 2000; ++k) huge += QString("line %1 ").arg(k).repeated(20) + "\n";
    ReportBox box("Urgent", huge, true);
    box.show();
    box.adjustSize();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LE(box.height(), screen.height());
    EXPECT_GT(box.TextArea()->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(box.TextArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(box.findChildren<QLabel*>().size(), 1);  // the warning icon
}

}  // namespace
}  // namespace zel
