#pragma once

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "media/AnimationFrames.h"

#include <QDialog>

#include <functional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace hd::media::ui {

// The animation editor: pictures and ABM animations become frames of one size, reordered in a
// strip of thumbnails and saved as an editor ABM file. Settings in section "AniEditor".
class TAniEditor : public QDialog {
    Q_OBJECT
public:
    // Asks for a file: `save` for the save dialog; `filter` in the "Description|*.ext|..." form
    // with the second entry preselected; "" when cancelled.
    using FileChooser = std::function<QString(bool save, const QString& filter, const QString& folder)>;

    TAniEditor(const base::TextSource& texts, base::Prompter& prompter, base::IniFile& settings,
               FileChooser chooseFile, base::Progress& progress, QWidget* parent = nullptr);
    ~TAniEditor() override;

    const AnimationFrames& Frames() const { return m_frames; }
    int Selected() const { return m_selected; }

    // The toolbar commands, for the buttons and for tests.
    void OpenCommand();
    void SaveCommand();
    void AddPictureCommand();
    void MoveCommand(int step);
    void DeleteCommand();
    void DeleteAllCommand();
    void ApplyCommand();
    void SelectFrame(int index);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void ReadSettings();
    void WriteSettings();
    void RebuildStrip();
    void UpdateState();
    void ShowFailure(base::ResultCode code, const QString& file);
    bool Ask(int resource);

    const base::TextSource& m_texts;
    base::Prompter& m_prompter;
    base::IniFile& m_settings;
    FileChooser m_chooseFile;
    base::Progress& m_progress;
    AnimationFrames m_frames;
    int m_selected = -1;
    QString m_lastLoadDir;
    QString m_lastSaveDir;

    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_add = nullptr;
    QAction* m_left = nullptr;
    QAction* m_right = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_deleteAll = nullptr;
    QLineEdit* m_description = nullptr;
    QGroupBox* m_params = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QSpinBox* m_delay = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QScrollArea* m_strip = nullptr;
    QWidget* m_stripBody = nullptr;
    std::vector<QLabel*> m_thumbs;
};

}  // namespace hd::media::ui
