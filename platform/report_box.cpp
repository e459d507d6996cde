#include "platform/report_box.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace zel {

namespace {

constexpr int kTabColumns = 8;

}  // namespace

ReportBox::ReportBox(const QString& title, const QString& text, bool warning, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this))
{
    setWindowTitle(title);

    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    text_->setFont(font);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setPlainText(text);
    const QFontMetrics metrics(font);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    if (warning) {
        auto* icon = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(side));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    row->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);

    // The text area asks for its whole text; the screen's available area caps it, and the
    // scroll bars take over beyond that.
    const int tabWidth = kTabColumns * metrics.horizontalAdvance(QLatin1Char(' '));
    text_->setTabStopDistance(tabWidth);
    const QSize textSize = metrics.size(Qt::TextExpandTabs, text, tabWidth);
    const int margin = 2 * int(text_->document()->documentMargin()) + 4;
    const int scrollBar = text_->verticalScrollBar()->sizeHint().width();
    QSize wanted = textSize + QSize(margin + scrollBar, margin + scrollBar);
    const QScreen* screen = parent ? parent->screen() : QDialog::screen();
    if (screen) {
        const QSize room = screen->availableGeometry().size() * 9 / 10 - QSize(80, 120);
        wanted = wanted.boundedTo(room.expandedTo(QSize(200, 100)));
    }
    text_->setMinimumSize(wanted);
}

}  // namespace zel
