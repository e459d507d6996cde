#pragma once
// The bitmap export dialog: file name and size, the checks of the target, a progress bar with
// the time left, and stop. The picture view's render worker renders the export and hands each
// row to ExportRow on its own thread; everything else runs on the window thread. The file is
// written through a temporary beside the target, so only a finished export replaces it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <QElapsedTimer>
#include <QFrame>

#include "export/export_estimate.h"
#include "platform/dialog_base.h"
#include "platform/layout_table.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace zel {

class ExportHost;
class RowWriter;
class SafeFileWriter;

// Bits of the dialog's exportFlags.
constexpr uint32_t BD_STARTED = 0x1;           // the start button was used (settings are saved)
constexpr uint32_t BD_NAME_EDITED = 0x2;       // the file name was edited (kept on close)
constexpr uint32_t BD_RUNNING = 0x100;         // an export is running
constexpr uint32_t BD_BUSY = 0x200;            // "Busy. ": the view was rendering at the start
constexpr uint32_t BD_OVERWRITE_OK = 0x1000;   // overwriting the file was confirmed
constexpr uint32_t BD_CREATE_OK = 0x2000;      // creating the missing folders was confirmed
constexpr uint32_t BD_BAD_PATH = 0x20000;      // invalid path or missing folder
constexpr uint32_t BD_NO_SPACE = 0x40000;      // not enough free space
constexpr uint32_t BD_EXISTS = 0x80000;        // the file exists
constexpr uint32_t BD_CANT_OPEN = 0x100000;    // the file cannot be opened
constexpr uint32_t BD_QUESTIONS = 0x7F0000;    // question and error bits a name edit clears
constexpr uint32_t BD_BAD_X = 0x1000000;       // the X entry is not a number in 16 .. 20000
constexpr uint32_t BD_BAD_Y = 0x2000000;       // the Y entry is not a number in 16 .. 20000
constexpr uint32_t BD_REFUSING = 0x3FF0000;    // any of these keeps the start button disabled

// Control ids of the dialog.
enum BitmapDlgControl : int32_t {
    IDC_BD_EXIT = 2,
    IDC_BD_YES = 1170,
    IDC_BD_NO = 1171,
    IDC_BD_FILE = 1172,
    IDC_BD_X = 1173,
    IDC_BD_Y = 1174,
    IDC_BD_FILE_LABEL = 1175,
    IDC_BD_TIME = 1176,
    IDC_BD_STATUS = 1177,
    IDC_BD_X_SPIN = 1178,
    IDC_BD_Y_SPIN = 1179,
    IDC_BD_X_LABEL = 1180,
    IDC_BD_Y_LABEL = 1181,
    IDC_BD_TIME_LABEL = 1182,
    IDC_BD_START = 1184,
};

// The status control: a line of text, or while exporting a strip of 256 x 32 pixels whose
// first `progress` pixels show 32 x 32 tiles.
class ExportStatusBox : public QFrame {
    Q_OBJECT
public:
    explicit ExportStatusBox(QWidget* parent = nullptr);
    void ShowText(const QString& text);
    void ShowBar(int32_t progress);
    bool ShowsBar() const { return bar_; }
    int32_t Progress() const { return progress_; }
    QString Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bar_ = false;
    int32_t progress_ = 0;
    QString text_;
};

// An up-down pair of arrow buttons; holding one repeats with growing steps.
class ExportSpin : public QWidget {
    Q_OBJECT
public:
    explicit ExportSpin(QWidget* parent = nullptr);
signals:
    void Stepped(int32_t delta);
};

class CBitmapDlg : public CDialogBase {
    Q_OBJECT
public:
    // Resource number of the dialog.
    static constexpr int32_t kResource = 156;

    CBitmapDlg(ExportHost& host, const std::string& storedName, int32_t sizeX, int32_t sizeY,
               QWidget* parent = nullptr);
    // An export still running is stopped and waited for.
    ~CBitmapDlg() override;

    // Render worker's thread: row `code` of the export is in `pixels` (returns the stop code),
    // or with no pixels the render ended: EXPORT_FINISHED, EXPORT_STOPPED or
    // EXPORT_PLAIN_RENDER (an ordinary render of the view).
    int32_t ExportRow(int32_t code, const uint8_t* pixels);

    // The progress hook: `now` in milliseconds of the dialog's clock, 0 for a row notice.
    void UpdateExportProgress(uint32_t now);

    std::string FileName() const { return fileName_; }
    int32_t SizeX() const { return sizeX_; }
    int32_t SizeY() const { return sizeY_; }
    uint32_t ExportFlags() const { return exportFlags_; }
    int32_t RowsDone() const { return rowsDone_.load(); }
    bool Asking() const { return asking_; }
    QString StatusText() const;

    // The buttons, as a click would use them.
    void StartOrStop();
    void Yes();
    void No();

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Output;

    void Start();
    // Asks the running export to stop, inside the row being computed.
    void StopExport();
    void Refuse(int textIndex, uint32_t bit);
    void Ask(int textIndex, uint32_t bit);
    void UpdateButtons();
    void SetQuestionShown(bool shown);
    void OnNameEdited();
    void OnSizeEdited(bool horizontal);
    void OnSpin(bool horizontal, int32_t delta);
    void OnExportEnded(int32_t code);
    void InstallProgressHook(bool on);
    uint32_t Now() const;
    void PostProgress();

    ExportHost& host_;
    std::string fileName_;
    int32_t sizeX_;
    int32_t sizeY_;
    uint32_t exportFlags_ = 0;
    bool asking_ = false;
    bool closeWanted_ = false;
    ExportEstimate estimate_;
    QElapsedTimer clock_;
    QTimer* ownTimer_ = nullptr;

    // Shared with the render worker.
    std::atomic<int32_t> rowsDone_{0};
    std::atomic<int32_t> stopCode_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> progressPosted_{false};
    // Handed to the worker with the export's render and back with its end (EXPORT_FINISHED, EXPORT_STOPPED).
    std::unique_ptr<Output> output_;
    bool writeFailed_ = false;
    std::mutex endLock_;
    std::condition_variable ended_;

    LayoutEntry layout_[17];
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    QPushButton* startButton_ = nullptr;
    ExportStatusBox* status_ = nullptr;
};

}  // namespace zel
