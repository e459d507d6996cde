// The export dialog driving the picture view's render worker: files equal to the command
// line's, questions, refusals, stop and close during an export, "Busy. ", and the preview.
#include "export/bitmap_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "document/zel_doc.h"
#include "engine/compute_level.h"
#include "engine/fractal_method.h"
#include "engine/pipeline_engine.h"
#include "export/bitmap_writer.h"
#include "export/export_cli.h"
#include "export/export_rules.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "temp_folder.h"
#include "view/zel_view.h"
#include "view_fixture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// The real pipeline; while `hold` is set every computed row waits, so a render stays busy.
class HoldingEngine : public RowEngine {
public:
    JobResult DrawJob(const PipelineJob& job, const PipelineHooks& hooks) override
    {
        ++jobs;
        return inner->DrawJob(job, hooks);
    }
    void ComputeValueRow(ComputeContext& context, bool compute) override
    {
        while (hold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        inner->ComputeValueRow(context, compute);
    }
    std::unique_ptr<RowEngine> inner = MakePipelineEngine();
    std::atomic<bool> hold{false};
    std::atomic<int> jobs{0};
};

// A 200 x 150 view showing the Design template's picture, in a folder of the test's own.
class ExportDialogTest : public ViewFixture<HoldingEngine> {
protected:
    ExportDialogTest() : ViewFixture(200, 150)
    {
        document.AddPicture();
        document.CurrentPicture()->Reset(&BuiltInTemplate(TemplateId::Design));
        StartUp();
    }

    ~ExportDialogTest() override
    {
        engine->hold = false;
        dialog.reset();
    }

    // A dialog on the view, as "Create bitmap" opens it, but not modal.
    CBitmapDlg& Open(const std::string& name, int32_t x, int32_t y)
    {
        dialog = std::make_unique<CBitmapDlg>(*view, name, x, y);
        dialog->show();
        return *dialog;
    }

    void Close() { dialog.reset(); }

    bool WaitEnd()
    {
        const bool ended = QTest::qWaitFor(
            [&] { return !(dialog->ExportFlags() & BD_RUNNING); }, kPatienceMs);
        QTest::qWait(20);
        return ended;
    }

    bool StartEnabled() const { return dialog->Control(IDC_BD_START)->isEnabled(); }

    // Replaces the entry's text as the user would: select all, delete, type.
    void TypeInto(int32_t id, const QString& text)
    {
        auto* edit = dialog->ControlAs<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    std::string Path(const std::string& name) const { return temp.PathOf(name); }
    std::vector<std::string> Entries() const { return temp.Entries(); }
    static std::string ReadAll(const std::string& path) { return TempFolder::ReadBytes(path); }

    // What the command line writes for the document's picture at this size.
    std::string CommandLineBitmap(int32_t x, int32_t y)
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_EQ(RenderBitmap(*document.CurrentPicture(), x, y, out).status, ExportStatus::Done);
        return out.str();
    }

    TempFolder temp;
    const fs::path& dir_ = temp.Path();
    std::unique_ptr<CBitmapDlg> dialog;
};

TEST_F(ExportDialogTest, ExportEqualsTheCommandLineByteForByte)
{
    struct Case {
        const char* name;
        int32_t x, y;
    };
    const Case cases[] = {{"a.bmp", 97, 61}, {"b.bmp", 16, 16}, {"c.BMP", 17, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmapDlg& d = Open(Path(c.name), c.x, c.y);
        ASSERT_TRUE(StartEnabled());
        d.StartOrStop();
        EXPECT_TRUE(d.ExportFlags() & BD_RUNNING);
        EXPECT_TRUE(GlobalFlags & GF_EXPORTING);
        ASSERT_TRUE(WaitEnd());
        EXPECT_FALSE(GlobalFlags & GF_EXPORTING);
        EXPECT_EQ(d.RowsDone(), c.y);
        EXPECT_EQ(d.ControlText(IDC_BD_TIME), "00:00:00");
        EXPECT_EQ(ReadAll(Path(c.name)), CommandLineBitmap(c.x, c.y));
        EXPECT_EQ(view->LastExportX(), c.x);
        EXPECT_EQ(view->LastExportY(), c.y);
        Close();
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.BMP"}));
}

// A finished export shows the full bar for a moment, then the status goes back to its text;
// a later export starts from an empty bar.
TEST_F(ExportDialogTest, TheFullBarGivesWayAfterAFinish)
{
    CBitmapDlg& d = Open(Path("bar.bmp"), 40, 30);
    auto* status = d.ControlAs<ExportStatusBox>(IDC_BD_STATUS);
    ASSERT_NE(status, nullptr);
    d.StartOrStop();
    ASSERT_TRUE(WaitEnd());
    EXPECT_TRUE(status->ShowsBar());
    EXPECT_EQ(status->Progress(), 256);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->ShowsBar(); }, 5000));
    EXPECT_EQ(d.ControlText(IDC_BD_TIME), "00:00:00");
}

