/*
 * Registers the animation editor command on the main window and opens the editor modally with the
 * window's texts, prompter, settings file and progress form. A chooser passed in replaces the
 * default Qt file dialog.
 */
#include "app/MediaToolsHost.h"

#include "app/FileFilter.h"
#include "app/THandsetDeskForm.h"
#include "app/TProgressForm.h"

#include <QFileDialog>

namespace hd::app {

MediaToolsHost::MediaToolsHost(THandsetDeskForm& window, media::ui::TAniEditor::FileChooser chooseFile)
    : m_window(window), m_chooseFile(std::move(chooseFile)) {
    setObjectName("MediaToolsHost");
    if (!m_chooseFile) {
        // The default chooser gives save dialogs any name, adding "abm" when no suffix is typed,
        // and makes open dialogs require an existing file; a cancel or an empty selection gives
        // "".
        m_chooseFile = [this](bool save, const QString& filter, const QString& folder) {
            QString selected;
            const QString qtFilter = QtFileFilter(filter, 2, &selected);
            QFileDialog dialog(&m_window, QString(), folder, qtFilter);
            dialog.selectNameFilter(selected);
            if (save) dialog.setDefaultSuffix("abm");
            dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        };
    }
    m_window.SetCommand("miAnimationEditor", [this] { OpenAnimationEditor(); });
}

// Clears the command so the menu no longer calls into this host once it is destroyed.
MediaToolsHost::~MediaToolsHost() { m_window.SetCommand("miAnimationEditor", {}); }

void MediaToolsHost::OpenAnimationEditor() {
    // The editor lives on the stack, so it is released as soon as exec returns.
    media::ui::TAniEditor editor(m_window.Texts(), m_window.Prompter(), m_window.SettingsFile(), m_chooseFile,
                                 *m_window.ProgressForm(), &m_window);
    editor.exec();
}

}  // namespace hd::app
