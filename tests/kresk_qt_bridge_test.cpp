#include "qt_bridge.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "kresk_temp_folder.h"

namespace {

QString Path(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

class KreskInstanceLockTest : public KreskTempFolder {};

TEST_F(KreskInstanceLockTest, OnlyALockHeldByAnotherInstanceEndsTheProgram)
{
    struct LockCase {
        const char* name;
        std::filesystem::path file;
        bool heldElsewhere;
        bool ends;
    };
    const LockCase cases[] = {
        {"free lock", folder / "kresk.lock", false, false},
        {"lock held by another instance", folder / "held.lock", true, true},
        {"no folder for the lock", folder / "missing" / "kresk.lock", false, false},
    };
    for (const auto& c : cases) {
        QLockFile other(Path(c.file));
        if (c.heldElsewhere) {
            ASSERT_TRUE(other.tryLock(0)) << c.name;
        }
        QLockFile mine(Path(c.file));
        EXPECT_EQ(kresk::AnotherInstanceRuns(mine), c.ends) << c.name;
    }
}

// A second instance does not vanish without a word: it says why on its error output and ends
// with a failure status. The first one (here, this test holding the lock) is untouched.
TEST_F(KreskInstanceLockTest, ASecondInstanceSaysSoAndFails)
{
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QLockFile first(Path(runtime / "kresk.lock"));
    ASSERT_TRUE(first.tryLock(0));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(runtime));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KRESK_PROGRAM), {QStringLiteral("/p")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError().toStdString(), kresk::kAnotherInstanceText);
    EXPECT_TRUE(first.isLocked());

    // Without the lock held, the same start (a preview) ends at once with success.
    first.unlock();
    second.start(QStringLiteral(KRESK_PROGRAM), {QStringLiteral("/p")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardError().toStdString(), "");
}

TEST(KreskInstanceLockPathTest, LockLiesInAFolderOfItsOwnUser)
{
    const QString path = kresk::InstanceLockPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("kresk.lock"));
    // A shared temporary folder would let one user's stale lock stop everyone's saver.
    EXPECT_NE(QFileInfo(path).absolutePath(), QDir::tempPath()) << path.toStdString();
}

}  // namespace

namespace {

TEST(KreskLetterFontTest, CourierNewFirstThenItsLookAlikeThenTheSystemsFixedFont)
{
    struct FontCase {
        QStringList installed;
        QString chosen;
    };
    const FontCase cases[] = {
        {{"DejaVu Sans Mono", "Liberation Mono", "Courier New"}, "Courier New"},
        {{"DejaVu Sans Mono", "Liberation Mono"}, "Liberation Mono"},
        {{"liberation mono"}, "Liberation Mono"},
        {{"DejaVu Sans Mono", "Courier 10 Pitch"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kresk::LetterFontFamily(c.installed), c.chosen) << c.installed.join(",").toStdString();
    }
}

TEST(KreskLetterFontTest, TheLetterFontResolvesToAnInstalledLookAlike)
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(QStringLiteral("Courier New")) ||
        !installed.contains(QStringLiteral("Liberation Mono"))) {
        GTEST_SKIP() << "needs Liberation Mono without Courier New";
    }
    const QFontInfo info(kresk::LetterFont());
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Mono"));
    EXPECT_TRUE(info.bold());
    EXPECT_TRUE(info.fixedPitch());
}

TEST(KreskQtTextsTest, TheColourChooserSpeaksRussian)
{
    QTranslator translator;
    ASSERT_TRUE(kresk::InstallRussianQtTexts(*QCoreApplication::instance(), translator))
        << "Qt's Russian texts are not installed";
    QColorDialog chooser;
    QStringList texts;
    for (const QLabel* label : chooser.findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QPushButton* button : chooser.findChildren<QPushButton*>()) {
        texts << button->text();
    }
    const QString all = texts.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("Основные цвета"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Basic colors"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("Cancel"))) << all.toStdString();
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