TEST_F(ExportDialogTest, PngFromTheDialogHasTheBitmapsPixels)
{
    CBitmapDlg& d = Open(Path("pic.png"), 40, 30);
    d.StartOrStop();
    ASSERT_TRUE(WaitEnd());
    QImage png;
    ASSERT_TRUE(png.load(QString::fromStdString(Path("pic.png")), "PNG"));
    const std::string bmp = CommandLineBitmap(40, 30);
    const std::size_t rowSize = BitmapRowSize(40);
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const std::size_t at = kBitmapHeaderSize + rowSize * std::size_t(29 - y) + 3 * std::size_t(x);
            const uint32_t expected = uint32_t(uint8_t(bmp[at + 2])) << 16 |
                                      uint32_t(uint8_t(bmp[at + 1])) << 8 | uint8_t(bmp[at]);
            differing += (png.pixel(x, y) & 0xFFFFFF) != expected;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"pic.png"});
}

// The longest names a folder takes: the temporary file and the PNG's scratch file both fit.
TEST_F(ExportDialogTest, LongNamesExportAsBitmapAndPng)
{
    for (const char* suffix : {".bmp", ".png"}) {
        SCOPED_TRACE(suffix);
        const std::string name = std::string(250 - std::string(suffix).size(), 'n') + suffix;
        ASSERT_EQ(name.size(), 250u);
        CBitmapDlg& d = Open(Path(name), 24, 18);
        d.StartOrStop();
        ASSERT_TRUE(WaitEnd());
        EXPECT_EQ(d.StatusText().toStdString(), "");
        EXPECT_EQ(d.RowsDone(), 18);
        QImage picture;
        EXPECT_TRUE(picture.load(QString::fromStdString(Path(name))));
        EXPECT_EQ(picture.size(), QSize(24, 18));
        EXPECT_EQ(Entries(), std::vector<std::string>{name});
        Close();
        fs::remove(Path(name));
    }
}

TEST_F(ExportDialogTest, OverwriteIsAskedAndAStoppedExportLeavesTheOldFile)
{
    const std::string target = Path("old.bmp");
    std::ofstream(target, std::ios::binary) << "the old picture";
    CBitmapDlg& d = Open(target, 3000, 3000);
    d.StartOrStop();
    EXPECT_TRUE(d.Asking());
    EXPECT_EQ(d.StatusText(), "File already exists. Overwrite it ? ");
    EXPECT_TRUE(d.ExportFlags() & BD_EXISTS);
    EXPECT_FALSE(d.ExportFlags() & BD_RUNNING);

    d.Yes();
    EXPECT_TRUE(d.ExportFlags() & BD_OVERWRITE_OK);
    ASSERT_TRUE(d.ExportFlags() & BD_RUNNING);
    EXPECT_FALSE(d.Control(IDC_BD_EXIT)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.RowsDone() > 10; }, kPatienceMs));
    d.StartOrStop();  // stop
    ASSERT_TRUE(WaitEnd());
    EXPECT_LT(d.RowsDone(), 3000);
    EXPECT_EQ(d.ControlText(IDC_BD_TIME), "00:00:00");
    EXPECT_TRUE(d.Control(IDC_BD_EXIT)->isEnabled());
    EXPECT_EQ(ReadAll(target), "the old picture");
    EXPECT_EQ(Entries(), std::vector<std::string>{"old.bmp"});

    // The confirmation holds until the name is edited: a second start overwrites at once.
    d.Control(IDC_BD_X)->setFocus();
    TypeInto(IDC_BD_X, "20");
    TypeInto(IDC_BD_Y, "20");
    d.StartOrStop();
    EXPECT_FALSE(d.Asking());
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(ReadAll(target), CommandLineBitmap(20, 20));
}

