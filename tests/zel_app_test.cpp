#include "shell/zel_app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "document/global_flags.h"
#include "frame_stubs.h"
#include "platform/qt_settings_store.h"
#include "platform/shell_registration.h"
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
    void WriteStore(const QByteArray& ini)
    {
        QDir().mkpath(dir.filePath("config/Quillfen"));
        QFile file(StoreFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    // The application started with the store file and a screen of this size.
    CZelApp& Start(QSize screen = QSize(1024, 768))
    {
        app.reset();
        store = std::make_unique<QtSettingsStore>(StoreFile());
        app = std::make_unique<CZelApp>(*store);
        app->screenSize = screen;
        EXPECT_TRUE(app->InitInstance({}));
        return *app;
    }
    bool UrgentShown(CZelApp& app) const { return app.Frame()->frameFlags.load() & FRAME_URGENT; }

    QTemporaryDir dir;
    std::unique_ptr<QtSettingsStore> store;
    std::unique_ptr<CZelApp> app;
};

TEST_F(ZelAppTest, NothingStoredGivesTheDefaultWindowOnBothScreens)
{
    struct Case {
        QSize screen;
        WindowRect rect;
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
    EXPECT_EQ(App().window.rect, (WindowRect{112, 34, 912, 734}));
}

TEST_F(ZelAppTest, AStoredRectangleThatFitsIsUsed)
{
    WriteStore("[Settings]\nGlobalFlags=134217732\nWindowPosition=100,50,700,600\n");
    CZelApp& app = Start();
    EXPECT_EQ(App().announceChoice, 4);
    EXPECT_TRUE(Flags() & GF_FLAT_BARS);
    EXPECT_EQ(App().window.rect, (WindowRect{100, 50, 700, 600}));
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
    EXPECT_EQ(App().window.rect, (WindowRect{112, 34, 912, 734}));
    EXPECT_EQ(App().messageText.Text(), "Can't open key HKEY_CURRENT_USER\\Software\\Quillfen\\Zel");
    EXPECT_TRUE(UrgentShown(app));
}

TEST_F(ZelAppTest, ASettingsFileThatCannotBeCreatedIsReported)
{
    QFile blocker(dir.filePath("data/Quillfen"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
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

TEST_F(ZelAppTest, TheViewHearsTheFirstIdleOnce)
{
    CZelApp& app = Start();
    auto* view = new StubView;
    app.Frame()->SetView(view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->messages.empty(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(view->messages, (std::vector<int64_t>{-1}));
}

TEST_F(ZelAppTest, ARegisteredProgramRegistersItsDocumentType)
{
    UnregisterShellFileType();
    Start();
    EXPECT_FALSE(QFile::exists(DesktopEntryPath()));
    WriteStore("[Settings]\nGlobalFlags=0\n");
    Start();
    QFile entry(DesktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("MimeType=application/x-zel;"));
    EXPECT_TRUE(QFile::exists(MimeTypePath()));
    EXPECT_TRUE(UnregisterShellFileType());
    EXPECT_FALSE(QFile::exists(DesktopEntryPath()));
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

}  // namespace
}  // namespace zel
