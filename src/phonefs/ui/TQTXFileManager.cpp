/*
 * Builds the file manager window and its menus: a vertical splitter with the phone tree and file
 * list on top and the PC folder tree and file list below, and the preview to the right. The
 * constructor's order matters, because BuildMenus hangs its menus on m_blockField, m_list and
 * m_tree, which BuildWindow creates. The PC list's model tags every drag with kPcFilesMime. The
 * viewports of both phone views route their events through this window's eventFilter. Menu actions
 * and view signals call the command methods, and the shared folder records in m_folders are
 * released only after the widgets that point into them.
 */
#include "phonefs/ui/TQTXFileManager.h"

#include <QAction>
#include <QActionGroup>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "media/ui/TMediaPreview.h"
#include "phonefs/ui/TQTXFileManager_Parts.h"

namespace hd::phonefs::ui {
namespace {

using filemanager::kBlockSizes;
using filemanager::kDesignedHeight;
using filemanager::kDesignedWidth;

// Drags from the PC list say where they come from, so the phone side takes only those.
class PcFileModel final : public QFileSystemModel {
  public:
    using QFileSystemModel::QFileSystemModel;
    // Adds the PC marker to the base formats, so drags from this model declare it.
    QStringList mimeTypes() const override {
        return QFileSystemModel::mimeTypes() << QString::fromLatin1(TQTXFileManager::kPcFilesMime);
    }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        // Only the marker's presence matters, so its content is the fixed byte "1". The null check
        // keeps an empty result from the base class from being touched.
        QMimeData* data = QFileSystemModel::mimeData(indexes);
        if (data != nullptr)
            data->setData(QString::fromLatin1(TQTXFileManager::kPcFilesMime), QByteArray("1"));
        return data;
    }
};

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent.
TQTXFileManager::TQTXFileManager(FileManagerContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context) {
    setObjectName("TQTXFileManager");
    // Closing the window leaves the object alive; its owner decides when to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(kDesignedWidth, kDesignedHeight);
    BuildWindow();
    BuildMenus();
    ApplyTexts();
    ReadSettings();
    OpenFileSystem();
}

// Members are destroyed before QWidget's destructor deletes the child views. Without these
// explicit clears, m_folders would be freed while the list and tree items still point into it.
TQTXFileManager::~TQTXFileManager() {
    // The list items point into the folder records: they go first.
    if (m_list != nullptr) m_list->clear();
    if (m_tree != nullptr) m_tree->clear();
    m_folders.clear();
}

// Resolves resource `res` through the session's language texts, passing `builtIn` along with it.
QString TQTXFileManager::T(int res, const char* builtIn) const {
    return QString::fromStdString(m_context.session.texts.Text(res, builtIn));
}

QString TQTXFileManager::DateCaption() const {
    // The language's entry is the grids' column title, without the colon of a status field.
    const QString caption = T(135, "Дата:");
    // "Дата" becomes "Дата:", and "Дата:" is kept as it is, so the colon is never doubled.
    return caption.endsWith(':') ? caption : caption + ':';
}

void TQTXFileManager::BuildWindow() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    m_halves = new QSplitter(Qt::Vertical, this);
    m_halves->setObjectName("Splitter2");
    // Neither half can be dragged down to nothing.
    m_halves->setChildrenCollapsible(false);
    outer->addWidget(m_halves, 1);

