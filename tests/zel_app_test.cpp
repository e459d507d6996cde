#include "shell/zel_app.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPixmap>
#include <QStandardPaths>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "document/zel_doc.h"
#include "engine/render_worker.h"
#include "fifo_guard.h"
#include "frame_stubs.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "platform/qt_settings_store.h"
#include "platform/shell_registration.h"
#include "shell/startup_rules.h"
#include "shell/app_state.h"
#include "shell/main_frame.h"

namespace zel {
namespace {

// Every test gets its own configuration and data folders; the user's are never touched.
class ZelAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("config");
        QDir(dir.path()).mkpath("data");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        App().Reset();
    }
    void TearDown() override { App().Reset(); }

    QString StoreFile() const { return dir.filePath("config/Quillfen/Zel.conf"); }
    // Writes a file below the temporary folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void WriteStore(const QByteArray& ini) { WriteFile("config/Quillfen/Zel.conf", ini); }
    // The application started with the store file and a screen of this size.
    CZelApp& Start(QSize screen = QSize(1024, 768), const QStringList& files = {})
    {
        app.reset();
        store = std::make_unique<QtSettingsStore>(StoreFile());
        app = std::make_unique<CZelApp>(*store);
        app->screenSize = screen;
        CMainFrame::Prompts& prompts = app->framePrompts;
        prompts.askSave = [](const QString&) { return 0; };
        prompts.showError = [this](const QString& text) { errors << text; };
        prompts.showReport = [](const QString&, const QString&, bool) {};
        EXPECT_TRUE(app->InitInstance(files));
        return *app;
    }
    // Adds pictures whose windows differ, as zooming would.
    void AddPictures(int count)
    {
        for (int k = 0; k < count; ++k) {
            app->Document()->AddPicture();
            Picture* picture = app->Document()->CurrentPicture();
            picture->CopyFrom(app->Frame()->ActivePicture());
            picture->xmax = 0.5 + k;
            picture->ymin = -0.25 * k;
        }
    }
    std::vector<Picture> Pictures() const
    {
        std::vector<Picture> list;
        for (int32_t k = 0; k < app->Document()->PictureCount(); ++k) list.push_back(*app->Document()->PictureAt(k));
        return list;
    }
    QStringList errors;
    bool UrgentShown(CZelApp& app) const { return app.Frame()->frameFlags.load() & FRAME_URGENT; }

    QTemporaryDir dir;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<CZelApp> app;
};

TEST_F(ZelAppTest, NothingStoredGivesTheDefaultWindowOnBothScreens)
{
    struct Case {
        QSize screen;
        PixelRect rect;
    } cases[] = {{{1024, 768}, {112, 34, 912, 734}}, {{640, 480}, {57, 10, 582, 470}}};
    for (const Case& c : cases) {
        CZelApp& app = Start(c.screen);
        EXPECT_EQ(App().window.rect, c.rect);
        EXPECT_TRUE(App().window.rejected);
        EXPECT_EQ(app.Frame()->pos(), QPoint(c.rect.left, c.rect.top));
        EXPECT_EQ(app.Frame()->size(), QSize(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top));
        EXPECT_EQ(Flags(), GF_RECORD_STATS | GF_FLAT_BARS);
        EXPECT_FALSE(UrgentShown(app));
        EXPECT_FALSE(QFile::exists(StoreFile())); // reading creates nothing
    }
}

TEST_F(ZelAppTest, StoredValuesAreMaskedAndSmallRectanglesRejected)
{
    WriteStore("[Settings]\nGlobalFlags=0x50007407\nWindowPosition=\"10,10,50,50\"\n");
    Start();
    // 0x50007407: announce 7 reads 0; GF_REGISTERED of the value itself is not taken.
    EXPECT_EQ(App().announceChoice, 0);
    EXPECT_EQ(Flags(), GF_RECORD_STATS | GF_REGISTERED | 0x7400u);
    EXPECT_EQ(App().window.rect, (PixelRect{112, 34, 912, 734}));
}

TEST_F(ZelAppTest, AStoredRectangleThatFitsIsUsed)
{
    WriteStore("[Settings]\nGlobalFlags=134217732\nWindowPosition=100,50,700,600\n");
    CZelApp& app = Start();
    EXPECT_EQ(App().announceChoice, 4);
    EXPECT_TRUE(Flags() & GF_FLAT_BARS);
    EXPECT_EQ(App().window.rect, (PixelRect{100, 50, 700, 600}));
    EXPECT_FALSE(App().window.rejected);
    EXPECT_EQ(app.Frame()->size(), QSize(600, 550));
}

