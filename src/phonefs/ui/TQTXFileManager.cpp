#include "phonefs/ui/TQTXFileManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QSplitter>
#include <QTemporaryDir>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ResultText.h"
#include "media/qt/PictureFit.h"
#include "media/qt/QtImageDecoder.h"
#include "media/ui/TMediaPreview.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/PictureUpload.h"
#include "phonefs/ui/FileManagerRules.h"

namespace hd::phonefs::ui {
namespace {

namespace rc = base::rc;

constexpr const char* kSection = "FileManager";
constexpr int kFileRole = Qt::UserRole + 1;
constexpr int kVolumeMax = 127;
constexpr int kBlinkMs = 500;
constexpr int kBlinkForMs = 10000;
constexpr int kDesignedWidth = 760;
constexpr int kDesignedHeight = 600;
constexpr int kBlockSizes[] = {128, 256, 512, 1024};

const media::QtImageDecoder& Decoder() {
    static const media::QtImageDecoder decoder;
    return decoder;
}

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

// Drags from the PC list say where they come from, so the phone side takes only those.
class PcFileModel final : public QFileSystemModel {
  public:
    using QFileSystemModel::QFileSystemModel;
    QStringList mimeTypes() const override {
        return QFileSystemModel::mimeTypes() << QString::fromLatin1(TQTXFileManager::kPcFilesMime);
    }
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QMimeData* data = QFileSystemModel::mimeData(indexes);
        if (data != nullptr)
            data->setData(QString::fromLatin1(TQTXFileManager::kPcFilesMime), QByteArray("1"));
        return data;
    }
};

PhoneFile* FileOf(const QListWidgetItem* item) {
    return item != nullptr ? reinterpret_cast<PhoneFile*>(item->data(kFileRole).value<quintptr>()) : nullptr;
}

void ApplyListMode(QListView* view, int mode) {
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

TQTXFileManager::TQTXFileManager(FileManagerContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context) {
    setObjectName("TQTXFileManager");
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(kDesignedWidth, kDesignedHeight);
    BuildWindow();
    BuildMenus();
    ApplyTexts();
    ReadSettings();
    OpenFileSystem();
}

TQTXFileManager::~TQTXFileManager() {
    // The list items point into the folder records: they go first.
    if (m_list != nullptr) m_list->clear();
    if (m_tree != nullptr) m_tree->clear();
    m_folders.clear();
}

QString TQTXFileManager::T(int res, const char* builtIn) const {
    return QString::fromStdString(m_context.session.texts.Text(res, builtIn));
}

QString TQTXFileManager::DateCaption() const {
    // The language's entry is the grids' column title, without the colon of a status field.
    const QString caption = T(135, "Дата:");
    return caption.endsWith(':') ? caption : caption + ':';
}

void TQTXFileManager::BuildWindow() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    m_halves = new QSplitter(Qt::Vertical, this);
    m_halves->setObjectName("Splitter2");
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
    m_tree->viewport()->installEventFilter(this);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_root = new QTreeWidgetItem(m_tree);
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
    m_usage->setText("?/?");
    m_progress = new QProgressBar(right);
    m_progress->setObjectName("RzProgressBar1");
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(16);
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
    m_top->setStretchFactor(1, 1);

    // The PC half.
    auto* lower = new QWidget(m_halves);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(2);
    m_bottom = new QSplitter(Qt::Horizontal, lower);
    m_bottom->setObjectName("Splitter3");
    m_localDirs = new QFileSystemModel(this);
    m_localDirs->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
    m_localDirs->setRootPath(QDir::rootPath());
    m_localTree = new QTreeView(m_bottom);
    m_localTree->setObjectName("RzShellTree1");
    m_localTree->setModel(m_localDirs);
    m_localTree->setHeaderHidden(true);
    for (int column = 1; column < m_localDirs->columnCount(); ++column) m_localTree->hideColumn(column);
    connect(m_localTree, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { SetLocalFolder(m_localDirs->filePath(index)); });

    m_localModel = new PcFileModel(this);
    m_localModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    m_localModel->setNameFilterDisables(false);
    m_localList = new QListView(m_bottom);
    m_localList->setObjectName("RzShellList1");
    m_localList->setModel(m_localModel);
    m_localList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_localList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_localList->setDragEnabled(true);
    m_localList->setDragDropMode(QAbstractItemView::DragOnly);
    m_localList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_localList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_localModel->isDir(index)) SetLocalFolder(m_localModel->filePath(index));
    });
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
    if (m_context.openEditor) m_preview->SetEditorOpener(m_context.openEditor);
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
    for (const int size : kBlockSizes) {
        QAction* a = action(m_blockMenu, "miBlockSize", [this, size] { SetBlockSize(size); });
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

    auto viewMenu = [&](const char* name, QActionGroup*& group, auto apply) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        group = new QActionGroup(this);
        for (int mode = kLargeIcons; mode <= kList; ++mode) {
            auto* a = new QAction(menu);
            a->setObjectName(QString("%1%2").arg(name).arg(mode));
            a->setCheckable(true);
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
    m_phoneMenu->addActions(m_phoneViewMenu->actions());
    // The shortcuts work anywhere in the phone half.
    for (QAction* a : {m_delete, m_selectAll, m_refresh}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_list->addAction(a);
    }
    m_tree->addAction(m_refresh);

    auto popup = [this](QWidget* view, const QPoint& pos) {
        UpdateMenus();
        m_phoneMenu->popup(view->mapToGlobal(pos));
    };
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup(m_list->viewport(), pos); });
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup(m_tree->viewport(), pos); });
    // A right click on an empty place of the PC list offers its views.
    connect(m_localList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_localList->indexAt(pos).isValid())
            m_localViewMenu->popup(m_localList->viewport()->mapToGlobal(pos));
    });
}

