// The file manager's texts and settings, and what happens when it opens, shows and closes.
#include "phonefs/ui/TQTXFileManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QFileSystemModel>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "media/qt/QtImageDecoder.h"
#include "media/ui/TMediaPreview.h"
#include "phonefs/FileSystemFactory.h"
#include "phonefs/ui/TQTXFileManager_Parts.h"

namespace hd::phonefs::ui {
namespace {

namespace rc = base::rc;
using filemanager::kDesignedHeight;
using filemanager::kDesignedWidth;

// The group in the ini file that holds every key this window stores.
constexpr const char* kSection = "FileManager";
constexpr int kVolumeMax = 127;
// Toggling bold every 500 ms for 10 s gives about 20 toggles.
constexpr int kBlinkMs = 500;
constexpr int kBlinkForMs = 10000;

const media::QtImageDecoder& Decoder() {
    // Built on first call and kept to program exit; its address is handed to the file system.
    static const media::QtImageDecoder decoder;
    return decoder;
}

}  // namespace

// Each caption is T's text for its id, or the Russian fallback. Both view menus must keep three
// actions in mode order: large, small, list. The size and date captions are reset without values.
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
    // The default volume is 127 / 2 = 63.
    m_preview->SetVolume(static_cast<int>(ini.ReadInteger(kSection, "MP_Volume", kVolumeMax / 2)));
    SetPhoneViewMode(static_cast<int>(ini.ReadInteger(kSection, "FSPhoneViewMode", kLargeIcons)));
    SetLocalViewMode(static_cast<int>(ini.ReadInteger(kSection, "FSLocalViewMode", kLargeIcons)));
    const int width = static_cast<int>(ini.ReadInteger(kSection, "Width", kDesignedWidth));
    const int height = static_cast<int>(ini.ReadInteger(kSection, "Height", kDesignedHeight));
    // The window is moved only when both Left and Top were stored.
    if (ini.HasKey(kSection, "Left") && ini.HasKey(kSection, "Top")) {
        move(static_cast<int>(ini.ReadInteger(kSection, "Left", 0)),
             static_cast<int>(ini.ReadInteger(kSection, "Top", 0)));
    }
    // Sizes below 200×150 are ignored and the designed size stays.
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
    // The second pane gets what the stored width or height leaves, at least 1: height 600 and
    // TopHeight 250 give {250, 350}.
    if (topHeight > 0) m_halves->setSizes({topHeight, std::max(1, height - topHeight)});
    const int topLeft = static_cast<int>(ini.ReadInteger(kSection, "TopLeftWidth", 0));
    if (topLeft > 0) m_top->setSizes({topLeft, std::max(1, width - topLeft)});
    const int bottomLeft = static_cast<int>(ini.ReadInteger(kSection, "BottomLeftWidth", 0));
    if (bottomLeft > 0) m_bottom->setSizes({bottomLeft, std::max(1, width - bottomLeft)});
    const QString lastDir = QString::fromStdString(ini.ReadString(kSection, "LastWorkDir", ""));
    // A stored folder that no longer exists falls back to the home folder.
    SetLocalFolder(!lastDir.isEmpty() && QFileInfo(lastDir).isDir() ? lastDir : QDir::homePath());
}

void TQTXFileManager::WriteSettings() {
    base::IniFile& ini = m_context.settings;
    ini.WriteString(kSection, "LastWorkDir", m_localModel->rootPath().toStdString());
    if (m_preview) {
        // The volume is read from a child slider found by name; without one, the old value stays
        // in the file.
        if (auto* volume = m_preview->findChild<QSlider*>("tbVolume"))
            ini.WriteInteger(kSection, "MP_Volume", volume->value());
    }
    ini.WriteInteger(kSection, "FSPhoneViewMode", m_phoneViewMode);
    ini.WriteInteger(kSection, "FSLocalViewMode", m_localViewMode);
    const int mode = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // Geometry is written only in the normal state, so a maximized or minimized window keeps its
    // last normal size.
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
    // The block size index goes back to the caller through the context's pointer.
    if (m_context.mediaBlockSize != nullptr) *m_context.mediaBlockSize = m_fs->BlockSizeIndex();
    ini.Save();
}

void TQTXFileManager::OpenFileSystem() {
    // Must run before any command, since every command and handler uses m_fs.
    m_fs = CreateFileSystem(m_context.session, &Decoder());
    m_delete->setEnabled((m_fs->GetCapabilities() & kCapabilityDelete) != 0);
    m_fs->SetProgress([this](int stage, int value) { OnProgress(stage, value); });
    // Without a stored index, index 3 is used.
    m_fs->SetBlockSizeIndex(m_context.mediaBlockSize != nullptr ? *m_context.mediaBlockSize : 3);
    // For example, "*.jpg; *.bmp" becomes {"*.jpg", "*.bmp"}, and "*.png" is added next.
    QStringList patterns = QString::fromStdString(m_fs->GetFileFilter()).split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    // PNG pictures are fitted on drop (NeedsFitting), so they are shown even where the handset
    // takes none as they are.
    if (!patterns.contains("*.png", Qt::CaseInsensitive)) patterns << "*.png";
    m_localModel->setNameFilters(patterns);
    // Goes through SetBlockSize, so a size outside kBlockSizes becomes index 3 and the display is
    // updated.
    SetBlockSize(m_fs->BlockSize());
}

void TQTXFileManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The file system is initialised and the root filled only on the first show.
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
    // The one-shot timer has blink as context, so it is dropped if blink goes first; blink is
    // stopped, not deleted, and the text is left unbolded.
    QTimer::singleShot(kBlinkForMs, blink, [this, blink] {
        blink->stop();
        QFont font = m_blockField->font();
        font.setBold(false);
        m_blockField->setFont(font);
    });
}

void TQTXFileManager::closeEvent(QCloseEvent* event) {
    // The close is refused, so the window stays open; a later close, after the loop has ended,
    // goes through.
    if (OperationRunning()) {
        // The running loop ends after its current file; closing waits for that.
        m_stop = true;
        event->ignore();
        return;
    }
    WriteSettings();
    if (m_preview) m_preview->StopCommand();
    // Slots are disconnected first, so clearing the views calls no selection or tree handler on a
    // half-torn window.
    disconnect(m_tree, nullptr, this, nullptr);
    disconnect(m_list, nullptr, this, nullptr);
    // The items go before the records they point at, which m_folders owns.
    m_list->clear();
    m_tree->clear();
    // Null, so a pending tree change from EndOperation does nothing.
    m_root = nullptr;
    m_folders.clear();
    QWidget::closeEvent(event);
}

}  // namespace hd::phonefs::ui
