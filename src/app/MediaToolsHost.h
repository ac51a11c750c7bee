#pragma once

#include "media/ui/TAniEditor.h"

#include <QObject>

namespace hd::app {

class THandsetDeskForm;

// The media tools the main window offers without a phone: the animation editor ("Редактор
// анимации"), and the same editor for the media preview's "Редактор" button.
class MediaToolsHost : public QObject {
    Q_OBJECT
public:
    explicit MediaToolsHost(THandsetDeskForm& window, media::ui::TAniEditor::FileChooser chooseFile = {});
    ~MediaToolsHost() override;

    // Opens the animation editor modally over the main window and releases it afterwards.
    void OpenAnimationEditor();

private:
    THandsetDeskForm& m_window;
    media::ui::TAniEditor::FileChooser m_chooseFile;
};

}  // namespace hd::app