void TQTXFileManager::ApplyTexts() {
    setWindowTitle(T(277, "Менеджер файлов"));
    m_root->setText(0, T(278, "Телефон"));
    m_blockMenu->setTitle(T(286, "Размер блока"));
    m_blockActions[0]->setText(T(287, "Определить автоматически"));
    m_download->setText(T(443, "Закачать на компьютер"));
    // A command of this program's own: no language entry names it.
    m_previewPhone->setText(m_context.session.texts.LanguageLoaded() ? QStringLiteral("Preview")
                                                                      : QStringLiteral("Просмотр"));
    m_delete->setText(T(22, "Удалить"));
    m_selectAll->setText(T(284, "Выделить все"));
    m_refresh->setText(T(285, "Обновить папку"));
    m_stopButton->setToolTip(T(404, "Прервать операцию"));
    for (QMenu* menu : {m_phoneViewMenu, m_localViewMenu}) {
        const auto actions = menu->actions();
        actions[0]->setText(T(397, "Крупные значки"));
        actions[1]->setText(T(398, "Мелкие значки"));
        actions[2]->setText(T(399, "Список"));
    }
    m_size->setText(T(282, "Размер:"));
    m_date->setText(DateCaption());
    m_localSize->setText(T(282, "Размер:"));
    m_localType->setText(T(283, "Тип:"));
}

void TQTXFileManager::ReadSettings() {
    const base::IniFile& ini = m_context.settings;
    m_preview->SetVolume(static_cast<int>(ini.ReadInteger(kSection, "MP_Volume", kVolumeMax / 2)));
    SetPhoneViewMode(static_cast<int>(ini.ReadInteger(kSection, "FSPhoneViewMode", kLargeIcons)));
    SetLocalViewMode(static_cast<int>(ini.ReadInteger(kSection, "FSLocalViewMode", kLargeIcons)));
    const int width = static_cast<int>(ini.ReadInteger(kSection, "Width", kDesignedWidth));
    const int height = static_cast<int>(ini.ReadInteger(kSection, "Height", kDesignedHeight));
    if (ini.HasKey(kSection, "Left") && ini.HasKey(kSection, "Top")) {
        move(static_cast<int>(ini.ReadInteger(kSection, "Left", 0)),
             static_cast<int>(ini.ReadInteger(kSection, "Top", 0)));
    }
    if (width >= 200 && height >= 150) resize(width, height);
    switch (ini.ReadInteger(kSection, "Mode", 0)) {
        case 1:
            setWindowState(Qt::WindowMinimized);
            break;
        case 2:
            setWindowState(Qt::WindowMaximized);
            break;
        default:
            break;
    }
    const int topHeight = static_cast<int>(ini.ReadInteger(kSection, "TopHeight", 0));
    if (topHeight > 0) m_halves->setSizes({topHeight, std::max(1, height - topHeight)});
    const int topLeft = static_cast<int>(ini.ReadInteger(kSection, "TopLeftWidth", 0));
    if (topLeft > 0) m_top->setSizes({topLeft, std::max(1, width - topLeft)});
    const int bottomLeft = static_cast<int>(ini.ReadInteger(kSection, "BottomLeftWidth", 0));
    if (bottomLeft > 0) m_bottom->setSizes({bottomLeft, std::max(1, width - bottomLeft)});
    const QString lastDir = QString::fromStdString(ini.ReadString(kSection, "LastWorkDir", ""));
    SetLocalFolder(!lastDir.isEmpty() && QFileInfo(lastDir).isDir() ? lastDir : QDir::homePath());
}

