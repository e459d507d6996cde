#include "export/bitmap_dlg.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/safe_file.h"
#include "engine/render_worker.h"
#include "export/bitmap_writer.h"
#include "export/export_cli.h"
#include "export/export_host.h"
#include "export/export_rules.h"
#include "export/png_writer.h"
#include "export/row_writer.h"
#include "model/global_flags.h"
#include "numbers/format.h"
#include "numbers/text_table.h"
#include "platform/layout_code.h"
#include "platform/resources.h"
#include "platform/tick_hooks.h"

namespace zel {

namespace {

// The export's end as the dialog reports it: the worker's codes, and a write that failed.
constexpr int32_t kEndWriteError = -6;
static_assert(kEndWriteError != EXPORT_FINISHED && kEndWriteError != EXPORT_STOPPED &&
              kEndWriteError != EXPORT_PLAIN_RENDER);

constexpr int kSizeDigits = 6;
constexpr int32_t kTileSize = 32;
constexpr int32_t kBarHeight = 32;
constexpr char kNoTime[] = "00:00:00";
constexpr int kFinishedBarMs = 1000;

QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Layout codes: sixteenths of a character, plus pixels.
constexpr uint32_t C(uint32_t sixteenths, uint32_t pixels = 0)
{
    return MakeLayoutCode(sixteenths, pixels);
}

const ControlSpec kControls[] = {
    {IDC_BD_FILE_LABEL, ControlKind::Label, "Creating bitmap file.  FileName:"},
    {IDC_BD_FILE, ControlKind::Edit, ""},
    {IDC_BD_X_LABEL, ControlKind::Label, "X :"},
    {IDC_BD_X, ControlKind::Edit, ""},
    {IDC_BD_Y_LABEL, ControlKind::Label, "Y :"},
    {IDC_BD_Y, ControlKind::Edit, ""},
    {IDC_BD_TIME_LABEL, ControlKind::Label, "time remaining"},
    {IDC_BD_TIME, ControlKind::Label, kNoTime},
    {IDC_BD_START, ControlKind::Button, "Begin", kBitmapStart},
    {IDC_BD_YES, ControlKind::Button, "Yes"},
    {IDC_BD_NO, ControlKind::Button, "No"},
    {IDC_BD_EXIT, ControlKind::Button, "EX"},
};

// Positions of the start button and of "Yes" and "No"; the set not shown is parked.
constexpr uint32_t kStartX = C(16, 276);
constexpr uint32_t kYesX = C(16, 276);
constexpr uint32_t kNoX = C(16, 332);

// Whether text is a size the entries accept: 1 to 6 decimal digits with a value in 16..20000.
bool ParseSize(const QString& text, int32_t& value)
{
    if (text.isEmpty() || text.size() > kSizeDigits)
        return false;
    int32_t v = 0;
    for (QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
        v = v * 10 + (ch.unicode() - '0');
    }
    if (v < kBitmapMinSide || v > kBitmapMaxSide)
        return false;
    value = v;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The status control

ExportStatusBox::ExportStatusBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void ExportStatusBox::ShowText(const QString& text)
{
    bar_ = false;
    text_ = text;
    update();
}

void ExportStatusBox::ShowBar(int32_t progress)
{
    bar_ = true;
    progress_ = std::clamp(progress, 0, kProgressWidth);
    update();
}

void ExportStatusBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    if (!bar_) {
        painter.drawText(inside.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
        return;
    }
    const QRect strip(inside.left() + (inside.width() - kProgressWidth) / 2,
                      inside.top() + (inside.height() - kBarHeight) / 2, kProgressWidth, kBarHeight);
    painter.fillRect(strip, palette().color(QPalette::Base));
    const QPixmap tile = ZelBitmap(kBitmapPlaceholder);
    painter.setClipRect(QRect(strip.left(), strip.top(), progress_, kBarHeight));
    for (int32_t x = 0; x < progress_; x += kTileSize) {
        const QRect cell(strip.left() + x, strip.top(), kTileSize, kTileSize);
        if (tile.isNull())
            painter.fillRect(cell, palette().color(QPalette::Highlight));
        else
            painter.drawPixmap(cell, tile);
    }
}

// ---------------------------------------------------------------------------------------------
// The spin buttons

ExportSpin::ExportSpin(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const int32_t sign : {1, -1}) {
        auto* button = new QToolButton(this);
        button->setArrowType(sign > 0 ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(400);
        button->setAutoRepeatInterval(60);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(button);
        // Held down, the steps grow: 1, then 10, then 100.
        auto repeats = std::make_shared<int32_t>(0);
        connect(button, &QToolButton::pressed, this, [repeats] { *repeats = 0; });
        connect(button, &QToolButton::clicked, this, [this, sign, repeats] {
            const int32_t n = (*repeats)++;
            emit Stepped(sign * (n < 10 ? 1 : n < 30 ? 10 : 100));
        });
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

// The open target while an export runs: the render worker writes it and ends it.
struct CBitmapDlg::Output {
    SafeFileWriter file;
    std::unique_ptr<RowWriter> writer;
};

CBitmapDlg::CBitmapDlg(ExportHost& host, const std::string& storedName, int32_t sizeX,
                       int32_t sizeY, QWidget* parent)
    : CDialogBase(parent, Latin("Create bitmap")),
      host_(host),
      sizeX_(std::clamp(sizeX, kBitmapMinSide, kBitmapMaxSide)),
      sizeY_(std::clamp(sizeY, kBitmapMinSide, kBitmapMaxSide))
{
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    fileName_ = DefaultBitmapName(storedName, ec ? std::string() : current.string());

    CreateControls(kControls);
    status_ = new ExportStatusBox(this);
    AddControl(IDC_BD_STATUS, status_);
    auto* xSpin = new ExportSpin(this);
    auto* ySpin = new ExportSpin(this);
    AddControl(IDC_BD_X_SPIN, xSpin);
    AddControl(IDC_BD_Y_SPIN, ySpin);

    const LayoutEntry table[] = {
        {LAYOUT_WINDOW, 0, 0, 0, 0, 0},
        {IDC_BD_FILE_LABEL, C(16), C(8), C(40 * 16), C(16), 0},
        {IDC_BD_FILE, C(16), C(26), C(66 * 16), C(24), 107},
        {IDC_BD_X_LABEL, C(16), C(64), C(48), C(24), 0},
        {IDC_BD_X, C(72), C(64), C(112), C(24), 108},
        {IDC_BD_X_SPIN, C(184), C(64), C(40), C(24), 109},
        {IDC_BD_Y_LABEL, C(256), C(64), C(48), C(24), 0},
        {IDC_BD_Y, C(312), C(64), C(112), C(24), 110},
        {IDC_BD_Y_SPIN, C(424), C(64), C(40), C(24), 111},
        {IDC_BD_TIME_LABEL, C(46 * 16), C(56), C(20 * 16), C(16), 0},
        {IDC_BD_TIME, C(46 * 16), C(76), C(20 * 16), C(16), 116},
        {IDC_BD_STATUS, C(16), C(104), C(0, 268), C(0, 40), 112},
        {IDC_BD_START, kStartX, C(104), C(0, 48), C(0, 40), 115},
        {IDC_BD_YES, kYesX | LAYOUT_PARKED, C(104), C(0, 52), C(0, 40), 113},
        {IDC_BD_NO, kNoX | LAYOUT_PARKED, C(104), C(0, 52), C(0, 40), 114},
        {IDC_BD_EXIT, C(0, 410), C(104), C(0, 56), C(0, 40), 117},
        {0, 0, 0, 0, 0, 0},
    };
    std::copy(std::begin(table), std::end(table), layout_);
    SetLayoutTable(layout_);
    SetCloseOnRightClick(true);

    nameEdit_ = ControlAs<QLineEdit>(IDC_BD_FILE);
    xEdit_ = ControlAs<QLineEdit>(IDC_BD_X);
    yEdit_ = ControlAs<QLineEdit>(IDC_BD_Y);
    startButton_ = ControlAs<QPushButton>(IDC_BD_START);
    nameEdit_->setText(QString::fromStdString(fileName_));
    xEdit_->setMaxLength(kSizeDigits);
    yEdit_->setMaxLength(kSizeDigits);
    xEdit_->setText(FormatInt(sizeX_, 0).c_str());
    yEdit_->setText(FormatInt(sizeY_, 0).c_str());
    Control(IDC_BD_YES)->hide();
    Control(IDC_BD_NO)->hide();

    connect(nameEdit_, &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
    connect(xEdit_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(true); });
    connect(yEdit_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(false); });
    connect(xSpin, &ExportSpin::Stepped, this, [this](int32_t d) { OnSpin(true, d); });
    connect(ySpin, &ExportSpin::Stepped, this, [this](int32_t d) { OnSpin(false, d); });
    connect(startButton_, &QPushButton::clicked, this, [this] { StartOrStop(); });
    connect(ControlAs<QPushButton>(IDC_BD_YES), &QPushButton::clicked, this, [this] { Yes(); });
    connect(ControlAs<QPushButton>(IDC_BD_NO), &QPushButton::clicked, this, [this] { No(); });
    ConnectResult(IDC_BD_EXIT, 0);

    stopCode_ = 0;
    UpdateButtons();
    host_.SetExportDialog(this);
}

CBitmapDlg::~CBitmapDlg()
{
    InstallProgressHook(false);
    // The worker ends a running export at once, inside its row; until then it writes the file.
    if (running_.load()) {
        StopExport();
        std::unique_lock<std::mutex> lock(endLock_);
        ended_.wait(lock, [this] { return !running_.load(); });
    }
    host_.SetExportDialog(nullptr);
    if (exportFlags_ & BD_RUNNING)
        GlobalFlags &= ~GF_EXPORTING;
}

QString CBitmapDlg::StatusText() const
{
    return status_->Text();
}

uint32_t CBitmapDlg::Now() const
{
    // Never 0, which stands for "no tick".
    return uint32_t(clock_.elapsed()) + 1;
}

// ----- Buttons and entries

void CBitmapDlg::UpdateButtons()
{
    const bool running = exportFlags_ & BD_RUNNING;
    EnableControl(IDC_BD_FILE, true);
    startButton_->setIcon(QIcon(ZelBitmap(running ? kBitmapCross : kBitmapStart)));
    startButton_->setIconSize(QSize(32, 32));
    if (running) {
        EnableControl(IDC_BD_START, stopCode_.load() == 0);
        EnableControl(IDC_BD_EXIT, false);
    } else {
        EnableControl(IDC_BD_EXIT, true);
        EnableControl(IDC_BD_START, !(exportFlags_ & BD_REFUSING) && !nameEdit_->text().isEmpty() &&
                                        stopCode_.load() == 0);
    }
    // A right click closes the dialog only while no export runs.
    SetCloseOnRightClick(!running);
    SetQuestionShown(false);
}

void CBitmapDlg::SetQuestionShown(bool shown)
{
    if (asking_ == shown && Control(IDC_BD_YES)->isVisible() == shown)
        return;
    asking_ = shown;
    // The set not shown is parked, so it gives no help either.
    for (LayoutEntry& e : layout_) {
        if (e.id == IDC_BD_START)
            e.x = shown ? kStartX | LAYOUT_PARKED : kStartX;
        else if (e.id == IDC_BD_YES)
            e.x = shown ? kYesX : kYesX | LAYOUT_PARKED;
        else if (e.id == IDC_BD_NO)
            e.x = shown ? kNoX : kNoX | LAYOUT_PARKED;
    }
    Control(IDC_BD_START)->setVisible(!shown);
    Control(IDC_BD_YES)->setVisible(shown);
    Control(IDC_BD_NO)->setVisible(shown);
    if (isVisible()) {
        // The dialog stays where the user has it.
        layout_[0].id = LAYOUT_KEEP_WINDOW;
        Relayout();
    }
}

void CBitmapDlg::OnNameEdited()
{
    exportFlags_ |= BD_NAME_EDITED;
    if (!(exportFlags_ & BD_RUNNING)) {
        exportFlags_ &= ~(BD_QUESTIONS | BD_OVERWRITE_OK | BD_CREATE_OK);
        status_->ShowText(QString());
    }
    UpdateButtons();
}

void CBitmapDlg::OnSizeEdited(bool horizontal)
{
    QLineEdit* edit = horizontal ? xEdit_ : yEdit_;
    const uint32_t bad = horizontal ? BD_BAD_X : BD_BAD_Y;
    int32_t value = 0;
    if (ParseSize(edit->text(), value)) {
        (horizontal ? sizeX_ : sizeY_) = value;
        exportFlags_ &= ~bad;
    } else {
        exportFlags_ |= bad;
    }
    if (exportFlags_ & BD_NO_SPACE) {
        exportFlags_ &= ~BD_NO_SPACE;
        status_->ShowText(QString());
    }
    UpdateButtons();
}

void CBitmapDlg::OnSpin(bool horizontal, int32_t delta)
{
    int32_t& size = horizontal ? sizeX_ : sizeY_;
    size = std::clamp(size + delta, kBitmapMinSide, kBitmapMaxSide);
    (horizontal ? xEdit_ : yEdit_)->setText(FormatInt(size, 0).c_str());
    exportFlags_ &= ~(horizontal ? BD_BAD_X : BD_BAD_Y);
    if (exportFlags_ & BD_NO_SPACE) {
        exportFlags_ &= ~BD_NO_SPACE;
        status_->ShowText(QString());
    }
    UpdateButtons();
}

void CBitmapDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter starts (or stops) the export, as the start button would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !asking_) {
        if (startButton_->isEnabled())
            StartOrStop();
        return;
    }
    CDialogBase::keyPressEvent(event);
}

void CBitmapDlg::done(int result)
{
    // Closing while the worker still writes: stop it first; the dialog closes at the end.
    if (exportFlags_ & BD_RUNNING) {
        closeWanted_ = true;
        StopExport();
        UpdateButtons();
        return;
    }
    InstallProgressHook(false);
    CDialogBase::done(result);
}

// ----- Start, questions and refusals

void CBitmapDlg::Refuse(int textIndex, uint32_t bit)
{
    exportFlags_ |= bit;
    UpdateButtons();
    status_->ShowText(Latin(Text(textIndex)));
}

void CBitmapDlg::Ask(int textIndex, uint32_t bit)
{
    exportFlags_ |= bit;
    UpdateButtons();
    status_->ShowText(Latin(Text(textIndex)));
    SetQuestionShown(true);
}

void CBitmapDlg::StartOrStop()
{
    if (exportFlags_ & BD_RUNNING) {
        StopExport();
        UpdateButtons();
        return;
    }
    Start();
}

void CBitmapDlg::StopExport()
{
    stopCode_ = RENDER_STOP;
    host_.BreakExportRow();
}

void CBitmapDlg::Start()
{
    exportFlags_ |= BD_STARTED;
    exportFlags_ &= ~BD_BUSY;
    fileName_ = nameEdit_->text().toStdString();

    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    const TargetCheck target = CheckExportTarget(fileName_, current);
    if (target.state == TargetState::Invalid) {
        Refuse(TX_INVALID_PATH, BD_BAD_PATH);
        return;
    }
    uint64_t units = 0;
    if (!FreeSpaceUnits(target.volume, units)) {
        Refuse(TX_INVALID_PATH, BD_BAD_PATH);
        return;
    }
    if (!EnoughFreeSpace(units, sizeX_, sizeY_)) {
        Refuse(TX_NO_FREE_SPACE, BD_NO_SPACE);
        return;
    }
    host_.ExportCallback(sizeX_, sizeX_, sizeY_);

    if (target.state == TargetState::Exists && !(exportFlags_ & BD_OVERWRITE_OK)) {
        Ask(TX_FILE_EXISTS, BD_EXISTS);
        return;
    }
    if (target.state == TargetState::MissingFolder) {
        if (exportFlags_ & BD_CREATE_OK)
            Refuse(TX_CANT_OPEN_FILE, BD_CANT_OPEN);
        else
            Ask(TX_NO_FOLDER, BD_BAD_PATH);
        return;
    }

    // Nothing reaches the target itself before the export has finished.
    auto output = std::make_unique<Output>();
    if (!output->file.Open(target.path.string())) {
        Refuse(TX_CANT_OPEN_FILE, BD_CANT_OPEN);
        return;
    }
    std::ostream& stream = output->file.Stream();
    if (ImageFormatForName(fileName_) == ImageFormat::Png)
        output->writer = MakePngWriter(stream, sizeX_, sizeY_,
                                       PngScratchBeside(output->file.TemporaryPath()));
    else
        output->writer = std::make_unique<BitmapWriter>(stream, sizeX_, sizeY_);
    if (!output->writer->WriteHeader()) {
        Refuse(TX_WRITE_ERROR, BD_CANT_OPEN);
        return;
    }

    clock_.start();
    estimate_.Start(sizeY_, Now());
    rowsDone_ = 0;
    stopCode_ = 0;
    writeFailed_ = false;
    status_->ShowBar(0);
    SetControlText(IDC_BD_TIME, Latin(kNoTime));
    output_ = std::move(output);
    running_ = true;
    exportFlags_ |= BD_RUNNING;
    GlobalFlags |= GF_EXPORTING;
    InstallProgressHook(true);
    UpdateButtons();

    if (host_.ExportCallback(0, sizeX_, sizeY_) != 0) {
        // The view was rendering: nothing was written, and nothing stays behind.
        running_ = false;
        output_.reset();
        exportFlags_ &= ~BD_RUNNING;
        exportFlags_ |= BD_BUSY;
        GlobalFlags &= ~GF_EXPORTING;
        InstallProgressHook(false);
        status_->ShowText(Latin(Text(TX_BUSY)));
        UpdateButtons();
    }
}

void CBitmapDlg::Yes()
{
    if (exportFlags_ & BD_BAD_PATH) {
        std::error_code ec;
        const TargetCheck target = CheckExportTarget(fileName_, std::filesystem::current_path(ec));
        std::string failed;
        if (!CreateFolderChain(target.path, failed)) {
            UpdateButtons();
            status_->ShowText(Latin(Text(TX_CANT_CREATE)) + QString::fromStdString(failed) +
                              QLatin1Char(' '));
            return;
        }
        exportFlags_ &= ~BD_QUESTIONS;
        exportFlags_ |= BD_CREATE_OK;
    } else if (exportFlags_ & BD_EXISTS) {
        exportFlags_ &= ~BD_QUESTIONS;
        exportFlags_ |= BD_OVERWRITE_OK;
    }
    UpdateButtons();
    Start();
}

void CBitmapDlg::No()
{
    status_->ShowText(QString());
    UpdateButtons();
}

// ----- The export's rows (render worker) and its end (window thread)

void CBitmapDlg::PostProgress()
{
    // One notice at a time: the window thread reads the latest row count when it comes.
    if (progressPosted_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            progressPosted_ = false;
            UpdateExportProgress(0);
        },
        Qt::QueuedConnection);
}

int32_t CBitmapDlg::ExportRow(int32_t code, const uint8_t* pixels)
{
    if (code < 0) {
        int32_t result = code;
        if (code != EXPORT_PLAIN_RENDER) {
            if (!running_.load())
                return 0;
            if (writeFailed_) {
                result = kEndWriteError;
            } else if (code == EXPORT_FINISHED) {
                // A PNG is encoded here, still on the worker's thread.
                if (!output_->writer->Finish() || !output_->file.Commit().ok)
                    result = kEndWriteError;
            }
            // Without a commit the temporary file goes, and the target stays as it was.
            output_.reset();
            {
                std::lock_guard<std::mutex> lock(endLock_);
                running_ = false;
            }
            ended_.notify_all();
        }
        QMetaObject::invokeMethod(this, [this, result] { OnExportEnded(result); },
                                  Qt::QueuedConnection);
        return 0;
    }
    rowsDone_ = code + 1;
    if (!running_.load())
        return stopCode_.load();
    if (!writeFailed_ && (pixels == nullptr || !output_->writer->WriteRow(pixels))) {
        writeFailed_ = true;
        stopCode_ = RENDER_STOP;
    }
    if (stopCode_.load() == 0)
        PostProgress();
    return stopCode_.load();
}

void CBitmapDlg::OnExportEnded(int32_t code)
{
    if (code == EXPORT_PLAIN_RENDER) {
        // The render that made "Busy. " has ended: the user can start again.
        if (!(exportFlags_ & BD_RUNNING) && (exportFlags_ & BD_BUSY)) {
            exportFlags_ &= ~BD_BUSY;
            status_->ShowText(QString());
            UpdateButtons();
        }
        return;
    }
    if (!(exportFlags_ & BD_RUNNING))
        return;
    exportFlags_ &= ~BD_RUNNING;
    GlobalFlags &= ~GF_EXPORTING;
    InstallProgressHook(false);
    stopCode_ = 0;
    SetControlText(IDC_BD_TIME, Latin(kNoTime));
    if (code == EXPORT_FINISHED) {
        // The full bar shows the finish for a moment, then the status has its text again.
        status_->ShowBar(kProgressWidth);
        QTimer::singleShot(kFinishedBarMs, status_, [this] {
            if (!(exportFlags_ & BD_RUNNING) && status_->ShowsBar())
                status_->ShowText(QString());
        });
    } else if (code == kEndWriteError)
        status_->ShowText(Latin(Text(TX_WRITE_ERROR)));
    else
        status_->ShowText(QString());
    UpdateButtons();
    if (closeWanted_) {
        closeWanted_ = false;
        done(0);
    }
}

void CBitmapDlg::InstallProgressHook(bool on)
{
    TickHooks* hooks = host_.ExportTicks();
    if (hooks != nullptr) {
        if (on)
            hooks->Set(TICK_EXPORT, [this](uint32_t) { UpdateExportProgress(Now()); });
        else
            hooks->Clear(TICK_EXPORT);
        return;
    }
    // Without the application's tick the dialog keeps its own.
    if (on) {
        if (ownTimer_ == nullptr) {
            ownTimer_ = new QTimer(this);
            ownTimer_->setInterval(kTickMilliseconds);
            connect(ownTimer_, &QTimer::timeout, this, [this] { UpdateExportProgress(Now()); });
        }
        ownTimer_->start();
    } else if (ownTimer_ != nullptr) {
        ownTimer_->stop();
    }
}

void CBitmapDlg::UpdateExportProgress(uint32_t now)
{
    if (!(exportFlags_ & BD_RUNNING)) {
        InstallProgressHook(false);
        return;
    }
    const ExportEstimate::Change change = estimate_.Update(now, rowsDone_.load());
    if (change.bar)
        status_->ShowBar(estimate_.Progress());
    if (change.time)
        SetControlText(IDC_BD_TIME, QString::fromStdString(TimeLeftText(estimate_.ShownSeconds())));
}

}  // namespace zel
