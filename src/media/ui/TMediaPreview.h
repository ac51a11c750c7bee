#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "media/MediaKind.h"
#include "media/playback/MidiPlayer.h"
#include "media/playback/SmafSynth.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace hd::media::ui {

// Shows a PC media file as the phone would: pictures in 16-bit colour, unscaled and centred in a
// 136 x 136 area, ABM and GIF animations running, melodies with play, pause and stop (SMAF through
// a synthesizer library, MIDI through the software synthesizer). Docked beside the file manager,
// closing it only folds it to a thin strip.
class TMediaPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArea = 136;

    TMediaPreview(const base::TextSource& texts, base::Prompter& prompter, playback::ModuleLoader& synthLibraries,
                  QWidget* parent = nullptr);
    ~TMediaPreview() override;

    // Shows the file; nothing happens when the same path and kind are shown already.
    base::ResultCode ShowFile(const QString& path, MediaKind kind);
    // Shows a picture held in memory (a phone file read for a look, never written to disk),
    // told by its content: ABM, GIF or any still picture Qt reads. 122 (shown) when it is none.
    base::ResultCode ShowPictureBytes(const QString& name, const std::vector<std::uint8_t>& bytes);

    // The "Редактор" button's action (the animation editor, opened modally by the owner).
    void SetEditorOpener(std::function<void()> open) { m_openEditor = std::move(open); }
    void SetDocked(bool docked) { m_docked = docked; }
    bool Collapsed() const { return m_collapsed; }
    void Collapse();
    void Expand();
    void SetVolume(int volume);

    // The toolbar's commands, for the buttons and for tests.
    void PlayCommand();
    void PauseCommand();
    void StopCommand();

    // What the picture area shows now (for tests and screenshots).
    QImage ShownPicture() const;
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    int CurrentFrame() const { return m_frame; }
    // How long the current frame stays, in ms.
    int CurrentDelayMs() const { return m_frames.size() < 2 ? 0 : FrameDelayMs(m_frame); }
    bool MelodyPlaying() const { return m_playing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
    void ShowPicture(const QImage& image);
    void ShowMelody();
    // `delaysMs`: one per frame, or one for all.
    void ShowAnimation(std::vector<QImage> frames, std::vector<int> delaysMs, int width, int height);
    void StopAnimation();
    void SetStopped();
    void DrawFailureCross();
    void NextFrame();

    const base::TextSource& m_texts;
    base::Prompter& m_prompter;
    playback::SmafSynth m_synth;
    playback::MidiPlayer m_midi;

    QString m_path;
    MediaKind m_kind = kKindNone;
    bool m_docked = false;
    bool m_collapsed = false;
    int m_widthBeforeCollapse = 0;
    bool m_playing = false;
    bool m_smafPaused = false;
    bool m_smafFailed = false;
    int FrameDelayMs(int frame) const;

    std::vector<QImage> m_frames;
    std::vector<int> m_delays;
    int m_frame = 0;
    std::function<void()> m_openEditor;

    QWidget* m_content = nullptr;
    QWidget* m_area = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QPushButton* m_editor = nullptr;
    QWidget* m_player = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_pause = nullptr;
    QToolButton* m_stop = nullptr;
    QSlider* m_volume = nullptr;
    QWidget* m_leftStrip = nullptr;
    QWidget* m_rightStrip = nullptr;
    QTimer* m_timer = nullptr;
};

// The picture shown for melodies: a note on a light ground.
QImage MediaSoundPicture(int width, int height);

}  // namespace hd::media::ui