void TQTXFileManager::WriteSettings() {
    base::IniFile& ini = m_context.settings;
    ini.WriteString(kSection, "LastWorkDir", m_localModel->rootPath().toStdString());
    if (m_preview) {
        if (auto* volume = m_preview->findChild<QSlider*>("tbVolume"))
            ini.WriteInteger(kSection, "MP_Volume", volume->value());
    }
    ini.WriteInteger(kSection, "FSPhoneViewMode", m_phoneViewMode);
    ini.WriteInteger(kSection, "FSLocalViewMode", m_localViewMode);
    const int mode = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (mode == 0) {
        ini.WriteInteger(kSection, "Width", width());
        ini.WriteInteger(kSection, "Height", height());
        ini.WriteInteger(kSection, "Left", x());
        ini.WriteInteger(kSection, "Top", y());
    }
    ini.WriteInteger(kSection, "Mode", mode);
    ini.WriteInteger(kSection, "TopHeight", m_halves->sizes().value(0));
    ini.WriteInteger(kSection, "TopLeftWidth", m_top->sizes().value(0));
    ini.WriteInteger(kSection, "BottomLeftWidth", m_bottom->sizes().value(0));
    if (m_context.mediaBlockSize != nullptr) *m_context.mediaBlockSize = m_fs->BlockSizeIndex();
    ini.Save();
}

void TQTXFileManager::OpenFileSystem() {
    m_fs = CreateFileSystem(m_context.session, &Decoder());
    m_delete->setEnabled((m_fs->GetCapabilities() & kCapabilityDelete) != 0);
    m_fs->SetProgress([this](int stage, int value) { OnProgress(stage, value); });
    m_fs->SetBlockSizeIndex(m_context.mediaBlockSize != nullptr ? *m_context.mediaBlockSize : 3);
    QStringList patterns = QString::fromStdString(m_fs->GetFileFilter()).split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    // PNG pictures are fitted on drop (NeedsFitting), so they are shown even where the handset
    // takes none as they are.
    if (!patterns.contains("*.png", Qt::CaseInsensitive)) patterns << "*.png";
    m_localModel->setNameFilters(patterns);
    SetBlockSize(m_fs->BlockSize());
}

void TQTXFileManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The first show reads the phone's folders; a failure leaves the root alone.
    const base::ResultCode init = m_fs->InitFileSystem();
    if (init == rc::kOk) {
        FolderList folders;
        const base::ResultCode listed = m_fs->GetFolderList("/", &folders);
        if (listed == rc::kOk)
            AddFolderNodes(m_root, std::move(folders));
        else
            Report(listed, "/");
    } else {
        Report(init, {});
    }
    m_root->setExpanded(true);
    // The block size field blinks for a while so the user notices it.
    auto* blink = new QTimer(this);
    blink->setObjectName("tmBlink");
    connect(blink, &QTimer::timeout, this, [this] {
        QFont font = m_blockField->font();
        font.setBold(!font.bold());
        m_blockField->setFont(font);
    });
    blink->start(kBlinkMs);
    QTimer::singleShot(kBlinkForMs, blink, [this, blink] {
        blink->stop();
        QFont font = m_blockField->font();
        font.setBold(false);
        m_blockField->setFont(font);
    });
}

