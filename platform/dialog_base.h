#pragma once
// The base of every dialog: controls made in code and known by their ids, placed from a
// layout table in sixteenths of the dialog font's character, with a help text under the mouse.
//
// How a dialog is made:
//  1. Derive from CDialogBase. List the controls as a static table of DialogRow, one row per
//     control: {id, kind, text, x, y, width, height, help index, bitmap}. Build the codes with
//     MakeLayoutCode(units, pixels, parked); units are sixteenths of a character. Make the
//     controls with CreateControls(rows) in the constructor; a row of kind Custom is a control
//     the dialog makes itself and hands to AddControl(id, widget).
//  2. Keep the layout table, LayoutOf(window entry, rows), as a member: first the dialog's own
//     entry (flags, x, y, width, height; a size of 0 fits the controls), then one entry per
//     row, then {0}. Hand it over with SetLayoutTable() (with a 0-ended list of ids whose help
//     is skipped, if any). The table is laid out when the dialog is first shown; call
//     Relayout() after changing codes (a mode switch parks controls).
//  3. Reach controls by id: Control(), ControlAs<T>(), SetControlText(), EnableControl(),
//     IsChecked(), SetChecked(). ConnectResult(id, result) makes a button close the dialog
//     with that result; Escape closes with 0, and so does a right click when asked for.
//  4. Help needs nothing more: the mouse over a control sends its help index (0 where there is
//     none) to the help sink that the main window installs with SetHelpSink().
// Windows that are not dialogs (a bar) use ControlSet, LayoutDialog() and HelpWatcher directly.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QDialog>
#include <QRect>
#include <QString>

#include "platform/layout_table.h"

namespace zel {

// Receives the help index under the mouse (the main window shows its text).
using HelpSink = std::function<void(int32_t index)>;
void SetHelpSink(HelpSink sink);
void SendHelp(int32_t index);

// The character size of a widget's font; sixteen "0" and sixteen spaces measured, divided by 16.
CharMetrics MeasureFont(const QWidget& widget);

enum class ControlKind {
    Label,         // static text, left aligned
    CentredLabel,  // static text, centred
    Group,         // a frame with a title around other controls
    Button,        // push button
    DefaultButton, // push button pressed by Enter
    Check,         // check box
    Radio,         // radio button; the radios of one dialog exclude each other
    Icon,          // an icon resource (bitmap = its number)
    Edit,          // single-line edit box
    ClickText,     // a text that acts as a button
    Custom,        // made by the dialog itself (AddControl); its row only places it
};

struct ControlSpec {
    int32_t id;
    ControlKind kind;
    const char* text;
    int32_t bitmap = 0; // a bitmap (buttons) or icon (Icon) resource shown instead of the text
};

// One control of a dialog: what it is and where it goes. The order of the rows is the order in
// which the controls are made (and take the focus) and in which their help is looked up.
struct DialogRow {
    int32_t id;
    ControlKind kind;
    const char* text;
    uint32_t x, y, width, height;  // layout codes (MakeLayoutCode)
    int32_t help = 0;              // help index, 0 for none
    int32_t bitmap = 0;            // as ControlSpec::bitmap
};

// The layout table of `rows`: the window's own entry, one entry per row, then the end entry.
std::vector<LayoutEntry> LayoutOf(const LayoutEntry& window, std::span<const DialogRow> rows);

// The controls of one window, by id.
class ControlSet {
public:
    QWidget* Add(int32_t id, QWidget* widget);
    QWidget* Get(int32_t id) const;
    const std::map<int32_t, QWidget*>& All() const { return controls_; }

private:
    std::map<int32_t, QWidget*> controls_;
};

// Makes one control of `entry` as a child of `parent`.
QWidget* MakeControl(const ControlSpec& entry, QWidget* parent);

// Places the controls of `controls` by `table` for the metrics, and the window itself unless
// the table's flags keep it; centred over `owner` when given, kept on the window's screen.
void LayoutDialog(QWidget& window, const ControlSet& controls, const CharMetrics& metrics,
                  std::span<LayoutEntry> table, const QRect* owner);

// Watches the mouse over a window and its children and sends the help index of the control
// under it. Children added later are watched after Watch() is called for them.
class HelpWatcher : public QObject {
public:
    HelpWatcher(QWidget& window, std::span<const LayoutEntry> table, const int32_t* excluded = nullptr);
    void SetTable(std::span<const LayoutEntry> table, const int32_t* excluded = nullptr);
    void Watch(QWidget* widget);
    // The help index at a point of the window's client area.
    int32_t HelpAt(QPoint client) const;
    // Whether help was sent since the last call: what the window leaves in the status bar.
    bool TakeSent() { return std::exchange(sent_, false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    bool sent_ = false;
    std::span<const LayoutEntry> table_;
    const int32_t* excluded_ = nullptr;
};

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    // A dialog without caption unless `caption` is given.
    explicit CDialogBase(QWidget* parent, const QString& caption = QString());

    void CreateControls(std::span<const ControlSpec> specs);
    // Makes the control of every row but the Custom ones.
    void CreateControls(std::span<const DialogRow> rows);
    QWidget* AddControl(int32_t id, QWidget* widget);
    QWidget* Control(int32_t id) const { return controls_.Get(id); }
    template <class T>
    T* ControlAs(int32_t id) const
    {
        return qobject_cast<T*>(controls_.Get(id));
    }
    void SetControlText(int32_t id, const QString& text);
    QString ControlText(int32_t id) const;
    void EnableControl(int32_t id, bool enabled);
    bool IsControlEnabled(int32_t id) const;
    bool IsChecked(int32_t id) const;
    void SetChecked(int32_t id, bool checked);
    // Clicking the button `id` closes the dialog with `result`.
    void ConnectResult(int32_t id, int result);

    void SetLayoutTable(std::span<LayoutEntry> table, const int32_t* excluded = nullptr);
    // The owner rectangle the dialog is centred over (in screen pixels).
    void SetOwnerRect(std::optional<QRect> owner) { owner_ = owner; }
    void SetCloseOnRightClick(bool on) { closeOnRightClick_ = on; }
    // Measures the font and lays the table out now.
    void Relayout();
    const CharMetrics& Metrics() const { return metrics_; }
    const HelpWatcher& Help() const { return *help_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ControlSet controls_;
    std::span<LayoutEntry> table_;
    std::optional<QRect> owner_;
    CharMetrics metrics_;
    HelpWatcher* help_;
    bool framed_ = true;
    bool laidOut_ = false;
    bool closeOnRightClick_ = false;
};

}  // namespace zel
