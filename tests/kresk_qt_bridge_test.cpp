#include "qt_bridge.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QString>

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

TEST(KreskInstanceLockPathTest, LockLiesInAFolderOfItsOwnUser)
{
    const QString path = kresk::InstanceLockPath();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("kresk.lock"));
    // A shared temporary folder would let one user's stale lock stop everyone's saver.
    EXPECT_NE(QFileInfo(path).absolutePath(), QDir::tempPath()) << path.toStdString();
}

}  // namespace
