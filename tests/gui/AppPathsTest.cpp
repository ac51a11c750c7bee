#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace hd::app {
namespace {

// A build-tree run (its folder is writable) keeps everything beside the executable, with the
// settings file named after it; HANDSETDESK_INI names another settings file.
TEST(AppPaths, PortableRunKeepsItsFilesBesideTheExecutable) {
    unsetenv("HANDSETDESK_INI");
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    AppPaths paths = AppPaths::Detect();
    EXPECT_TRUE(paths.portable);
    EXPECT_EQ(paths.settingsFile, exeDir + "/" + base + ".ini");
    EXPECT_EQ(paths.exchangeLog, exeDir + "/qtx_debug.dat");
    EXPECT_TRUE(paths.languagesDir.endsWith("/Languages"));
    EXPECT_TRUE(QDir(exeDir).entryList(QStringList{".write-test-*"}, QDir::Hidden | QDir::Files).isEmpty());

    setenv("HANDSETDESK_INI", "relative/demo.ini", 1);
    paths = AppPaths::Detect();
    unsetenv("HANDSETDESK_INI");
    EXPECT_EQ(paths.settingsFile, QDir::current().absoluteFilePath("relative/demo.ini"));
    EXPECT_EQ(paths.exchangeLog, exeDir + "/qtx_debug.dat");
}

}  // namespace
}  // namespace hd::app