TEST_F(ZelAppTest, NonsenseInTheStoreFallsBackToTheDefaults)
{
    WriteStore("[Settings]\nGlobalFlags=lots\nWindowPosition=left,top,right\nZelIni=@Invalid(\n"
               "BitmapFile=\n");
    CZelApp& app = Start();
    EXPECT_EQ(Flags(), GF_RECORD_STATS | GF_FLAT_BARS);
    EXPECT_EQ(App().announceChoice, 0);
    EXPECT_EQ(App().window.rect, (PixelRect{112, 34, 912, 734}));
    EXPECT_EQ(App().messageText.Text(), "Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel");
    EXPECT_TRUE(UrgentShown(app));
}

TEST_F(ZelAppTest, ASettingsFileThatCannotBeCreatedIsReported)
{
    WriteFile("data/Quillfen", "a file where a folder should be");
    WriteStore("[Settings]\nGlobalFlags=65536\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
    CZelApp& app = Start();
    EXPECT_EQ(App().messageText.Text(), ("Can't create " + dir.filePath("data/Quillfen")).toStdString());
    EXPECT_TRUE(UrgentShown(app));
    EXPECT_TRUE(Flags() & GF_SETUP_FILE);
    EXPECT_FALSE(Flags() & GF_SETTINGS_OK);
}

TEST_F(ZelAppTest, AMissingSettingsFileIsCreatedButNotRead)
{
    WriteStore("[Settings]\nGlobalFlags=65536\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
    Start();
    EXPECT_TRUE(QFile::exists(dir.filePath("data/Quillfen/Zel/ZelIni.Zel")));
    EXPECT_TRUE(Flags() & GF_SETTINGS_OK);
    EXPECT_FALSE(Flags() & (GF_READ_SETTINGS | GF_SETTINGS_READ));
    EXPECT_TRUE(App().messageText.Empty());
}

// A settings file that had to be made holds a whole settings document at once, so a start after
// an exit that never wrote it finds a document, not an empty file; an empty file left by such an
// exit is taken as holding nothing yet.
TEST_F(ZelAppTest, ASettingsFileIsNeverLeftEmpty)
{
    const QString settings = dir.filePath("data/Quillfen/Zel/ZelIni.Zel");
    for (bool emptyFirst : {false, true}) {
        SCOPED_TRACE(emptyFirst);
        QFile::remove(settings);
        if (emptyFirst) WriteFile("data/Quillfen/Zel/ZelIni.Zel", QByteArray());
        WriteStore("[Settings]\nGlobalFlags=65536\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
        Start();
        EXPECT_TRUE(App().messageText.Empty()) << App().messageText.Text();
        EXPECT_GT(QFileInfo(settings).size(), 0);
        app.reset();   // no close: the window never wrote the file
        Start();
        EXPECT_TRUE(App().messageText.Empty()) << App().messageText.Text();
        EXPECT_TRUE(Flags() & GF_SETTINGS_READ);
        app.reset();
    }
}

// A settings file that is a FIFO would hold the start before any window; it is refused with an
// Urgent line and the program starts.
TEST_F(ZelAppTest, ASettingsFileThatIsAFifoIsRefusedAndTheProgramStarts)
{
    const QString fifo = dir.filePath("data/Quillfen/Zel/ZelIni.Zel");
    QDir().mkpath(QFileInfo(fifo).path());
    ASSERT_TRUE(MakeFifo(fifo.toStdString()));
    WriteStore("[Settings]\nGlobalFlags=65536\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
    EXPECT_TRUE(EndsWithoutWaitingOn(fifo.toStdString(), [&] { Start(); }));
    EXPECT_EQ(App().messageText.Text(), ("Can't open " + fifo).toStdString());
    EXPECT_TRUE(UrgentShown(*app));
    EXPECT_FALSE(Flags() & GF_SETTINGS_OK);
}

// A save of the settings file killed before its end leaves a temporary file beside it; the next
// start removes it.
TEST_F(ZelAppTest, StartUpRemovesWhatAKilledSaveOfTheSettingsFileLeft)
{
    const QString stale = WriteFile("data/Quillfen/Zel/ZelIni.Zel.~0123456789ab", "half a file");
    const QString other = WriteFile("data/Quillfen/Zel/notes.~0123456789ab", "not ours");
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    for (const QString& file : {stale, other})
        ASSERT_EQ(::utimensat(AT_FDCWD, file.toLocal8Bit().constData(), times, 0), 0);
    WriteStore("[Settings]\nGlobalFlags=65536\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
    Start();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(Flags() & GF_SETTINGS_OK);
}

TEST_F(ZelAppTest, TheViewHearsTheFirstIdleOnce)
{
    CZelApp& app = Start();
    auto* view = new StubView;
    app.Frame()->SetView(view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->messages.empty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(view->messages, (std::vector<int64_t>{NOTICE_FIRST_IDLE}));
}

TEST_F(ZelAppTest, ARegisteredProgramRegistersItsDocumentType)
{
    Start();
    EXPECT_FALSE(QFile::exists(DesktopEntryPath()));
    WriteStore("[Settings]\nGlobalFlags=0\n");
    Start();
    QFile entry(DesktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    for (const char* line : {"MimeType=application/x-zel;", "Icon=org.quillfen.Zel",
                             "Categories=Graphics;"})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("NoDisplay"));
    EXPECT_TRUE(text.contains("\nExec=" + DesktopExecArgument(ZelCommandPath()) + " %f\n")) << text.data();
    EXPECT_TRUE(QFile::exists(MimeTypePath()));
    for (const QString& icon : IconPaths())
        EXPECT_FALSE(QPixmap(icon).isNull()) << icon.toStdString();

    // The desktop's databases are refreshed, where their tools are installed.
    const QString known = dir.filePath("data/mime/application/x-zel.xml");
    const bool mimeTool = !QStandardPaths::findExecutable("update-mime-database").isEmpty();
    const bool desktopTool = !QStandardPaths::findExecutable("update-desktop-database").isEmpty();
    const QString cache = dir.filePath("data/applications/mimeinfo.cache");
    auto cacheNamesZel = [&] {
        QFile file(cache);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("application/x-zel=org.quillfen.Zel.desktop");
    };
    if (mimeTool) {
        EXPECT_TRUE(QFile::exists(known));
    }
    if (desktopTool) {
        EXPECT_TRUE(cacheNamesZel());
    }

    EXPECT_TRUE(UnregisterShellFileType());
    EXPECT_FALSE(QFile::exists(DesktopEntryPath()));
    EXPECT_FALSE(QFile::exists(MimeTypePath()));
    for (const QString& icon : IconPaths()) EXPECT_FALSE(QFile::exists(icon)) << icon.toStdString();
    if (mimeTool) {
        EXPECT_FALSE(QFile::exists(known));
    }
    if (desktopTool) {
        EXPECT_FALSE(cacheNamesZel());
    }
}

TEST(ShellRegistrationTest, ProgramPathCannotChangeTheCommandItStarts)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/zel/zel", R"("/opt/zel/zel")"},
        {"/home/a b/zel", R"("/home/a b/zel")"},
        {"/x/$(rm -rf ~)/zel", R"("/x/\\$(rm -rf ~)/zel")"},
        {"/x/`id`\"q/zel", R"("/x/\\`id\\`\\"q/zel")"},
        {"/x/a\\b/zel", R"("/x/a\\\\b/zel")"},
        {"/x/100%f/zel", R"("/x/100%%f/zel")"},
        {"/x/a\nExec=evil/zel", R"("/x/a\nExec=evil/zel")"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(k.path)).toStdString(), k.exec) << k.path;
}

TEST_F(ZelAppTest, ADocumentSavedClosedAndReopenedHasTheSamePictures)
{
    Start();
    AddPictures(3);
    const std::vector<Picture> saved = Pictures();
    const QString path = dir.filePath("three.zel");
    ASSERT_TRUE(app->Frame()->Files().SaveFile(path.toStdString()));
    EXPECT_TRUE(app->Frame()->close());

    Start(QSize(1024, 768), {path});
    EXPECT_EQ(Pictures(), saved);
    EXPECT_EQ(app->Document()->Current(), 0);
    EXPECT_EQ(app->Frame()->Files().Path(), path.toStdString());
    EXPECT_EQ(app->Frame()->windowTitle(), "three.zel - Zelvista");
    EXPECT_EQ(app->Frame()->PaneText(1), "Pic 1");

    ASSERT_TRUE(app->Frame()->Files().NewDocument());
    EXPECT_EQ(app->Document()->PictureCount(), 0);
    ASSERT_TRUE(app->Frame()->Files().OpenFile(path.toStdString()));
    EXPECT_EQ(Pictures(), saved);
    EXPECT_TRUE(App().messageText.Empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ZelAppTest, AForeignFileIsReportedAndChangesNothing)
{
    WriteStore("[Settings]\nGlobalFlags=1073741824\n");   // registered, so the recent files are kept
    Start();
    AddPictures(2);
    const QString mine = dir.filePath("mine.zel");
    ASSERT_TRUE(app->Frame()->Files().SaveFile(mine.toStdString()));
    const std::vector<Picture> before = Pictures();
    const QString foreign = WriteFile(
        "foreign.zel", "This is a letter, not a collection of pictures. It is long enough for a header.");

    EXPECT_FALSE(app->Frame()->Files().OpenFile(foreign.toStdString()));
    EXPECT_EQ(App().messageText.Text(), ("Invalid document format " + foreign).toStdString());
    EXPECT_TRUE(UrgentShown(*app));
    EXPECT_EQ(Pictures(), before);
    EXPECT_EQ(app->Frame()->Files().Path(), mine.toStdString());
    EXPECT_EQ(app->Frame()->Files().RecentFiles(), std::vector<std::string>{mine.toStdString()});
}

TEST_F(ZelAppTest, ATruncatedFileKeepsWhatItHadAndEverythingBefore)
{
    Start();
    AddPictures(3);
    const QString whole = dir.filePath("whole.zel");
    ASSERT_TRUE(app->Frame()->Files().SaveFile(whole.toStdString()));
    const std::vector<Picture> before = Pictures();
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The header, five palette records, one whole picture and half of the next.
    const QString cut = WriteFile("cut.zel", bytes.left(48 + 624 * 6 + 300));

    EXPECT_FALSE(app->Frame()->Files().OpenFile(cut.toStdString()));
    EXPECT_FALSE(App().messageText.Empty());
    EXPECT_TRUE(UrgentShown(*app));
    EXPECT_EQ(app->Frame()->Files().Path(), "");
    ASSERT_EQ(app->Document()->PictureCount(), 1);
    EXPECT_EQ(*app->Document()->PictureAt(0), before[0]);
    // The pictures the user had went to the erased list (the reader recycled the last one for
    // the picture it read) and come back from there.
    EXPECT_EQ(app->Document()->ErasedCount(), 2);
    app->Document()->UneraseLast();
    EXPECT_EQ(*app->Document()->CurrentPicture(), before[1]);
}

TEST_F(ZelAppTest, AForeignFileOnTheCommandLineIsReportedAndTheProgramRuns)
{
    const QString foreign = WriteFile("foreign.zel", QByteArray(100, 'x'));
    CZelApp& started = Start(QSize(1024, 768), {foreign});
    EXPECT_TRUE(started.Frame()->isVisible());
    EXPECT_EQ(App().messageText.Text(), ("Invalid document format " + foreign).toStdString());
    EXPECT_EQ(errors, QStringList{"Invalid document format " + foreign});  // said at once as well
    EXPECT_TRUE(UrgentShown(started));
    EXPECT_EQ(started.Frame()->Files().Path(), "");
}

TEST_F(ZelAppTest, TheSettingsFileCarriesPalettesAndSpareColoursToTheNextStart)
{
    WriteStore("[Settings]\nGlobalFlags=65542\nZelIni=${XDG_DATA_HOME}/Quillfen/Zel/ZelIni.Zel\n");
    const QString settings = dir.filePath("data/Quillfen/Zel/ZelIni.Zel");
    Start();
    EXPECT_EQ(App().announceChoice, 6);
    EXPECT_FALSE(Flags() & GF_SETTINGS_READ);
    AddPictures(2);
    AppPictures()[AP_SET2].middle[0].color = 0x00ABCDEF;
    AppPictures()[AP_STORED_ANNOUNCE].xmax = 0.125;
    app->Frame()->SpareColours()[0].color = 0x00123456;
    app->Frame()->SpareColours()[1].color = 0x01000000;
    EXPECT_TRUE(app->Frame()->close());
    // The settings file holds no pictures: the header and six records.
    EXPECT_EQ(QFileInfo(settings).size(), 48 + 624 * 6);

    Start();
    EXPECT_TRUE(Flags() & GF_SETTINGS_READ);
    EXPECT_EQ(AppPictures()[AP_SET2].middle[0].color, 0x00ABCDEFu);
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE].xmax, 0.125);
    EXPECT_EQ(app->Frame()->SpareColours()[0].color, 0x00123456u);
    EXPECT_EQ(app->Frame()->SpareColours()[1].color, 0u);
    EXPECT_EQ(app->Document()->PictureCount(), 0);
    EXPECT_TRUE(App().messageText.Empty());
}

TEST(QtSettingsStoreTest, ValuesRoundTripAndHandWrittenListsReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Zel.conf");
    {
        QtSettingsStore store(file);
        EXPECT_FALSE(store.KeyExists());
        EXPECT_TRUE(store.WriteNumber("GlobalFlags", 0x40010400));
        EXPECT_TRUE(store.SetValue("WindowPosition", "1,2,3,4"));
        EXPECT_TRUE(store.SetRecentFiles({"/a.zel", "/b.zel"}));
    }
    QtSettingsStore store(file);
    EXPECT_TRUE(store.KeyExists());
    EXPECT_EQ(store.ReadNumber("GlobalFlags"), 0x40010400u);
    EXPECT_EQ(store.ReadText("WindowPosition"), "1,2,3,4");
    EXPECT_EQ(store.RecentFiles(), (std::vector<std::string>{"/a.zel", "/b.zel"}));
    EXPECT_EQ(store.ReadText("BitmapFile"), std::nullopt);
    EXPECT_TRUE(store.RemoveKey());
    EXPECT_FALSE(QFile::exists(file));
}

// "Unregister" removes the key; the company's folder goes with it unless it holds more.
TEST(QtSettingsStoreTest, RemovingTheKeyLeavesNoEmptyCompanyFolder)
{
    QTemporaryDir dir;
    const QString company = dir.filePath("Quillfen");
    for (bool otherFile : {false, true}) {
        SCOPED_TRACE(otherFile);
        ASSERT_TRUE(QDir().mkpath(company));
        QFile other(company + "/Other.conf");
        if (otherFile) {
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.close();
        }
        {
            QtSettingsStore store(company + "/Zel.conf");
            ASSERT_TRUE(store.WriteNumber("GlobalFlags", 0x40010400));
            EXPECT_TRUE(store.RemoveKey());
        }
        EXPECT_FALSE(QFile::exists(company + "/Zel.conf"));
        EXPECT_EQ(QFileInfo::exists(company), otherFile);
        QDir(company).removeRecursively();
    }
}

// Qt's own dialogs write their state (file dialog history, custom colours) through QSettings
// in the user's configuration; until the user registers it goes to a scratch folder.
TEST(QtSettingsStoreTest, ToolkitStateStaysOffTheDiskUntilRegistered)
{
    QTemporaryDir config;
    KeepToolkitSettings(true);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, config.path());
    const QString toolkitFile = config.filePath("QtProject.conf");
    auto writeToolkitState = [] {
        QColorDialog::setCustomColor(0, QColor(1, 2, 3));
        QColorDialog chooser;
        QTimer::singleShot(0, &chooser, &QDialog::accept);
        chooser.exec();
        QFileDialog files(nullptr, "Open", QDir::tempPath());
        QTimer::singleShot(0, &files, &QDialog::reject);
        files.exec();
    };

    KeepToolkitSettings(false);
    writeToolkitState();
    EXPECT_FALSE(QFile::exists(toolkitFile));
    EXPECT_TRUE(QDir(config.path()).isEmpty());

    KeepToolkitSettings(true);
    writeToolkitState();
    EXPECT_TRUE(QFile::exists(toolkitFile));
}

// A configuration file that is not a plain file is never opened: reading a FIFO would wait for
// a writer before any window shows. The store reads as one that cannot be opened.
TEST(QtSettingsStoreTest, FifoIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Zel.conf");
    ASSERT_TRUE(MakeFifo(file.toStdString()));
    std::unique_ptr<QtSettingsStore> store;
    EXPECT_TRUE(EndsWithoutWaitingOn(file.toStdString(), [&] {
        store = std::make_unique<QtSettingsStore>(file);
        store->Value("GlobalFlags");
    }));
    EXPECT_TRUE(store->KeyExists());
    EXPECT_FALSE(store->SectionReadable());
    EXPECT_EQ(store->Value("GlobalFlags"), std::nullopt);
    EXPECT_FALSE(store->SetValue("GlobalFlags", "1"));
    uint32_t flags = 0;
    int32_t announce = 0;
    StoredSettings stored;
    EXPECT_EQ(ReadStoredSettings(*store, flags, announce, stored), CantOpenKeyMessage());
    EXPECT_TRUE(QFileInfo(file).exists());
}

}  // namespace
}  // namespace zel
