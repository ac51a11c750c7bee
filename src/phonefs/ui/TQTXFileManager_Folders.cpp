// The phone side of the file manager: the folder tree and file list, selection, the menus'
// state, the block size and the view modes of both lists.
#include "phonefs/ui/TQTXFileManager.h"

#include <QAction>
#include <QActionGroup>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "media/ui/TMediaPreview.h"
#include "phonefs/ui/FileManagerRules.h"
#include "phonefs/ui/TQTXFileManager_Parts.h"

namespace hd::phonefs::ui {
namespace {

namespace rc = base::rc;
using filemanager::FileOf;
using filemanager::kBlockSizes;
using filemanager::kFileRole;

// Draws a fresh 32×32 icon on each call: a framed light rectangle with a yellow circle and a green
// polygon on a transparent ground.
QIcon PictureIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x50, 0x50, 0x60));
    painter.setBrush(QColor(0xC8, 0xE0, 0xF8));
    painter.drawRect(3, 5, 26, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF0, 0xC0, 0x30));
    painter.drawEllipse(QPointF(22, 11), 3, 3);
    painter.setBrush(QColor(0x40, 0x90, 0x40));
    painter.drawPolygon(
        QPolygonF({QPointF(4, 26), QPointF(13, 13), QPointF(20, 22), QPointF(24, 18), QPointF(28, 26)}));
    return QIcon(pixmap);
}

void ApplyListMode(QListView* view, int mode) {
    // Large icons use icon mode at 32 px on a 96×64 grid. The other modes use list mode at 16 px
    // and no grid. kList flows top to bottom and the small icons left to right, and both wrap.
    view->setViewMode(mode == TQTXFileManager::kLargeIcons ? QListView::IconMode : QListView::ListMode);
    view->setIconSize(mode == TQTXFileManager::kLargeIcons ? QSize(32, 32) : QSize(16, 16));
    view->setFlow(mode == TQTXFileManager::kList ? QListView::TopToBottom : QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    if (mode == TQTXFileManager::kLargeIcons)
        view->setGridSize(QSize(96, 64));
    else
        view->setGridSize(QSize());
}

}  // namespace

QString TQTXFileManager::NodePath(const QTreeWidgetItem* node) const {
    QString path;
    // Walks up to the root, prepending each name: root > Pictures > Own gives "/Pictures/Own". The
    // root or a null node gives "/".
    for (; node != nullptr && node != m_root; node = node->parent()) path.prepend("/" + node->text(0));
    return path.isEmpty() ? QStringLiteral("/") : path;
}

PhoneFolder* TQTXFileManager::NodeFolder(const QTreeWidgetItem* node) const {
    // Only nodes made by AddFolderNodes have records, so the root and foreign nodes give null.
    const auto found = m_folders.find(node);
    return found != m_folders.end() ? found->second.get() : nullptr;
}

void TQTXFileManager::AddFolderNodes(QTreeWidgetItem* parent, FolderList folders) {
    for (auto& folder : folders) {
        auto* node = new QTreeWidgetItem(parent);
        node->setText(0, QString::fromStdString(folder->name));
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        // The records move into m_folders, keyed by their tree nodes, which own them from here on.
        m_folders[node] = std::move(folder);
    }
}

// Shows the chosen node: the root clears everything, a folder with subfolders shows an empty list,
// and a file folder is read once and listed.
void TQTXFileManager::OnTreeChanged(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    // A running command owns the list's items and the handset's line: the folder chosen
    // meanwhile is shown once it has ended.
    if (OperationRunning()) {
        m_treeChangePending = true;
        return;
    }
    PhoneFolder* folder = NodeFolder(node);
    if (folder == nullptr) {
        m_path->setText("/");
        m_usage->setText("?/?");
        m_list->clear();
        return;
    }
    m_usage->setText(UsageText(folder->storeThird, folder->storeFourth));
    m_path->setText(NodePath(node));
    // A first-level folder that takes no kind holds folders, not files.
    if (node->childCount() == 0 && folder->acceptedKinds[0] == media::kKindNone && node->parent() == m_root) {
        FolderList children;
        const base::ResultCode result = m_fs->GetFolderList(NodePath(node).toStdString(), &children);
        if (result != rc::kOk) Report(result, NodePath(node).toStdString());
        AddFolderNodes(node, std::move(children));
        node->setExpanded(true);
        m_list->clear();
        return;
    }
    if (node->childCount() > 0) {
        m_list->clear();
        return;
    }
    // A read already under way has processed events; this nested call leaves the list to it.
    if (m_reading) return;
    if (folder->files.empty()) {
        ReadFolder(node);
        // The user may have picked another node while the read processed events; that node's own
        // change fills the list instead.
        if (m_tree->currentItem() != node) return;
    }
    FillFileList(node);
}

