/*
 * Drives the window's "save everything" command against the simulated phone. The command is wired
 * by ArchiveHost, which writes into a folder whose archive.json manifest records overall
 * completion and a status for each area. The first run is aborted through the progress window
 * while messages are being read. The test then checks the summary, the manifest and the warning
 * that names the folder. A second trigger on the same folder must complete the archive, mark the
 * phonebook area as kept and write index.html.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "app/ArchiveHost.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "gui/TestWindow.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

// Returns an empty object when the manifest is missing or unreadable, so the status lookups then
// yield empty strings rather than failing.
QJsonObject Manifest(const QString& folder) {
    QFile file(folder + "/archive.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A key missing at any level gives an empty string.
QString Status(const QJsonObject& manifest, const char* area) {
    return manifest.value("areas").toObject().value(area).toObject().value("status").toString();
}

// "Сохранить всё из телефона…" on the window's connection: aborted from the progress window
// while the messages are read, then run again on the same folder, which completes it.
TEST(ArchiveHost, AnAbortedArchiveIsCompletedByTheNextRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::SimProcess sim({"--model", "SGH-E700", "--data", HD_DEMO_DATA});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(test::WriteConnectingIni(dir.path(), sim.Path(), "LoadDataAtStartup=0\r\n"));
    base::ScriptedPrompter prompter;
    THandsetDeskForm window(test::TestWindowOptions(dir.path(), prompter));
    const QString folder = dir.filePath("archive");
    // The provider returns the same folder every time, so the second run works in the folder the
    // aborted run left behind.
    ArchiveHost archive(window, [folder] { return folder; });
    ASSERT_TRUE(test::ShowAndAwaitStartup(window));
    ASSERT_TRUE(window.Connected());
    QAction* command = window.findChild<QAction*>("miSaveEverything");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QString::fromUtf8("Сохранить всё из телефона…"));

    // The abort button is pressed once the progress window shows the messages being read.
    TProgressForm* progress = window.ProgressForm();
    bool abortOffered = false;
    QTimer watch;
    // trigger() below returns only after the archive run, so this 5 ms watch can fire only while
    // the command processes events. It presses abort once, at the first step whose text starts
    // with "Сообщения".
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress->isVisible() && progress->Step().startsWith(QString::fromUtf8("Сообщения"))) {
            abortOffered = progress->IsAbortable();
            progress->RequestAbort();
            watch.stop();
        }
    });
    watch.start(5);
    command->trigger();
    watch.stop();
    EXPECT_TRUE(abortOffered);
    EXPECT_FALSE(progress->isVisible());
    // An abort still returns 0; it shows only in the summary's complete and stopped fields.
    ASSERT_EQ(archive.LastResult(), 0);
    EXPECT_FALSE(archive.LastSummary().complete);
    EXPECT_EQ(archive.LastSummary().stopped, "aborted");
    QJsonObject manifest = Manifest(folder);
    EXPECT_FALSE(manifest.value("complete").toBool());
    // The phonebook is finished before the abort, while media is not reached at all.
    EXPECT_EQ(Status(manifest, "phonebook"), "complete");
    EXPECT_EQ(Status(manifest, "media"), "not read");
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown.back().icon, base::MessageIcon::Warning);
    EXPECT_NE(prompter.shown.back().text.find(folder.toStdString()), std::string::npos);

    // Same folder again: the run must pick up what the aborted one left.
    command->trigger();
    ASSERT_EQ(archive.LastResult(), 0);
    EXPECT_TRUE(archive.LastSummary().complete) << prompter.shown.back().text;
    manifest = Manifest(folder);
    EXPECT_TRUE(manifest.value("complete").toBool());
    // The phonebook area is marked kept from the first run, and media is now read.
    EXPECT_TRUE(manifest.value("areas").toObject().value("phonebook").toObject().value("kept").toBool());
    EXPECT_EQ(Status(manifest, "media"), "complete");
    EXPECT_EQ(prompter.shown.back().icon, base::MessageIcon::Information);
    EXPECT_TRUE(QFile::exists(folder + "/index.html"));
}

}  // namespace
}  // namespace hd::app
