#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <map>
#include <memory>

#include "phonefs/TFileSystemBase.h"
#include "phonefs/ui/FileManagerContext.h"

class QAction;
class QActionGroup;
class QFileSystemModel;
class QLabel;
class QListView;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace hd::media::ui {
class TMediaPreview;
}

namespace hd::phonefs::ui {

// The file manager: the connected phone's folders and files above, the PC's folders and files
// below, the media preview docked at the right. PC files dragged onto a phone folder or file are
// uploaded; selected phone files are downloaded into a PC folder or deleted. Everything runs on
// the interface thread; the file-system object's progress keeps the window responsive.
class TQTXFileManager : public QWidget {
    Q_OBJECT
  public:
    // View modes of both file lists, as the settings keep them.
    enum ViewMode { kLargeIcons = 0, kSmallIcons = 1, kList = 2 };
    // Drags from the PC list carry this format beside the file addresses.
    static constexpr const char* kPcFilesMime = "application/x-handsetdesk-pc-files";

    explicit TQTXFileManager(FileManagerContext& context, QWidget* parent = nullptr);
    ~TQTXFileManager() override;

    // The commands of the menus, for the menus and for tests.
    void DownloadCommand();
    void PreviewCommand();  // the selected phone file shown in the preview, read into memory only
    void DeleteCommand();
    void RefreshCommand();
    void SelectAllCommand();
    void StopCommand();
    void SetBlockSize(int size);  // 0: ask the phone
    void SetPhoneViewMode(int mode);
    void SetLocalViewMode(int mode);
    // Shows the PC folder in the lower half.
    void SetLocalFolder(const QString& path);

    TFileSystemBase& FileSystem() const { return *m_fs; }
    QTreeWidget* PhoneTree() const { return m_tree; }
    QListWidget* PhoneList() const { return m_list; }
    QListView* LocalList() const { return m_localList; }
    QFileSystemModel* LocalModel() const { return m_localModel; }
    media::ui::TMediaPreview* Preview() const { return m_preview; }
    // The phone path of a tree node: its names from the root down, each after "/".
    QString NodePath(const QTreeWidgetItem* node) const;
    PhoneFolder* NodeFolder(const QTreeWidgetItem* node) const;
    bool OperationRunning() const { return m_dropping || m_reading || m_transferring; }

  signals:
    // An upload started by a drop has ended (the drop is served later than it arrives).
    void DropFinished();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct DropTarget {
        QTreeWidgetItem* node = nullptr;
        QListWidgetItem* file = nullptr;
        bool valid = false;
    };

    void BuildWindow();
    void BuildMenus();
    void ApplyTexts();
    void ReadSettings();
    void WriteSettings();
    void OpenFileSystem();
    QString T(int res, const char* builtIn) const;
    QString DateCaption() const;

    void OnTreeChanged(QTreeWidgetItem* node);
    void AddFolderNodes(QTreeWidgetItem* parent, FolderList folders);
    void FillFileList(QTreeWidgetItem* node);
    base::ResultCode ReadFolder(QTreeWidgetItem* node);
    bool EnterFolder(QTreeWidgetItem* node);
    void OnPhoneSelectionChanged();
    void OnLocalSelectionChanged();
    void UpdateMenus();
    void ShowBlockSize();

    QStringList SelectedLocalFiles() const;
    DropTarget TargetAt(QObject* viewport, const QPoint& pos) const;
    bool CanDrop(const DropTarget& target, const QStringList& files) const;
    void Upload(DropTarget target, QStringList files);

    void BeginOperation(bool stoppable);
    void EndOperation();
    void BeginTransfer(long long bytes);
    void OnProgress(int stage, int value);
    void Report(base::ResultCode result, const std::string& name);
    void SayNoCameraCommand();
    bool Ask(const QString& text, base::Answer defaultAnswer = base::Answer::No);

    FileManagerContext& m_context;
    std::unique_ptr<TFileSystemBase> m_fs;
    std::map<const QTreeWidgetItem*, std::unique_ptr<PhoneFolder>> m_folders;

    bool m_stop = false;
    bool m_dropping = false;
    bool m_reading = false;
    bool m_transferring = false;
    bool m_shownOnce = false;
    bool m_treeChangePending = false;  // a folder was chosen while a command ran

    long long m_transferBytes = 0;
    int m_transferSteps = 0;
    int m_transferDone = 0;
    QElapsedTimer m_transferClock;

    QSplitter* m_halves = nullptr;
    QSplitter* m_top = nullptr;
    QSplitter* m_bottom = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    QLabel* m_path = nullptr;
    QToolButton* m_blockField = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_usage = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_transfer = nullptr;
    QToolButton* m_stopButton = nullptr;
    QTreeView* m_localTree = nullptr;
    QListView* m_localList = nullptr;
    QFileSystemModel* m_localDirs = nullptr;
    QFileSystemModel* m_localModel = nullptr;
    QLabel* m_localSize = nullptr;
    QLabel* m_localType = nullptr;
    media::ui::TMediaPreview* m_preview = nullptr;  // a child: it lives as long as the window

    QMenu* m_phoneMenu = nullptr;
    QMenu* m_blockMenu = nullptr;
    QMenu* m_phoneViewMenu = nullptr;
    QMenu* m_localViewMenu = nullptr;
    QAction* m_download = nullptr;
    QAction* m_previewPhone = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_refresh = nullptr;
    std::map<int, QAction*> m_blockActions;
    QActionGroup* m_phoneViews = nullptr;
    QActionGroup* m_localViews = nullptr;
    int m_phoneViewMode = kLargeIcons;
    int m_localViewMode = kLargeIcons;
};

}  // namespace hd::phonefs::ui
