// Uploads: PC files dragged onto a phone folder or file, fitted first where a picture needs it.
#include "phonefs/ui/TQTXFileManager.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImageReader>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "base/ResultText.h"
#include "media/qt/PictureFit.h"
#include "phonefs/PictureUpload.h"
#include "phonefs/ui/FileManagerRules.h"
#include "phonefs/ui/TQTXFileManager_Parts.h"

namespace hd::phonefs::ui {
namespace {

namespace rc = base::rc;
using filemanager::FileOf;

// A picture that needs fitting before a folder takes it or the handset shows it whole: one Qt
// reads (PNG, a photo, a GIF) that is larger than the screen or of a kind the folder does not
// take, dropped into a folder that takes some picture kind the fitting can write.
bool NeedsFitting(const PhoneFolder& folder, const QString& path, bool taken, const PictureBox& screen) {
    if (folder.camera) return false;
    if (!folder.Accepts(media::kKindBmp) && !folder.Accepts(media::kKindJpeg) &&
        !folder.Accepts(media::kKindDirPicture) && !folder.Accepts(media::kKindAbm))
        return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return false;
    const QSize size = reader.size();
    const bool tooLarge = size.isValid() && (size.width() > screen.width || size.height() > screen.height);
    return !taken || tooLarge;
}

}  // namespace

QStringList TQTXFileManager::SelectedLocalFiles() const {
    QStringList files;
    for (const QModelIndex& index : m_localList->selectionModel()->selectedIndexes()) {
        if (!m_localModel->isDir(index)) files << m_localModel->filePath(index);
    }
    return files;
}

TQTXFileManager::DropTarget TQTXFileManager::TargetAt(QObject* viewport, const QPoint& pos) const {
    DropTarget target;
    if (viewport == m_tree->viewport()) {
        target.node = m_tree->itemAt(pos);
    } else {
        target.node = m_tree->currentItem();
        target.file = m_list->itemAt(pos);
    }
    target.valid = target.node != nullptr;
    return target;
}

bool TQTXFileManager::CanDrop(const DropTarget& target, const QStringList& files) const {
    if (!target.valid || m_dropping || files.isEmpty()) return false;
    // A file item can be written over by one file only.
    if (target.file != nullptr && files.size() != 1) return false;
    // The root stands for the phone, not a folder: nothing can go there.
    const PhoneFolder* folder = NodeFolder(target.node);
    if (folder == nullptr) return false;
    return std::any_of(files.begin(), files.end(), [&](const QString& path) {
        media::MediaKind kind = media::kKindNone;
        const bool taken = m_fs->CanUpload(folder, path.toStdString(), kind);
        return taken || NeedsFitting(*folder, path, taken, ScreenOf(m_context.session.Model()));
    });
}

bool TQTXFileManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tree->viewport() && watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (drag->mimeData()->hasFormat(kPcFilesMime) && !m_dropping)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const bool fromPcList = drag->mimeData()->hasFormat(kPcFilesMime);
            if (fromPcList && CanDrop(TargetAt(watched, drag->position().toPoint()), SelectedLocalFiles())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const DropTarget target = TargetAt(watched, drop->position().toPoint());
            const QStringList files = SelectedLocalFiles();
            if (!drop->mimeData()->hasFormat(kPcFilesMime) || !CanDrop(target, files)) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // The drag's own loop is still running: the upload starts once it has returned.
            m_dropping = true;
            m_localList->clearSelection();
            QTimer::singleShot(0, this, [this, target, files] { Upload(target, files); });
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void TQTXFileManager::Upload(DropTarget target, QStringList files) {
    QTreeWidgetItem* node = target.node;
    PhoneFolder* folder = NodeFolder(node);
    BeginOperation(true);
    const std::string path = NodePath(node).toStdString();
    base::ResultCode result = folder != nullptr ? m_fs->ChangeDir(path) : rc::kBadParameter;
    if (result != rc::kOk) {
        Report(result, path);
    } else {
        // A folder not read yet is read first, so a file of the same name is found and asked about.
        if (folder->files.empty()) {
            m_reading = true;
            result = m_fs->GetFileList(path, folder);
            m_reading = false;
            if (result != rc::kOk) folder->files.clear();
        }
        PhoneFile* dropTarget = FileOf(target.file);
        const int parameter = m_context.session.Model().fileManagerParameter;
        QTemporaryDir fitted;  // pictures made to fit the handset, for this drop only
        for (const QString& dropped : files) {
            if (m_stop) break;
            QString file = dropped;
            media::MediaKind kind = media::kKindNone;
            const bool taken = m_fs->CanUpload(folder, file.toStdString(), kind);
            const PictureBox screen = ScreenOf(m_context.session.Model());
            if (NeedsFitting(*folder, file, taken, screen) && fitted.isValid()) {
                media::FittedPicture picture;
                const base::ResultCode fit = media::FitPicture(
                    file.toStdString(), screen.width, screen.height,
                    [folder](media::MediaKind k) { return folder->Accepts(k); }, fitted.path().toStdString(),
                    picture);
                if (fit != rc::kOk) {
                    Report(fit, QFileInfo(file).fileName().toStdString());
                    continue;
                }
                file = QString::fromStdString(picture.path);
                if (picture.paceChange) {
                    // The GIF's own timing does not fit the one delay of an ABM: said, not hidden.
                    base::Message note;
                    note.caption = T(277, "Менеджер файлов").toStdString();
                    note.text =
                        QFileInfo(dropped).fileName().toStdString() + ": " +
                        media::GifPaceNote(*picture.paceChange, !m_context.session.texts.LanguageLoaded());
                    note.icon = base::MessageIcon::Information;
                    m_context.session.prompter.Show(note);
                }
            } else if (!taken) {
                continue;
            }
            if (!m_fs->CanUpload(folder, file.toStdString(), kind)) continue;
            const std::string name = PhoneFileName(file, kind, parameter);
            PhoneFile* overwrite = nullptr;
            if (PhoneFile* same = m_fs->FindFile(folder, name)) {
                if (!Ask(T(302, "Файл '%s' уже существует. Переписать?")
                             .replace("%s", QString::fromStdString(name))))
                    continue;
                overwrite = same;
            } else if (dropTarget != nullptr) {
                if (!Ask(T(434, "Вы хотите перезаписать выбранный файл?"))) break;
                overwrite = dropTarget;
            }
            BeginTransfer(QFileInfo(file).size());
            result = m_fs->UploadFile(kind, file.toStdString(), overwrite, folder, name);
            // The record written over may be gone now; only the folder's list is to be trusted.
            dropTarget = nullptr;
            // 123 was shown by the upload itself; 125 is the user's own No to losing the old file.
            if (result != rc::kOk && result != rc::kTooLargeToSend && result != kFileExists) Report(result, name);
        }
    }
    // The list items point at the folder's records, which the uploads changed.
    if (node == m_tree->currentItem()) FillFileList(node);
    m_dropping = false;
    EndOperation();
    emit DropFinished();
}

}  // namespace hd::phonefs::ui