// The handset's current folder set to the node's; a refusal is reported.
bool TQTXFileManager::EnterFolder(QTreeWidgetItem* node) {
    const std::string path = NodePath(node).toStdString();
    const base::ResultCode changed = m_fs->ChangeDir(path);
    if (changed != rc::kOk) Report(changed, path);
    return changed == rc::kOk;
}

// A folder's files read afresh; on a failure the folder shows none rather than a stale list.
base::ResultCode TQTXFileManager::ReadFolder(QTreeWidgetItem* node) {
    // Reads with a non-stoppable operation and Refresh disabled, so it cannot be started again
    // meanwhile.
    PhoneFolder* folder = NodeFolder(node);
    if (folder == nullptr) return rc::kBadParameter;
    m_reading = true;
    m_refresh->setEnabled(false);
    BeginOperation(false);
    const base::ResultCode result = m_fs->GetFileList(NodePath(node).toStdString(), folder);
    EndOperation();
    m_refresh->setEnabled(true);
    m_reading = false;
    if (result != rc::kOk) folder->files.clear();
    return result;
}

// Each item stores a raw pointer to its record under kFileRole. The pointer holds only while
// folder->files is unchanged, which is why deletes and uploads refill or drop items.
void TQTXFileManager::FillFileList(QTreeWidgetItem* node) {
    m_list->clear();
    PhoneFolder* folder = NodeFolder(node);
    if (folder == nullptr) return;
    // One icon for the whole folder, by the first picture or melody kind it takes.
    QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    // The first kind that is a picture or a melody decides; with neither, the plain file icon
    // stays.
    for (const media::MediaKind kind : folder->acceptedKinds) {
        if (media::IsPictureKind(kind)) {
            icon = PictureIcon();
            break;
        }
        if (media::IsMelodyKind(kind)) {
            icon = QIcon(QPixmap::fromImage(media::ui::MediaSoundPicture(32, 32)));
            break;
        }
    }
    for (const auto& file : folder->files) {
        auto* item = new QListWidgetItem(icon, QString::fromStdString(file->name));
        item->setData(kFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file.get())));
        m_list->addItem(item);
    }
    OnPhoneSelectionChanged();
}

// One file shows its size and date. Several show their summed size only when every item has a
// record, and the date stays unknown.
void TQTXFileManager::OnPhoneSelectionChanged() {
    const auto selected = m_list->selectedItems();
    const QString unknown = QStringLiteral("???");
    QString size = unknown;
    QString date = unknown;
    if (selected.size() == 1) {
        if (const PhoneFile* file = FileOf(selected.first())) {
            size = QString::number(file->size);
            date = QString::fromStdString(file->date);
        }
    } else if (selected.size() > 1) {
        long long sum = 0;
        bool all = true;
        for (const QListWidgetItem* item : selected) {
            const PhoneFile* file = FileOf(item);
            all = all && file != nullptr;
            if (file != nullptr) sum += file->size;
        }
        if (all) size = QString::number(sum);
    }
    m_size->setText(T(282, "Размер:") + " " + size);
    m_date->setText(DateCaption() + " " + date);
    // The shortcuts follow the same rules as the pop-up menu.
    UpdateMenus();
}