TEST_F(ExportDialogTest, MissingFoldersAreCreatedAfterYes)
{
    const std::string target = Path("one/two three/pic.bmp");
    CBitmapDlg& d = Open(target, 16, 16);
    d.StartOrStop();
    EXPECT_TRUE(d.Asking());
    EXPECT_EQ(d.StatusText(), "No such directory. Create ? ");
    EXPECT_FALSE(fs::exists(Path("one")));

    // "No" keeps the question's bit: nothing starts until the name changes.
    d.No();
    EXPECT_FALSE(d.Asking());
    EXPECT_EQ(d.StatusText(), "");
    EXPECT_FALSE(StartEnabled());
    TypeInto(IDC_BD_FILE, QString::fromStdString(target));
    EXPECT_TRUE(StartEnabled());
    EXPECT_TRUE(d.ExportFlags() & BD_NAME_EDITED);

    d.StartOrStop();
    ASSERT_TRUE(d.Asking());
    d.Yes();
    EXPECT_TRUE(fs::is_directory(Path("one/two three")));
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(ReadAll(target), CommandLineBitmap(16, 16));
}

TEST_F(ExportDialogTest, FolderThatCannotBeMadeIsNamed)
{
    std::ofstream(Path("plain"), std::ios::binary) << "a file";
    // A file in the way looks like a path through something that is not a folder.
    CBitmapDlg& d = Open(Path("plain/sub/pic.bmp"), 16, 16);
    d.StartOrStop();
    EXPECT_EQ(d.StatusText(), "Invalid path. ");
    EXPECT_FALSE(StartEnabled());
    Close();

    // A folder that disappears and comes back as a file between the question and "Yes".
    CBitmapDlg& e = Open(Path("gone/pic.bmp"), 16, 16);
    e.StartOrStop();
    ASSERT_TRUE(e.Asking());
    std::ofstream(Path("gone"), std::ios::binary) << "now a file";
    e.Yes();
    EXPECT_EQ(e.StatusText(), QString::fromStdString("Can't create " + Path("gone") + "/ "));
    EXPECT_FALSE(e.ExportFlags() & BD_RUNNING);
    EXPECT_FALSE(StartEnabled());
}

TEST_F(ExportDialogTest, EntriesRefuseWhatCannotBeExported)
{
    CBitmapDlg& d = Open(Path("x.bmp"), 5, 30000);
    // Sizes given to the dialog are clamped.
    EXPECT_EQ(d.SizeX(), 16);
    EXPECT_EQ(d.SizeY(), 20000);
    ASSERT_TRUE(StartEnabled());

    struct Case {
        int32_t id;
        const char* text;
        uint32_t bit;  // 0: accepted
    };
    const Case cases[] = {
        {IDC_BD_X, "15", BD_BAD_X},    {IDC_BD_X, "16", 0},        {IDC_BD_X, "20001", BD_BAD_X},
        {IDC_BD_X, "1e3", BD_BAD_X},   {IDC_BD_X, "", BD_BAD_X},   {IDC_BD_X, "020000", 0},
        {IDC_BD_Y, "-20", BD_BAD_Y},   {IDC_BD_Y, " 100", BD_BAD_Y}, {IDC_BD_Y, "100", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypeInto(c.id, c.text);
        EXPECT_EQ(d.ExportFlags() & (BD_BAD_X | BD_BAD_Y), c.bit);
        EXPECT_EQ(StartEnabled(), c.bit == 0);
    }
    EXPECT_EQ(d.SizeX(), 20000);
    EXPECT_EQ(d.SizeY(), 100);

    // An empty name cannot start; a folder as the name is an invalid path.
    TypeInto(IDC_BD_FILE, "");
    EXPECT_FALSE(StartEnabled());
    TypeInto(IDC_BD_FILE, QString::fromStdString(dir_.string()));
    ASSERT_TRUE(StartEnabled());
    d.StartOrStop();
    EXPECT_EQ(d.StatusText(), "Invalid path. ");
    EXPECT_TRUE(d.ExportFlags() & BD_BAD_PATH);
    EXPECT_FALSE(StartEnabled());
    EXPECT_FALSE(d.Asking());
}

TEST_F(ExportDialogTest, BusyViewRefusesUntilItsRenderEnds)
{
    engine->hold = true;
    view->ViewCommand(VC_REDRAW);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->Worker().Busy() != 0; }, kPatienceMs));

    CBitmapDlg& d = Open(Path("busy.bmp"), 16, 16);
    d.StartOrStop();
    EXPECT_EQ(d.StatusText(), "Busy. ");
    EXPECT_TRUE(d.ExportFlags() & BD_BUSY);
    EXPECT_FALSE(d.ExportFlags() & BD_RUNNING);
    EXPECT_FALSE(GlobalFlags & GF_EXPORTING);
    // Nothing was created: not even a header-only file.
    EXPECT_TRUE(Entries().empty());

    engine->hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(d.ExportFlags() & BD_BUSY); }, kPatienceMs));
    EXPECT_EQ(d.StatusText(), "");
    ASSERT_TRUE(StartEnabled());
    ASSERT_TRUE(WaitIdle());
    d.StartOrStop();
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(ReadAll(Path("busy.bmp")), CommandLineBitmap(16, 16));
}