void TQTXFileManager::closeEvent(QCloseEvent* event) {
    if (OperationRunning()) {
        // The running loop ends after its current file; closing waits for that.
        m_stop = true;
        event->ignore();
        return;
    }
    WriteSettings();
    if (m_preview) m_preview->StopCommand();
    disconnect(m_tree, nullptr, this, nullptr);
    disconnect(m_list, nullptr, this, nullptr);
    m_list->clear();
    m_tree->clear();
    m_root = nullptr;
    m_folders.clear();
    QWidget::closeEvent(event);
}

QString TQTXFileManager::NodePath(const QTreeWidgetItem* node) const {
    QString path;
    for (; node != nullptr && node != m_root; node = node->parent()) path.prepend("/" + node->text(0));
    return path.isEmpty() ? QStringLiteral("/") : path;
}

PhoneFolder* TQTXFileManager::NodeFolder(const QTreeWidgetItem* node) const {
    const auto found = m_folders.find(node);
    return found != m_folders.end() ? found->second.get() : nullptr;
}

void TQTXFileManager::AddFolderNodes(QTreeWidgetItem* parent, FolderList folders) {
    for (auto& folder : folders) {
        auto* node = new QTreeWidgetItem(parent);
        node->setText(0, QString::fromStdString(folder->name));
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        m_folders[node] = std::move(folder);
    }
}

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
    if (m_reading) return;
    if (folder->files.empty()) {
        ReadFolder(node);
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

void TQTXFileManager::FillFileList(QTreeWidgetItem* node) {
    m_list->clear();
    PhoneFolder* folder = NodeFolder(node);
    if (folder == nullptr) return;
    // One icon for the whole folder, by the first picture or melody kind it takes.
    QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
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
    if (!m_fs) return;
    // Commands refuse to start while another runs; these are the rules of the folder and selection.
    const PhoneFolder* folder = NodeFolder(m_tree->currentItem());
    m_download->setEnabled(folder != nullptr && !folder->files.empty() && (folder->operations & 1) != 0);
    m_previewPhone->setEnabled(folder != nullptr && m_list->selectedItems().size() == 1);
    m_delete->setEnabled(!m_list->selectedItems().isEmpty() &&
                         (m_fs->GetCapabilities() & kCapabilityDelete) != 0);
    m_refresh->setEnabled(folder != nullptr);
}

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
    if (QAction* entry = m_blockActions[size]) entry->setChecked(true);
    m_blockField->setText(T(281, "Блок:") + " " + QString::number(size));
}

void TQTXFileManager::SetPhoneViewMode(int mode) {
    m_phoneViewMode = std::clamp(mode, 0, 2);
    ApplyListMode(m_list, m_phoneViewMode);
    // A list view with fixed items stops taking drops; this one takes files from the PC list.
    m_list->viewport()->setAcceptDrops(true);
    m_phoneViews->actions().at(m_phoneViewMode)->setChecked(true);
}

void TQTXFileManager::SetLocalViewMode(int mode) {
    m_localViewMode = std::clamp(mode, 0, 2);
    ApplyListMode(m_localList, m_localViewMode);
    m_localList->setDragEnabled(true);
    m_localList->setDragDropMode(QAbstractItemView::DragOnly);
    m_localViews->actions().at(m_localViewMode)->setChecked(true);
}

