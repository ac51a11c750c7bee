/*
 * Runs "save everything" from the main window through a PhoneArchive. Construction relabels and
 * binds the menu command and supplies a folder dialog when no chooser is given; destruction
 * unbinds the command. A run checks the connection, asks for a folder and drives the progress
 * window with abort enabled. It keeps the result and summary for LastResult and LastSummary, then
 * shows one message for failure, completion or the areas left short.
 */
#include "app/ArchiveHost.h"

#include "app/ProgramTexts.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"
#include "base/ResultText.h"

#include <QAction>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>

namespace hd::app {

ArchiveHost::ArchiveHost(THandsetDeskForm& window, FolderChooser chooseFolder)
    : m_window(window), m_chooseFolder(std::move(chooseFolder)) {
    setObjectName("ArchiveHost");
    if (QAction* action = m_window.Action("miSaveEverything")) action->setText(Text("SaveEverything"));
    m_window.SetCommand("miSaveEverything", [this] { SaveEverythingCommand(); });
    if (!m_chooseFolder) {
        m_chooseFolder = [this] {
            return QFileDialog::getExistingDirectory(&m_window, Text("SaveEverythingFolder"));
        };
    }
}

// Clearing the command keeps the menu from calling into a destroyed host.
ArchiveHost::~ArchiveHost() { m_window.SetCommand("miSaveEverything", {}); }

QString ArchiveHost::Text(const char* key) const { return ProgramText(m_window.Texts(), key); }

void ArchiveHost::SaveEverythingCommand() {
    const base::TextSource& texts = m_window.Texts();
    base::Message message;
    message.caption = m_window.windowTitle().toStdString();
    if (!m_window.Connected()) {
        message.text = base::TextNotConnected(texts);
        message.icon = base::MessageIcon::Error;
        m_window.Prompter().Show(message);
        return;
    }
    const QString folder = m_chooseFolder();
    if (folder.isEmpty()) return;

    TProgressForm* progress = m_window.ProgressForm();
    progress->ShowProgressPicture(m_window.PhoneSession().handsetModel);
    progress->SetLabels({}, {});
    progress->SetBar(0, 0);
    progress->SetAbortable(true);
    progress->ShowCentered();
    archive::PhoneArchive run(m_window.PhoneSession(), texts, *progress);
    run.areaTitle = [this](const QString& area) {
        // The text key is "Area" plus the area name with its first letter upper-cased, so an area
        // "calls" looks up "AreaCalls".
        const QString key = QStringLiteral("Area") + area.left(1).toUpper() + area.mid(1);
        return Text(key.toUtf8().constData());
    };
    // Reset before the run, so a run that stops early never reports the previous run's summary.
    m_lastSummary = {};
    m_lastResult = run.Run(folder, m_lastSummary);
    progress->SetAbortable(false);
    progress->hide();

    // kBadParameter gets the ArchiveOtherPhone text with the folder instead of the generic result
    // text.
    if (m_lastResult == base::rc::kBadParameter) {
        message.text = Text("ArchiveOtherPhone").arg(folder).toStdString();
        message.icon = base::MessageIcon::Error;
    } else if (m_lastResult != base::rc::kOk) {
        message.text = base::ResultText(m_lastResult, {folder.toStdString(), 0, 0}, texts);
        message.icon = base::MessageIcon::Error;
    } else if (m_lastSummary.complete) {
        message.text = Text("ArchiveDone").arg(folder).toStdString();
        message.icon = base::MessageIcon::Information;
    } else {
        // Which areas are short, as the progress window named them.
        QStringList shortAreas;
        const QJsonObject areas = run.Manifest().Root().value("areas").toObject();
        for (const QString& area : archive::kAreas) {
            const QString status = areas.value(area).toObject().value("status").toString();
            // Only complete and unsupported areas are skipped; any other status, including an
            // empty one from a missing area entry, lists the area as short.
            if (status == archive::kStatusComplete || status == archive::kStatusUnsupported) continue;
            shortAreas << run.areaTitle(area);
        }
        QString reason = shortAreas.join(QStringLiteral(", "));
        if (m_lastSummary.stopped == QLatin1String("aborted")) reason += QStringLiteral(" (") + Text("ArchiveAborted") + ')';
        message.text = Text("ArchiveIncomplete").arg(folder, reason).toStdString();
        message.icon = base::MessageIcon::Warning;
    }
    m_window.Prompter().Show(message);
}

}  // namespace hd::app
