#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "media/playback/SynthModule.h"
#include "phonefs/ui/FileManagerContext.h"

namespace hd::phonefs::ui {
class TQTXFileManager;
}

namespace hd::app {

class THandsetDeskForm;

// The file manager inside the program: the menu command "Менеджер файлов" opens one window for
// the connected phone (or brings the open one forward). It must be destroyed before the window.
class FileManagerHost : public QObject {
    Q_OBJECT
  public:
    using FolderChooser = std::function<QString(const QString& title, const QString& start)>;
    using TextAsker = std::function<bool(const QString& title, const QString& prompt, QString& text)>;

    // Without choosers the folder dialog and the input box ask.
    explicit FileManagerHost(THandsetDeskForm& window, FolderChooser chooseFolder = {},
                             TextAsker askText = {});
    ~FileManagerHost() override;

    void OpenFileManager();
    // The open window, or none.
    phonefs::ui::TQTXFileManager* FileManager() const;
    // The preview's "Редактор" button.
    void SetEditorOpener(std::function<void()> open) { m_context->openEditor = std::move(open); }
    // The window opened on the demo phone's sound folder, for scripts/screenshots.
    QWidget* ScreenshotWidget(const QString& what);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    THandsetDeskForm& m_window;
    media::playback::DynamicModuleLoader m_synthLibraries;
    std::unique_ptr<phonefs::ui::FileManagerContext> m_context;
    QPointer<phonefs::ui::TQTXFileManager> m_manager;
    int m_managerModel = -1;
};

}  // namespace hd::app
