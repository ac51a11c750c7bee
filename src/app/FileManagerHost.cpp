/*
 * Opens and tracks the phone file manager window for the main window. The constructor builds a
 * FileManagerContext on the phone session, the settings file and m_synthLibraries, pointing it at
 * the live mediaBlockSize. It fills in a folder dialog and a text prompt when the caller passes
 * none. OpenFileManager brings a visible window for the same model to the front; otherwise it
 * makes a new one that deletes itself on close. The main window's close event closes the manager.
 * ScreenshotWidget opens the manager with a prepared selection.
 */
#include "app/FileManagerHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QListView>
#include <QListWidget>
#include <QTreeWidget>

#include "app/ProgramTexts.h"
#include "app/THandsetDeskForm.h"
#include "phonefs/ui/TQTXFileManager.h"

namespace hd::app {

FileManagerHost::FileManagerHost(THandsetDeskForm& window, FolderChooser chooseFolder, TextAsker askText)
    : m_window(window), m_synthLibraries(QCoreApplication::applicationDirPath().toStdString()) {
    setObjectName("FileManagerHost");
    m_context = std::make_unique<phonefs::ui::FileManagerContext>(m_window.PhoneSession(),
                                                                  m_window.SettingsFile(), m_synthLibraries);
    // A pointer, not a copy: the file manager reads and changes the main window's own setting.
    m_context->mediaBlockSize = &m_window.Settings().mediaBlockSize;
    m_context->chooseFolder =
        chooseFolder ? std::move(chooseFolder) : [this](const QString& title, const QString& start) {
            // Parented to the file manager when it exists, else to the main window.
            QWidget* parent = m_manager ? static_cast<QWidget*>(m_manager) : &m_window;
            return QFileDialog::getExistingDirectory(parent, title, start);
        };
    m_context->askText =
        askText ? std::move(askText) : [this](const QString& title, const QString& prompt, QString& text) {
            QWidget* parent = m_manager ? static_cast<QWidget*>(m_manager) : &m_window;
            bool ok = false;
            const QString entered =
                QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text, &ok);
            // `text` changes only on OK; on cancel it keeps its value and the lambda returns
            // false.
            if (ok) text = entered;
            return ok;
        };
    m_window.SetCommand("miFileManager", [this] { OpenFileManager(); });
    // The file manager writes its settings and the block size before the main window writes its own.
    m_window.installEventFilter(this);
}

FileManagerHost::~FileManagerHost() {
    m_window.removeEventFilter(this);
    m_window.SetCommand("miFileManager", {});
    delete m_manager.data();
}

void FileManagerHost::OpenFileManager() {
    // A window made for another model (a reconnect to a different phone) gives way to a new one.
    if (m_manager && m_managerModel != m_window.PhoneSession().handsetModel) m_manager->close();
    // A window that exists but is hidden is not reused.
    if (m_manager && m_manager->isVisible()) {
        m_manager->show();
        m_manager->raise();
        m_manager->activateWindow();
        return;
    }
    if (!m_window.Connected()) {
        base::Message message;
        message.caption = base::CaptionError(m_window.Texts());
        message.text = base::TextNotConnected(m_window.Texts());
        message.icon = base::MessageIcon::Error;
        m_window.Prompter().Show(message);
        return;
    }
    // Taken from the current texts at each opening.
    m_context->transferFormat = ProgramText(m_window.Texts(), ProgramTextId::TransferProgress);
    // One window per connection's use: it goes when closed and is made anew for the next phone.
    delete m_manager.data();
    m_managerModel = m_window.PhoneSession().handsetModel;
    m_manager = new phonefs::ui::TQTXFileManager(*m_context, &m_window);
    m_manager->setAttribute(Qt::WA_DeleteOnClose);
    m_window.RegisterDialog(m_manager);
    m_manager->show();
}

phonefs::ui::TQTXFileManager* FileManagerHost::FileManager() const {
    return m_manager;
}

bool FileManagerHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Close && m_manager) m_manager->close();
    return QObject::eventFilter(watched, event);
}

QWidget* FileManagerHost::ScreenshotWidget(const QString& what) {
    if (what != QLatin1String("file-manager")) return nullptr;
    OpenFileManager();
    if (!m_manager) return nullptr;
    QTreeWidget* tree = m_manager->PhoneTree();
    // Looks for an item named exactly "Sounds" anywhere in the tree; without one, the selection
    // stays as it is.
    const QList<QTreeWidgetItem*> sounds = tree->findItems("Sounds", Qt::MatchExactly | Qt::MatchRecursive);
    if (!sounds.isEmpty()) {
        tree->setCurrentItem(sounds.first());
        if (QListWidgetItem* first = m_manager->PhoneList()->item(0)) first->setSelected(true);
    }
    // HANDSETDESK_SCREENSHOT_PICTURE is a PC file shown selected, and so in the preview.
    const QString picture = qEnvironmentVariable("HANDSETDESK_SCREENSHOT_PICTURE");
    // Without the variable, the PC side shows the executable's folder.
    m_manager->SetLocalFolder(picture.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : QFileInfo(picture).absolutePath());
    if (!picture.isEmpty()) {
        const QModelIndex index = m_manager->LocalModel()->index(picture);
        m_manager->LocalList()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    return m_manager;
}

}  // namespace hd::app