    // The phone half.
    m_top = new QSplitter(Qt::Horizontal, m_halves);
    m_top->setObjectName("Splitter1");
    m_tree = new QTreeWidget(m_top);
    m_tree->setObjectName("TreeView1");
    m_tree->setHeaderHidden(true);
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    // Drags land on the viewport, not on the tree, so this window's eventFilter sees those events
    // first.
    m_tree->viewport()->installEventFilter(this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_root = new QTreeWidgetItem(m_tree);
    // The root keeps this icon, because the expand and collapse handlers below skip it.
    m_root->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));

    auto* right = new QWidget(m_top);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    auto* topLine = new QHBoxLayout;
    m_path = new QLabel("/", right);
    m_path->setObjectName("RzStatusPane1");
    m_path->setFrameShape(QFrame::StyledPanel);
    topLine->addWidget(m_path, 1);
    m_blockField = new QToolButton(right);
    m_blockField->setObjectName("RzFieldStatus5");
    // One click opens the block-size menu that BuildMenus attaches, with no separate arrow.
    m_blockField->setPopupMode(QToolButton::InstantPopup);
    m_blockField->setAutoRaise(true);
    topLine->addWidget(m_blockField);
    rightLayout->addLayout(topLine);

    m_list = new QListWidget(right);
    m_list->setObjectName("RzListView1");
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(m_list, 1);

    auto* bottomLine = new QHBoxLayout;
    // Adds a framed label to the bottom line; the stretches 2, 3 and 2 split the size, date and
    // usage fields.
    auto pane = [&](const char* name, int stretch) {
        auto* label = new QLabel(right);
        label->setObjectName(name);
        label->setFrameShape(QFrame::StyledPanel);
        bottomLine->addWidget(label, stretch);
        return label;
    };
    m_size = pane("RzFieldStatus1", 2);
    m_date = pane("RzFieldStatus2", 3);
    m_usage = pane("RzStatusPane2", 2);
    // The same text UsageText gives when the handset reports no figures.
    m_usage->setText("?/?");
    m_progress = new QProgressBar(right);
    m_progress->setObjectName("RzProgressBar1");
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(16);
    // The progress bar, transfer label and stop button start hidden.
    m_progress->hide();
    bottomLine->addWidget(m_progress, 2);
    m_transfer = new QLabel(right);
    m_transfer->setObjectName("lbTransfer");
    m_transfer->hide();
    bottomLine->addWidget(m_transfer);
    m_stopButton = new QToolButton(right);
    m_stopButton->setObjectName("RzToolButton1");
    m_stopButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_stopButton->setAutoRaise(true);
    m_stopButton->hide();
    connect(m_stopButton, &QToolButton::clicked, this, &TQTXFileManager::StopCommand);
    bottomLine->addWidget(m_stopButton);
    rightLayout->addLayout(bottomLine);
    // Index 1 is the right-hand column, so extra width goes to the file list and the tree keeps
    // its size.
    m_top->setStretchFactor(1, 1);

    // The PC half.
    auto* lower = new QWidget(m_halves);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(2);
    m_bottom = new QSplitter(Qt::Horizontal, lower);
    m_bottom->setObjectName("Splitter3");
    m_localDirs = new QFileSystemModel(this);
    // Folders and drives only, hidden ones included. The root path lets the model start loading
    // from the file-system root.
    m_localDirs->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
    m_localDirs->setRootPath(QDir::rootPath());
    m_localTree = new QTreeView(m_bottom);
    m_localTree->setObjectName("RzShellTree1");
    m_localTree->setModel(m_localDirs);
    m_localTree->setHeaderHidden(true);
    // Only the name column stays, so the tree shows folder names only.
    for (int column = 1; column < m_localDirs->columnCount(); ++column) m_localTree->hideColumn(column);
    connect(m_localTree, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { SetLocalFolder(m_localDirs->filePath(index)); });

    // The PC file list uses the marking model, so its drags can be told apart from other drags.
    m_localModel = new PcFileModel(this);
    m_localModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    // Files that fail the name filter are hidden instead of shown greyed out.
    m_localModel->setNameFilterDisables(false);
    m_localList = new QListView(m_bottom);
    m_localList->setObjectName("RzShellList1");
    m_localList->setModel(m_localModel);
    m_localList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_localList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_localList->setDragEnabled(true);
    // The PC list only gives drags and never takes drops.
    m_localList->setDragDropMode(QAbstractItemView::DragOnly);
    m_localList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_localList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only folders are entered; a double click on a file does nothing here.
        if (m_localModel->isDir(index)) SetLocalFolder(m_localModel->filePath(index));
    });
    // This must follow setModel, which gives the view a new selection model; connecting earlier
    // would bind to the old one.
    connect(m_localList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TQTXFileManager::OnLocalSelectionChanged);
    m_bottom->setStretchFactor(1, 1);
    lowerLayout->addWidget(m_bottom, 1);
    auto* localLine = new QHBoxLayout;
    m_localSize = new QLabel(lower);
    m_localSize->setObjectName("RzFieldStatus3");
    m_localSize->setFrameShape(QFrame::StyledPanel);
    localLine->addWidget(m_localSize, 1);
    m_localType = new QLabel(lower);
    m_localType->setObjectName("RzFieldStatus4");
    m_localType->setFrameShape(QFrame::StyledPanel);
    localLine->addWidget(m_localType, 2);
    lowerLayout->addLayout(localLine);
    m_halves->setStretchFactor(0, 1);
    m_halves->setStretchFactor(1, 1);

    // The preview, docked at the right edge.
    m_preview = new media::ui::TMediaPreview(m_context.session.texts, m_context.session.prompter,
                                             m_context.synthLibraries, this);
    m_preview->SetDocked(true);
    // With no opener in the context, the preview is given none.
    if (m_context.openEditor) m_preview->SetEditorOpener(m_context.openEditor);
    // Stretch 0 with top alignment keeps the preview at its own size, and the splitter takes the
    // rest.
    outer->addWidget(m_preview, 0, Qt::AlignTop);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnTreeChanged(current); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (node != m_root) node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (node != m_root) node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TQTXFileManager::OnPhoneSelectionChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { PreviewCommand(); });
}