// While an export keeps the worker, a resized view shows the picture it had, not black or
// whatever lay under it.
TEST_F(ExportDialogTest, AResizedViewShowsItsLastPictureDuringAnExport)
{
    ASSERT_TRUE(WaitIdle());
    const QImage before = view->grab().toImage();
    engine->hold = true;
    CBitmapDlg& d = Open(Path("held.bmp"), 64, 64);
    d.StartOrStop();
    ASSERT_TRUE(d.ExportFlags() & BD_RUNNING);
    view->resize(260, 190);
    QCoreApplication::processEvents();
    const QImage during = view->grab().toImage();
    ASSERT_EQ(during.size(), QSize(260, 190));
    int same = 0;
    for (int y = 0; y < before.height(); y += 7)
        for (int x = 0; x < before.width(); x += 7)
            same += during.pixel(x, y) == before.pixel(x, y);
    const int samples = ((before.height() + 6) / 7) * ((before.width() + 6) / 7);
    EXPECT_GE(same * 10, samples * 9);
    engine->hold = false;
    ASSERT_TRUE(WaitEnd());
}

TEST_F(ExportDialogTest, ClosingDuringAnExportStopsItFirst)
{
    const std::string target = Path("big.bmp");
    std::ofstream(target, std::ios::binary) << "keep me";
    CBitmapDlg& d = Open(target, 4000, 4000);
    d.StartOrStop();
    d.Yes();
    ASSERT_TRUE(d.ExportFlags() & BD_RUNNING);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.RowsDone() > 0; }, kPatienceMs));

    // Escape, the window's close button and "EX" all come here; the dialog stays until the
    // worker has stopped and the file is closed.
    d.reject();
    EXPECT_TRUE(d.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, kPatienceMs));
    EXPECT_FALSE(d.ExportFlags() & BD_RUNNING);
    EXPECT_FALSE(GlobalFlags & GF_EXPORTING);
    EXPECT_EQ(ReadAll(target), "keep me");
    EXPECT_EQ(Entries(), std::vector<std::string>{"big.bmp"});
}

// A picture whose points never escape (its window is not a number) at the largest limit, on
// the plain loop: one row of it takes minutes. Stop, closing the dialog and destroying it must
// reach inside the row; each is given a minute, far more than it needs.
TEST_F(ExportDialogTest, StopReachesInsideARowOfEndlessPoints)
{
    const ComputeLevel level = ActiveComputeLevel();
    SetComputeLevel(ComputeLevel::Scalar);
    Picture& endless = *document.CurrentPicture();
    endless.xmin = endless.xmax = endless.ymax = endless.ymin = std::nan("");
    endless.options[OO_ITERAT] = kMaxLimit;
    const std::string target = Path("endless.bmp");
    std::ofstream(target, std::ios::binary) << "the old picture";

    enum class How { StopButton, Close, Destroy };
    for (How how : {How::StopButton, How::Close, How::Destroy}) {
        SCOPED_TRACE(int(how));
        CBitmapDlg& d = Open(target, 2000, 16);
        d.StartOrStop();
        d.Yes();
        ASSERT_TRUE(d.ExportFlags() & BD_RUNNING);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->Worker().Busy() != 0; }, kPatienceMs));
        QTest::qWait(50);  // well inside the first row
        EXPECT_EQ(d.RowsDone(), 0);
        switch (how) {
        case How::StopButton:
            d.StartOrStop();
            EXPECT_TRUE(WaitEnd());
            EXPECT_TRUE(d.isVisible());
            break;
        case How::Close:
            d.reject();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, kPatienceMs));
            break;
        case How::Destroy:
            Close();
            break;
        }
        EXPECT_TRUE(WaitIdle());
        EXPECT_FALSE(GlobalFlags & GF_EXPORTING);
        EXPECT_EQ(ReadAll(target), "the old picture");
        EXPECT_EQ(Entries(), std::vector<std::string>{"endless.bmp"});
        Close();
    }
    SetComputeLevel(level);
}