void TQTXFileManager::SetLocalFolder(const QString& path) {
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

void TQTXFileManager::DownloadCommand() {
    if (OperationRunning()) return;
    QTreeWidgetItem* node = m_tree->currentItem();
    PhoneFolder* folder = NodeFolder(node);
    const auto items = m_list->selectedItems();
    if (folder == nullptr || items.isEmpty() || !m_context.chooseFolder) return;
    if (folder->camera) {
        SayNoCameraCommand();
        return;
    }
    const QString dir =
        m_context.chooseFolder(T(448, "Укажите каталог для скачиваемых файлов"), m_localModel->rootPath());
    if (dir.isEmpty()) return;
    if (!EnterFolder(node)) return;
    m_transferring = true;
    BeginOperation(true);
    for (QListWidgetItem* item : items) {
        if (m_stop) break;
        const PhoneFile* file = FileOf(item);
        if (file == nullptr) continue;
        // A handset's name only ever names a file inside the chosen folder.
        QString target = LocalTarget(dir, item->text());
        bool skip = false;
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
        BeginTransfer(file->size);
        media::MediaKind kind = media::kKindNone;
        const base::ResultCode result = m_fs->DownloadFile(kind, file->name, target.toStdString());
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
    EndOperation();
    m_transferring = false;
    if (result != rc::kOk) {
        Report(result, name);
        return;
    }
    if (m_preview->Collapsed()) m_preview->Expand();
    m_preview->ShowPictureBytes(QString::fromStdString(name), data);
}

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
            const base::ResultCode result = m_fs->DeleteFile(file->name, file);
            if (result != rc::kOk) {
                Report(result, file->name);
            } else {
                // The phone has let the file go: its record and item follow.
                delete item;
                auto& files = folder->files;
                files.erase(std::remove_if(files.begin(), files.end(),
                                           [&](const auto& f) { return f.get() == file; }),
                            files.end());
            }
        }
        m_progress->setValue(++done);
        QCoreApplication::processEvents();
    }
    EndOperation();
    m_transferring = false;
    m_size->setText(T(282, "Размер:") + " ???");
    m_date->setText(DateCaption() + " ???");
}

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
    if (Ask(T(403, "Прервать выполнение операции?"))) m_stop = true;
}

void TQTXFileManager::BeginOperation(bool stoppable) {
    m_stop = false;
    // Transfers and deletes keep the phone side as it is until they end.
    if (stoppable) {
        m_tree->setEnabled(false);
        m_list->setEnabled(false);
    }
    m_transferBytes = 0;
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->show();
    m_stopButton->setVisible(stoppable);
    m_transfer->clear();
}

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
        QTimer::singleShot(0, this, [this] {
            if (!m_treeChangePending || OperationRunning()) return;
            m_treeChangePending = false;
            if (m_tree != nullptr && m_root != nullptr) OnTreeChanged(m_tree->currentItem());
        });
    }
}

void TQTXFileManager::BeginTransfer(long long bytes) {
    m_transferBytes = std::max(0LL, bytes);
    m_transferSteps = 0;
    m_transferDone = 0;
    m_transferClock.start();
    m_transfer->setText(QString());
    m_transfer->show();
}

void TQTXFileManager::OnProgress(int stage, int value) {
    if (stage == phone::kProgressTotal) {
        m_transferSteps = std::max(value, 1);
        m_transferDone = 0;
        m_progress->setRange(0, m_transferSteps);
        m_progress->setValue(0);
    } else {
        m_transferDone = std::min(m_transferDone + 1, m_transferSteps);
        m_progress->setValue(m_transferDone);
        if (m_transferBytes > 0 && m_transferSteps > 0) {
            const long long done =
                std::min(m_transferBytes, m_transferBytes * m_transferDone / m_transferSteps);
            const double seconds = std::max<qint64>(m_transferClock.elapsed(), 1) / 1000.0;
            const QString format = m_context.transferFormat.isEmpty()
                                       ? QStringLiteral("%1 из %2 байт, %3 КБ/с")
                                       : m_context.transferFormat;
            const QLocale locale;
            m_transfer->setText(format.arg(locale.toString(done), locale.toString(m_transferBytes),
                                           locale.toString(done / 1024.0 / seconds, 'f', 1)));
        }
    }
    QCoreApplication::processEvents();
}

// Camera photos are listed by the handset but no command of it reads them: said plainly rather
// than as a failure per file.
void TQTXFileManager::SayNoCameraCommand() {
    base::Message message;
    message.caption = base::CaptionError(m_context.session.texts);
    message.text = m_context.session.texts.LanguageLoaded()
                       ? "The phone lists its camera photos but has no command that copies them to the computer."
                       : "Телефон показывает список снимков камеры, но не имеет команды, чтобы скопировать их на компьютер.";
    message.icon = base::MessageIcon::Information;
    m_context.session.prompter.Show(message);
}

void TQTXFileManager::Report(base::ResultCode result, const std::string& name) {
    base::ShowResult(result, base::Buttons::Ok, {name, 0, 0}, m_context.session.prompter,
                     m_context.session.texts);
}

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
