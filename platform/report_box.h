#pragma once
// A report shown as it was written: fixed-pitch, unwrapped, tabs at every eighth column, in a box
// sized to its text and scrollable where the text is larger than the screen.

#include <QDialog>

class QPlainTextEdit;

namespace zel {

class ReportBox : public QDialog {
    Q_OBJECT
public:
    ReportBox(const QString& title, const QString& text, bool warning, QWidget* parent = nullptr);

    QPlainTextEdit* TextArea() const { return text_; }

private:
    QPlainTextEdit* text_;
};

}  // namespace zel
