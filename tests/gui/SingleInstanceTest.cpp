#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace hd::app {
namespace {

TEST(SingleInstance, SecondAcquireActivatesTheFirst) {
    const QString name = QString("HandsetDesk-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy activated(&first, &SingleInstance::Activated);
    SingleInstance second(name);
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(activated.wait(5000));
    // Once the first lets go, a new start takes over.
    first.Release();
    SingleInstance third(name);
    EXPECT_TRUE(third.Acquire());
}

// The real program started twice: the second start ends at once with status 0 and the first
// keeps running.
TEST(SingleInstance, StartingTheProgramTwiceLeavesOneWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.path() + "/handsetdesk.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[init]\r\nLangFileName=English.lng\r\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", dir.path());  // the program's socket lives there, apart from other runs
    env.insert("HANDSETDESK_INI", ini.fileName());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(HD_APP_PATH, {});
    ASSERT_TRUE(first.waitForStarted());
    // Wait until it listens (a plain connection does not ask it to activate).
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        QLocalSocket probe;
        probe.connectToServer(dir.path() + "/HandsetDesk");
        listening = probe.waitForConnected(100);
        if (!listening) QTest::qWait(100);
    }
    ASSERT_TRUE(listening);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(HD_APP_PATH, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

}  // namespace
}  // namespace hd::app
