// The commands on phone files (download, preview, delete, refresh, stop), the state of a running
// operation and its progress, and the file manager's messages.
#include "phonefs/ui/TQTXFileManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "base/ResultText.h"
#include "media/ui/TMediaPreview.h"
#include "phonefs/ui/FileManagerRules.h"
#include "phonefs/ui/TQTXFileManager_Parts.h"

namespace hd::phonefs::ui {

namespace rc = base::rc;
using filemanager::FileOf;

// Copies the selected phone files of the current folder into a PC folder the user picks. The
// handset is moved into the folder once, before the loop. The tree and list stay disabled until
// EndOperation, so the selection cannot change under the loop. m_stop is checked before each file,
// so Stop or a close ends the loop after the file in progress.
void TQTXFileManager::DownloadCommand() {
    if (OperationRunning()) return;
    QTreeWidgetItem* node = m_tree->currentItem();
    PhoneFolder* folder = NodeFolder(node);
    const auto items = m_list->selectedItems();
    // Nothing happens for the root or no node, for an empty selection, or when the context gives
    // no folder chooser.
    if (folder == nullptr || items.isEmpty() || !m_context.chooseFolder) return;
    if (folder->camera) {
        SayNoCameraCommand();
        return;
    }
    const QString dir =
        m_context.chooseFolder(T(448, "Укажите каталог для скачиваемых файлов"), m_localModel->rootPath());
    if (dir.isEmpty()) return;
    // EnterFolder has already reported its refusal.
    if (!EnterFolder(node)) return;
    // Stays set for the whole loop and is cleared only after EndOperation.
    m_transferring = true;
    BeginOperation(true);
    for (QListWidgetItem* item : items) {
        if (m_stop) break;
        const PhoneFile* file = FileOf(item);
        if (file == nullptr) continue;
        // A handset's name only ever names a file inside the chosen folder.
        QString target = LocalTarget(dir, item->text());
        bool skip = false;
        // Each existing target is asked about: Yes keeps it and overwrites, No asks for a new
        // name, and the loop checks that name again. For example, with a.jpg present, No and then
        // "b.jpg" tests b.jpg next. A cancelled name, or no askText, skips the file.
        while (QFileInfo::exists(target)) {
            if (Ask(T(445, "Файл '%s' уже существует, перезаписать его?").replace("%s", target))) break;
            QString entered = item->text();
            if (!m_context.askText ||
                !m_context.askText(T(446, "Ввод имени файла"), T(447, "Укажите новое имя файла:"), entered)) {
                skip = true;
                break;
            }
            target = LocalTarget(dir, entered);
        }
        if (skip) continue;
        // Resets the step counters and gives OnProgress the byte count for its text.
        BeginTransfer(file->size);
        media::MediaKind kind = media::kKindNone;
        const base::ResultCode result = m_fs->DownloadFile(kind, file->name, target.toStdString());
        // A failure is reported and the loop goes on; only a success is deselected, so what stays
        // selected is what failed or was skipped.
        if (result != rc::kOk)
            Report(result, file->name);
        else
            item->setSelected(false);
    }
    EndOperation();
    m_transferring = false;
}

// A look at one phone file: read into memory and shown beside the window, never written to disk.
void TQTXFileManager::PreviewCommand() {
    // Needs a preview pane and exactly one selected item that has a file record.
    if (OperationRunning() || m_preview == nullptr) return;
    QTreeWidgetItem* node = m_tree->currentItem();
    const auto items = m_list->selectedItems();
    if (NodeFolder(node) == nullptr || items.size() != 1) return;
    const PhoneFile* file = FileOf(items.first());
    if (file == nullptr) return;
    if (NodeFolder(node)->camera) {
        SayNoCameraCommand();
        return;
    }
    const std::string name = file->name;
    if (!EnterFolder(node)) return;
    m_transferring = true;
    BeginOperation(true);
    BeginTransfer(file->size);
    std::vector<std::uint8_t> data;
    const base::ResultCode result = m_fs->ReadFile(name, data);
    // The operation ends before the result is handled, so the error or the picture comes with the
    // tree and list usable again.
    EndOperation();
    m_transferring = false;
    if (result != rc::kOk) {
        Report(result, name);
        return;
    }
    if (m_preview->Collapsed()) m_preview->Expand();
    m_preview->ShowPictureBytes(QString::fromStdString(name), data);
}

// Deletes the selected files only where the file system reports the delete capability. Progress is
// counted in files, not bytes: with 3 selected the range is 0..3, and the value steps 1, 2, 3.
void TQTXFileManager::DeleteCommand() {
    if (OperationRunning()) return;
    if ((m_fs->GetCapabilities() & kCapabilityDelete) == 0) return;
    QTreeWidgetItem* node = m_tree->currentItem();
    PhoneFolder* folder = NodeFolder(node);
    const auto items = m_list->selectedItems();
    if (folder == nullptr || items.isEmpty()) return;
    if (!Ask(items.size() == 1 ? T(288, "Удалить выбранный файл?") : T(289, "Удалить выбранные файлы?")))
        return;
    if (!EnterFolder(node)) return;
    m_transferring = true;
    BeginOperation(true);
    m_progress->setRange(0, static_cast<int>(items.size()));
    int done = 0;
    for (QListWidgetItem* item : items) {
        if (m_stop) break;
        PhoneFile* file = FileOf(item);
        if (file != nullptr) {
            // The record is passed along with its name.
            const base::ResultCode result = m_fs->DeleteFile(file->name, file);
            if (result != rc::kOk) {
                Report(result, file->name);
            } else {
                // The phone has let the file go: its record and item follow.
                delete item;
                // The record is dropped from the folder by pointer identity, after its item, which
                // held only that pointer.
                auto& files = folder->files;
                files.erase(std::remove_if(files.begin(), files.end(),
                                           [&](const auto& f) { return f.get() == file; }),
                            files.end());
            }
        }
        // Counted for missing records and failures too, so the bar reaches its end.
        m_progress->setValue(++done);
        // Lets the Stop button and a close be handled between deletes.
        QCoreApplication::processEvents();
    }
    EndOperation();
    m_transferring = false;
    // The captions show unknown whatever stays selected.
    m_size->setText(T(282, "Размер:") + " ???");
    m_date->setText(DateCaption() + " ???");
}

// The list is cleared before the reread, so no item keeps pointing at a record the reread may
// drop. A failed read leaves the folder empty, so the list is then filled with nothing.
void TQTXFileManager::RefreshCommand() {
    if (OperationRunning()) return;
    QTreeWidgetItem* node = m_tree->currentItem();
    if (NodeFolder(node) == nullptr) return;
    m_list->clear();
    if (const base::ResultCode result = ReadFolder(node); result != rc::kOk)
        Report(result, NodePath(node).toStdString());
    FillFileList(node);
}

void TQTXFileManager::StopCommand() {
    // Only sets the flag: each running loop checks it before its next file, and the file in
    // progress finishes.
    if (Ask(T(403, "Прервать выполнение операции?"))) m_stop = true;
}

// ReadFolder uses stoppable false: the tree and list stay enabled and the Stop button hidden.
void TQTXFileManager::BeginOperation(bool stoppable) {
    m_stop = false;
    // Transfers and deletes keep the phone side as it is until they end.
    if (stoppable) {
        m_tree->setEnabled(false);
        m_list->setEnabled(false);
    }
    m_transferBytes = 0;
    // A placeholder range until a total stage from OnProgress sets the real count.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->show();
    m_stopButton->setVisible(stoppable);
    m_transfer->clear();
}

// Undoes BeginOperation and refreshes the menus from the current folder and selection.
void TQTXFileManager::EndOperation() {
    m_transferBytes = 0;
    m_progress->hide();
    m_transfer->hide();
    m_stopButton->hide();
    m_tree->setEnabled(true);
    m_list->setEnabled(true);
    UpdateMenus();
    // Once the command has unwound, the folder chosen while it ran is shown.
    if (m_treeChangePending) {
        // The zero-delay timer runs after the command has returned to the event loop. It checks
        // again that a change is still pending and that no new operation has started. m_root is
        // null after a close, so nothing is shown then.
        QTimer::singleShot(0, this, [this] {
            if (!m_treeChangePending || OperationRunning()) return;
            m_treeChangePending = false;
            if (m_tree != nullptr && m_root != nullptr) OnTreeChanged(m_tree->currentItem());
        });
    }
}

void TQTXFileManager::BeginTransfer(long long bytes) {
    // Negative sizes become 0, which turns off the byte and speed text in OnProgress.
    m_transferBytes = std::max(0LL, bytes);
    m_transferSteps = 0;
    m_transferDone = 0;
    m_transferClock.start();
    m_transfer->setText(QString());
    m_transfer->show();
}

void TQTXFileManager::OnProgress(int stage, int value) {
    // A total stage sets the step count, at least 1; any other stage counts one step, capped at
    // that count.
    if (stage == phone::kProgressTotal) {
        m_transferSteps = std::max(value, 1);
        m_transferDone = 0;
        m_progress->setRange(0, m_transferSteps);
        m_progress->setValue(0);
    } else {
        m_transferDone = std::min(m_transferDone + 1, m_transferSteps);
        m_progress->setValue(m_transferDone);
        if (m_transferBytes > 0 && m_transferSteps > 0) {
            // For example, 10,000 bytes in 4 steps with 1 done gives 2,500 bytes, never more than
            // the total.
            const long long done =
                std::min(m_transferBytes, m_transferBytes * m_transferDone / m_transferSteps);
            // At least 1 ms, so the rate never divides by zero; 2,500 bytes after 500 ms shows 4.9
            // KB/s.
            const double seconds = std::max<qint64>(m_transferClock.elapsed(), 1) / 1000.0;
            // A format from the context must take the same three arguments: done, total, rate.
            const QString format = m_context.transferFormat.isEmpty()
                                       ? QStringLiteral("%1 из %2 байт, %3 КБ/с")
                                       : m_context.transferFormat;
            const QLocale locale;
            m_transfer->setText(format.arg(locale.toString(done), locale.toString(m_transferBytes),
                                           locale.toString(done / 1024.0 / seconds, 'f', 1)));
        }
    }
    // The transfer blocks the caller, so this is where Stop, the tree and a close get handled
    // while it runs.
    QCoreApplication::processEvents();
}

// Camera photos are listed by the handset but no command of it reads them: said plainly rather
// than as a failure per file.
void TQTXFileManager::SayNoCameraCommand() {
    base::Message message;
    message.caption = base::CaptionError(m_context.session.texts);
    // English when a language file is loaded, the built-in Russian text otherwise.
    message.text = m_context.session.texts.LanguageLoaded()
                       ? "The phone lists its camera photos but has no command that copies them to the computer."
                       : "Телефон показывает список снимков камеры, но не имеет команды, чтобы скопировать их на компьютер.";
    message.icon = base::MessageIcon::Information;
    m_context.session.prompter.Show(message);
}

void TQTXFileManager::Report(base::ResultCode result, const std::string& name) {
    // The name fills the message's first slot; the two numbers are zero.
    base::ShowResult(result, base::Buttons::Ok, {name, 0, 0}, m_context.session.prompter,
                     m_context.session.texts);
}

// True only for Yes: No or a closed dialog gives false.
bool TQTXFileManager::Ask(const QString& text, base::Answer defaultAnswer) {
    base::Message message;
    message.caption = base::CaptionQuestion(m_context.session.texts);
    message.text = text.toStdString();
    message.icon = base::MessageIcon::Question;
    message.buttons = base::Buttons::YesNo;
    message.defaultAnswer = defaultAnswer;
    return m_context.session.prompter.Show(message) == base::Answer::Yes;
}

}  // namespace hd::phonefs::ui