void TQTXFileManager::OnLocalSelectionChanged() {
    const QModelIndexList rows = m_localList->selectionModel()->selectedIndexes();
    QString size, type;
    // A single non-folder row shows its localized size and type, and goes to the preview when
    // CanUpload, given no folder, takes it.
    if (rows.size() == 1 && !m_localModel->isDir(rows.first())) {
        const QModelIndex index = rows.first();
        size = QLocale().toString(m_localModel->size(index));
        type = m_localModel->type(index);
        media::MediaKind kind = media::kKindNone;
        const QString path = m_localModel->filePath(index);
        if (m_preview && m_fs->CanUpload(nullptr, path.toStdString(), kind)) m_preview->ShowFile(path, kind);
    }
    m_localSize->setText(T(282, "Размер:") + " " + size);
    m_localType->setText(T(283, "Тип:") + " " + type);
}

void TQTXFileManager::UpdateMenus() {
    // Returns until the file system is open.
    if (!m_fs) return;
    // Commands refuse to start while another runs; these are the rules of the folder and selection.
    const PhoneFolder* folder = NodeFolder(m_tree->currentItem());
    // Download needs a listed folder with files and bit 0 of its operations; Delete needs only a
    // selection and the delete capability.
    m_download->setEnabled(folder != nullptr && !folder->files.empty() && (folder->operations & 1) != 0);
    m_previewPhone->setEnabled(folder != nullptr && m_list->selectedItems().size() == 1);
    m_delete->setEnabled(!m_list->selectedItems().isEmpty() &&
                         (m_fs->GetCapabilities() & kCapabilityDelete) != 0);
    m_refresh->setEnabled(folder != nullptr);
}

// 0 asks the phone for its block size; if it cannot say, only the display is refreshed. A size
// found in kBlockSizes sets its index: 512 gives 2. Any other size, such as 300, gives index 3,
// which is 1024.
void TQTXFileManager::SetBlockSize(int size) {
    if (size == 0) {
        int phoneBlock = 0;
        if (m_fs->GetBlockSize(&phoneBlock, nullptr) != rc::kOk) {
            ShowBlockSize();
            return;
        }
        size = phoneBlock;
    }
    const int* known = std::find(std::begin(kBlockSizes), std::end(kBlockSizes), size);
    m_fs->SetBlockSizeIndex(known != std::end(kBlockSizes) ? static_cast<int>(known - std::begin(kBlockSizes))
                                                           : 3);
    ShowBlockSize();
}

void TQTXFileManager::ShowBlockSize() {
    const int size = m_fs->BlockSize();
    // The entry for the current size is checked when one exists.
    if (QAction* entry = m_blockActions[size]) entry->setChecked(true);
    m_blockField->setText(T(281, "Блок:") + " " + QString::number(size));
}

void TQTXFileManager::SetPhoneViewMode(int mode) {
    // Three modes, 0..2, in the same order as the view menu's actions, which the index also picks.
    m_phoneViewMode = std::clamp(mode, 0, 2);
    ApplyListMode(m_list, m_phoneViewMode);
    // A list view with fixed items stops taking drops; this one takes files from the PC list.
    m_list->viewport()->setAcceptDrops(true);
    m_phoneViews->actions().at(m_phoneViewMode)->setChecked(true);
}

void TQTXFileManager::SetLocalViewMode(int mode) {
    m_localViewMode = std::clamp(mode, 0, 2);
    ApplyListMode(m_localList, m_localViewMode);
    // Drag only: PC files can be dragged to the phone, but nothing can be dropped into the PC
    // list.
    m_localList->setDragEnabled(true);
    m_localList->setDragDropMode(QAbstractItemView::DragOnly);
    m_localViews->actions().at(m_localViewMode)->setChecked(true);
}

void TQTXFileManager::SetLocalFolder(const QString& path) {
    // The file list and the folder tree use separate models; the tree follows only when it knows
    // the path.
    const QModelIndex root = m_localModel->setRootPath(path);
    m_localList->setRootIndex(root);
    const QModelIndex dir = m_localDirs->index(path);
    if (dir.isValid()) {
        m_localTree->setCurrentIndex(dir);
        m_localTree->scrollTo(dir);
    }
    OnLocalSelectionChanged();
}

void TQTXFileManager::SelectAllCommand() {
    m_list->selectAll();
}

}  // namespace hd::phonefs::ui