void TQTXFileManager::BuildMenus() {
    // Creates an action owned by the window, names it, connects its trigger to `slot` and appends
    // it to `menu`.
    auto action = [this](QMenu* menu, const char* name, auto slot) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        menu->addAction(a);
        return a;
    };
    m_blockMenu = new QMenu(this);
    m_blockMenu->setObjectName("mnuBlockSize");
    auto* blockGroup = new QActionGroup(this);
    // Each size gets a checkable action in one exclusive group, stored in m_blockActions under
    // that size. The automatic entry below is stored under 0, outside the group and not made
    // checkable here.
    for (const int size : kBlockSizes) {
        QAction* a = action(m_blockMenu, "miBlockSize", [this, size] { SetBlockSize(size); });
        // Replaces the helper's generic name: a size N becomes "miBlockN".
        a->setObjectName(QString("miBlock%1").arg(size));
        a->setText(QString::number(size));
        a->setCheckable(true);
        blockGroup->addAction(a);
        m_blockActions[size] = a;
    }
    m_blockMenu->addSeparator();
    QAction* automatic = action(m_blockMenu, "miBlockAuto", [this] { SetBlockSize(0); });
    m_blockActions[0] = automatic;
    m_blockField->setMenu(m_blockMenu);

    // Builds a menu with one checkable, mutually exclusive action per mode from kLargeIcons to
    // kList. Each action is named after the menu plus its mode, e.g. "mnuPhoneView2" for kList,
    // and the group is returned through `group`.
    auto viewMenu = [&](const char* name, QActionGroup*& group, auto apply) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        group = new QActionGroup(this);
        for (int mode = kLargeIcons; mode <= kList; ++mode) {
            auto* a = new QAction(menu);
            a->setObjectName(QString("%1%2").arg(name).arg(mode));
            a->setCheckable(true);
            // `apply` and `mode` are captured by value, since both locals are gone by the time the
            // action fires.
            connect(a, &QAction::triggered, this, [apply, mode] { apply(mode); });
            group->addAction(a);
            menu->addAction(a);
        }
        return menu;
    };
    m_phoneViewMenu = viewMenu("mnuPhoneView", m_phoneViews, [this](int mode) { SetPhoneViewMode(mode); });
    m_localViewMenu = viewMenu("mnuLocalView", m_localViews, [this](int mode) { SetLocalViewMode(mode); });

    m_phoneMenu = new QMenu(this);
    m_phoneMenu->setObjectName("PopupMenu1");
    m_download = action(m_phoneMenu, "miDownload", &TQTXFileManager::DownloadCommand);
    m_previewPhone = action(m_phoneMenu, "miPreviewPhone", &TQTXFileManager::PreviewCommand);
    m_delete = action(m_phoneMenu, "miDelete", &TQTXFileManager::DeleteCommand);
    m_delete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    m_phoneMenu->addSeparator();
    m_selectAll = action(m_phoneMenu, "miSelectAll", &TQTXFileManager::SelectAllCommand);
    m_selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    m_refresh = action(m_phoneMenu, "miRefresh", &TQTXFileManager::RefreshCommand);
    m_refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_phoneMenu->addSeparator();
    m_phoneMenu->addMenu(m_blockMenu);
    m_phoneMenu->addSeparator();
    // The phone menu reuses the view menu's actions rather than copies, so checks made in either
    // place stay in step.
    m_phoneMenu->addActions(m_phoneViewMenu->actions());
    // The shortcuts work anywhere in the phone half.
    for (QAction* a : {m_delete, m_selectAll, m_refresh}) {
        // The shortcuts fire while the focus is in the list or any of its children; refresh is
        // added to the tree as well.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(a);
    }
    m_tree->addAction(m_refresh);

    auto popup = [this](QWidget* view, const QPoint& pos) {
        // Called before every popup, so the menu is prepared at the moment it opens.
        UpdateMenus();
        // For scroll areas the request position is in viewport coordinates, so the popup point is
        // mapped from the viewport, not from the view.
        m_phoneMenu->popup(view->mapToGlobal(pos));
    };
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup(m_list->viewport(), pos); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup(m_tree->viewport(), pos); });
    // A right click on an empty place of the PC list offers its views.
    connect(m_localList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click on an item shows nothing.
        if (!m_localList->indexAt(pos).isValid())
            m_localViewMenu->popup(m_localList->viewport()->mapToGlobal(pos));
    });
}

}  // namespace hd::phonefs::ui