TEST_F(ExportDialogTest, DestroyingTheDialogDuringAnExportWaitsForTheWorker)
{
    CBitmapDlg& d = Open(Path("late.bmp"), 4000, 4000);
    d.StartOrStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.RowsDone() > 0; }, kPatienceMs));
    // The dialog waits for the worker to stop at its next row and close the file.
    Close();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ExportDialogTest, CreateBitmapRunsTheDialogAndKeepsWhatItWasGiven)
{
    frame.stored = Path("kept.bmp");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<CBitmapDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        EXPECT_EQ(d->ControlText(IDC_BD_FILE), QString::fromStdString(Path("kept.bmp")));
        // The first export starts from the view's size.
        EXPECT_EQ(d->SizeX(), 200);
        EXPECT_EQ(d->SizeY(), 150);
        for (const auto& [id, text] : {std::pair{IDC_BD_FILE, Path("new.bmp")}, std::pair{IDC_BD_X, std::string("64")}}) {
            auto* edit = d->ControlAs<QLineEdit>(id);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, QString::fromStdString(text));
        }
        d->StartOrStop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !(d->ExportFlags() & BD_RUNNING); }, kPatienceMs));
        d->reject();
    });
    view->CreateBitmap();
    ASSERT_TRUE(seen);
    EXPECT_EQ(frame.stored, Path("new.bmp"));
    EXPECT_EQ(frame.saves, 1);
    EXPECT_EQ(view->LastExportX(), 64);
    EXPECT_EQ(view->LastExportY(), 150);
    EXPECT_EQ(ReadAll(Path("new.bmp")), CommandLineBitmap(64, 150));
    // The view lays its own picture out again and draws it.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(view->State().jobTable.at(ENTRY_PICTURE).rect, (PixelRect{0, 0, 200, 150}));
}

TEST_F(ExportDialogTest, PreviewShowsTheExportsProportions)
{
    view->SetLastExportSize(1024, 768);
    // The preview is a render of its own: wait for it to be drawn, not only for an idle worker.
    const int jobsBefore = engine->jobs;
    view->PreviewBitmap();
    EXPECT_TRUE(view->ViewFlags() & VF_PREVIEW);
    ASSERT_TRUE(WaitIdle(jobsBefore + 1));
    // 1024 x 768 halved until below 196 x 146: 128 x 96, centred.
    EXPECT_EQ(view->State().jobTable.at(ENTRY_PICTURE).rect, (PixelRect{36, 27, 164, 123}));
    const uint32_t background = view->Surface().PixelAt(2, 2);
    EXPECT_EQ(background, kViewBackground);
    EXPECT_NE(view->Surface().PixelAt(100, 75), kViewBackground);

    // Mouse input is ignored except a right release, which brings the picture back.
    EXPECT_EQ(view->MouseEvent(50, 50, MOUSE_LEFT_DOWN, MK_LBUTTON), MOUSE_SHOW_NOTHING);
    view->MouseEvent(50, 50, MOUSE_RIGHT_UP, 0);
    EXPECT_FALSE(view->ViewFlags() & VF_PREVIEW);
    ASSERT_TRUE(WaitIdle(jobsBefore + 2));
    EXPECT_EQ(view->State().jobTable.at(ENTRY_PICTURE).rect, (PixelRect{0, 0, 200, 150}));

    // Without an earlier export the preview takes the view's own size.
    view->SetLastExportSize(0, view->LastExportY());
    view->PreviewBitmap();
    EXPECT_EQ(view->LastExportX(), 200);
    EXPECT_EQ(view->LastExportY(), 150);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(view->State().jobTable.at(ENTRY_PICTURE).rect, (PixelRect{50, 37, 150, 112}));
}

TEST_F(ExportDialogTest, PreviewOfATinyViewEnds)
{
    view->resize(4, 4);
    ASSERT_TRUE(WaitIdle());
    view->SetLastExportSize(20000, 20000);
    view->PreviewBitmap();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(view->State().jobTable.at(ENTRY_PICTURE).rect, (PixelRect{1, 1, 2, 2}));
}

}  // namespace
}  // namespace zel
