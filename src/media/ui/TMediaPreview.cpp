/*
 * Shows a media file or an in-memory picture in a fixed-size panel and plays melodies. ShowFile
 * and ShowPictureBytes decode the input into QImage frames, reduced to 16-bit colour, kept in
 * m_frames with their delays in m_delays. ShowAnimation starts m_timer, whose timeouts call
 * NextFrame to step through the frames at the interval FrameDelayMs gives. For melody kinds,
 * ShowMelody swaps the editor button for the player controls, and PlayCommand, PauseCommand and
 * StopCommand drive either the SMAF synth or the MIDI player, with m_playing, m_smafPaused and
 * m_smafFailed carrying the state between calls. Collapse and Expand fold the panel to a side
 * strip, and closeEvent folds it instead of closing while docked.
 */
#include "media/ui/TMediaPreview.h"

#include "base/ResultText.h"
#include "media/AbmFile.h"
#include "media/GifImage.h"
#include "media/PicturePacker.h"
#include "media/qt/QtImageDecoder.h"
#include "media/ui/BitmapImage.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd::media::ui {
namespace {

// Width in pixels of the show and hide strips at either side; the collapsed widget is this plus 2
// pixels wide.
constexpr int kStripWidth = 10;

// Fetches resource string `n` and converts it with fromStdString, which reads the bytes as UTF-8.
QString Text(const base::TextSource& texts, int n) { return QString::fromStdString(texts.Text(n)); }

// Pictures are shown as the phone shows them: through its 16-bit colour.
QImage As16Bit(Bitmap bitmap) {
    // The bitmap is taken by value, so the caller's copy keeps its colours while this one is
    // reduced in place before conversion.
    ToRgb565(bitmap);
    return ToQImage(bitmap);
}

}  // namespace

// Both sizes are clamped to at least 1, so a zero or negative request still gives a valid image.
// Shapes are placed as fractions of the size so the note scales: at 96 x 96 the first note head
// spans x from 17.28 to 42.24.
QImage MediaSoundPicture(int width, int height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF4, 0xF8));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x40, 0x70));
    const double w = image.width();
    const double h = image.height();
    painter.drawEllipse(QRectF(w * 0.18, h * 0.62, w * 0.26, h * 0.2));
    painter.drawEllipse(QRectF(w * 0.56, h * 0.52, w * 0.26, h * 0.2));
    painter.drawRect(QRectF(w * 0.38, h * 0.18, w * 0.06, h * 0.54));
    painter.drawRect(QRectF(w * 0.76, h * 0.08, w * 0.06, h * 0.54));
    // The quadrilateral joins the tops of the two stems into the beam.
    painter.drawPolygon(QPolygonF({QPointF(w * 0.38, h * 0.18), QPointF(w * 0.82, h * 0.08), QPointF(w * 0.82, h * 0.2),
                                   QPointF(w * 0.38, h * 0.3)}));
    return image;
}

// With a parent the widget is an ordinary child; without one it becomes a frameless top-level
// window that stays on top. The timer is created after BuildWindow and drives NextFrame.
TMediaPreview::TMediaPreview(const base::TextSource& texts, base::Prompter& prompter,
                             playback::ModuleLoader& synthLibraries, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_texts(texts),
      m_prompter(prompter),
      m_synth(synthLibraries, prompter) {
    setObjectName("TMediaPreview");
    BuildWindow();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TMediaPreview::NextFrame);
}

TMediaPreview::~TMediaPreview() {
    // Playback is stopped in both engines so no sound outlives the panel.
    m_synth.Shutdown();
    m_midi.Close();
}

void TMediaPreview::BuildWindow() {
    // Collapse changes only the width and records this one in m_widthBeforeCollapse so Expand can
    // restore it.
    setFixedSize(159, 213);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Holds the unfold button and stays hidden until Collapse shows it in place of the content.
    m_leftStrip = new QWidget(this);
    m_leftStrip->setFixedWidth(kStripWidth);
    auto* show = new QToolButton(m_leftStrip);
    show->setObjectName("btnShow");
    show->setArrowType(Qt::LeftArrow);
    show->setToolTip(Text(m_texts, 401));
    show->setFixedSize(kStripWidth, 30);
    connect(show, &QToolButton::clicked, this, &TMediaPreview::Expand);
    m_leftStrip->hide();
    outer->addWidget(m_leftStrip);

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(4, 4, 2, 4);
    layout->setSpacing(3);
    m_area = new QWidget(m_content);
    m_area->setObjectName("pnPicture");
    // The picture label sits inside this square at absolute positions rather than in a layout, so
    // its geometry alone decides centring and clipping.
    m_area->setFixedSize(kArea, kArea);
    m_area->setAutoFillBackground(true);
    QPalette areaPalette = m_area->palette();
    areaPalette.setColor(QPalette::Window, Qt::white);
    m_area->setPalette(areaPalette);
    m_picture = new QLabel(m_area);
    m_picture->setObjectName("imgPicture");
    layout->addWidget(m_area, 0, Qt::AlignHCenter);

    m_sizeLabel = new QLabel(m_content);
    m_sizeLabel->setObjectName("lbSize");
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_sizeLabel);

    // Without a loaded language the button keeps a fixed built-in label instead of the resource
    // text.
    m_editor = new QPushButton(m_texts.LanguageLoaded() ? Text(m_texts, 370) : QStringLiteral("Редактор"), m_content);
    m_editor->setObjectName("btnEditor");
    connect(m_editor, &QPushButton::clicked, this, [this] {
        // Clicks do nothing until SetEditorOpener has supplied an action.
        if (m_openEditor) m_openEditor();
    });
    layout->addWidget(m_editor);

    m_player = new QWidget(m_content);
    auto* player = new QVBoxLayout(m_player);
    player->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Makes one named tool button in the player row, with a tooltip from resource `res` and a
    // standard style icon.
    auto button = [&](const char* name, int res, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(m_player);
        b->setObjectName(name);
        b->setToolTip(Text(m_texts, res));
        b->setIcon(style()->standardIcon(icon));
        buttons->addWidget(b);
        return b;
    };
    m_play = button("tbPlay", 322, QStyle::SP_MediaPlay);
    // Checkable so that its checked state shows playback; PauseCommand and SetStopped clear it.
    m_play->setCheckable(true);
    m_pause = button("tbPause", 323, QStyle::SP_MediaPause);
    m_stop = button("tbStop", 324, QStyle::SP_MediaStop);
    connect(m_play, &QToolButton::clicked, this, &TMediaPreview::PlayCommand);
    connect(m_pause, &QToolButton::clicked, this, &TMediaPreview::PauseCommand);
    connect(m_stop, &QToolButton::clicked, this, &TMediaPreview::StopCommand);
    player->addLayout(buttons);
    m_volume = new QSlider(Qt::Horizontal, m_player);
    m_volume->setObjectName("tbVolume");
    // Volume runs from 0 to 127 and starts at 63. Changes reach the synth at once only for SMAF;
    // PlayCommand disables the slider for MIDI.
    m_volume->setRange(0, 127);
    m_volume->setValue(63);
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_kind == kKindMmf) m_synth.SetVolume(value);
    });
    player->addWidget(m_volume);
    layout->addWidget(m_player);
    layout->addStretch(1);
    outer->addWidget(m_content, 1);

    m_rightStrip = new QWidget(this);
    m_rightStrip->setFixedWidth(kStripWidth);
    auto* hide = new QToolButton(m_rightStrip);
    hide->setObjectName("btnHide");
    hide->setArrowType(Qt::RightArrow);
    hide->setToolTip(Text(m_texts, 402));
    hide->setFixedSize(kStripWidth, 30);
    connect(hide, &QToolButton::clicked, this, &TMediaPreview::Collapse);
    outer->addWidget(m_rightStrip);

    // Both control groups start hidden until a file chooses one, and SetStopped disables pause and
    // stop.
    m_player->hide();
    m_editor->hide();
    SetStopped();
}

base::ResultCode TMediaPreview::ShowFile(const QString& path, MediaKind kind) {
    // Choosing the same file again leaves a running animation or melody untouched.
    if (path == m_path && kind == m_kind) return base::rc::kOk;
    // Path and kind are stored before decoding, so a repeated call with a file that failed to
    // decode returns here without showing an error again.
    m_path = path;
    m_kind = kind;
    const std::string file = path.toStdString();
    // For pictures, a playing melody is stopped, the editor button replaces the player, and the
    // old frames and timer are dropped before decoding.
    if (IsPictureKind(kind)) {
        if (m_playing) StopCommand();
        m_player->hide();
        m_editor->show();
        StopAnimation();
        if (kind == kKindAbm) {
            AbmFrames abm;
            const base::ResultCode result = LoadAbmFrames(file, abm);
            if (result != base::rc::kOk) {
                // Failures are shown here, and every return of this method is kOk.
                base::ShowResult(result, base::Buttons::Ok, {file, 0, 0}, m_prompter, m_texts);
                return base::rc::kOk;
            }
            std::vector<QImage> frames;
            for (const Bitmap& frame : abm.frames) frames.push_back(ToQImage(frame));
            // An ABM carries one delay, passed as a one-element vector that FrameDelayMs applies
            // to every frame.
            ShowAnimation(std::move(frames), {abm.delayMs}, abm.width, abm.height);
        } else if (kind == kKindGif) {
            GifImage gif;
            if (!ReadGif(file, gif)) {
                base::ShowResult(base::rc::kUnsupportedImage, base::Buttons::Ok, {}, m_prompter, m_texts);
                return base::rc::kOk;
            }
            // Each frame shown whole: later frames are painted over the ones before.
            std::vector<QImage> frames;
            ComposeGifFrames(gif, gif.background, [&](const Bitmap& running, std::size_t) { frames.push_back(As16Bit(running)); });
            // A single-frame GIF is shown as a still picture, so no timer runs for it.
            if (frames.size() == 1) {
                ShowPicture(frames.front());
            } else {
                ShowAnimation(std::move(frames), GifFrameDelays(gif), gif.screenWidth, gif.screenHeight);
            }
        } else {
            // Only directory-handset pictures are identified by their content; BMP uses the BMP
            // decoder, and every other picture kind reaching here is decoded as JPEG.
            const QtImageDecoder decoder;
            Bitmap bitmap;
            // A directory handset's pictures (PNG among them) are read for what they are.
            const bool decoded = kind == kKindDirPicture ? QtImageDecoder::DecodeByContent(file, bitmap)
                                 : decoder.Decode(file, kind == kKindBmp ? ImageDecoder::Format::Bmp
                                                                          : ImageDecoder::Format::Jpeg,
                                                  bitmap);
            if (!decoded) {
                base::ShowResult(base::rc::kUnsupportedImage, base::Buttons::Ok, {}, m_prompter, m_texts);
                return base::rc::kOk;
            }
            ShowPicture(As16Bit(bitmap));
        }
        return base::rc::kOk;
    }
    // For other kinds nothing shown changes, but the path and kind are still recorded.
    if (IsMelodyKind(kind)) ShowMelody();
    return base::rc::kOk;
}

base::ResultCode TMediaPreview::ShowPictureBytes(const QString& name, const std::vector<std::uint8_t>& bytes) {
    if (m_playing) StopCommand();
    // A phone file has no PC path: the next ShowFile of any file shows it again.
    m_path = QStringLiteral("phone:") + name;
    m_kind = kKindNone;
    m_player->hide();
    m_editor->show();
    StopAnimation();
    AbmFrames abm;
    GifImage gif;
    // The candidates are tried in order: ABM, then GIF, then any format Qt can read. An ABM counts
    // only if it parses and has at least one frame.
    if (ParseAbmFrames(bytes, abm) == base::rc::kOk && !abm.frames.empty()) {
        std::vector<QImage> frames;
        for (const Bitmap& frame : abm.frames) frames.push_back(ToQImage(frame));
        ShowAnimation(std::move(frames), {abm.delayMs}, abm.width, abm.height);
        return base::rc::kOk;
    }
    if (ReadGifBytes(bytes, gif)) {
        std::vector<QImage> frames;
        ComposeGifFrames(gif, gif.background, [&](const Bitmap& running, std::size_t) { frames.push_back(As16Bit(running)); });
        if (frames.size() == 1) {
            ShowPicture(frames.front());
        } else {
            ShowAnimation(std::move(frames), GifFrameDelays(gif), gif.screenWidth, gif.screenHeight);
        }
        return base::rc::kOk;
    }
    // Qt picks the format from the bytes themselves; the result is converted to RGB16 to match the
    // 16-bit look of the other pictures.
    const QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (image.isNull()) {
        base::ShowResult(base::rc::kUnsupportedImage, base::Buttons::Ok, {}, m_prompter, m_texts);
        // Unlike ShowFile, this method returns the failure code as well as showing it.
        return base::rc::kUnsupportedImage;
    }
    ShowPicture(image.convertToFormat(QImage::Format_RGB16));
    return base::rc::kOk;
}

// A one-frame list makes NextFrame a no-op and leaves the timer stopped. For example, a 176 x 220
// picture is placed at (-20, -42), so the area shows its middle.
void TMediaPreview::ShowPicture(const QImage& image) {
    m_frames = {image};
    m_frame = 0;
    m_picture->setPixmap(QPixmap::fromImage(image));
    // Unscaled and centred; a larger picture is clipped by the area.
    m_picture->setGeometry((kArea - image.width()) / 2, (kArea - image.height()) / 2, image.width(), image.height());
    // Written as width x height; animations add the frame count, as in "16x16x4".
    m_sizeLabel->setText(QString("%1x%2").arg(image.width()).arg(image.height()));
}

void TMediaPreview::ShowAnimation(std::vector<QImage> frames, std::vector<int> delaysMs, int width,
                                  int height) {
    // Empty input returns early and leaves the state StopAnimation left, so the callers' earlier
    // StopAnimation still applies.
    if (frames.empty() || delaysMs.empty()) return;
    m_frames = std::move(frames);
    m_delays = std::move(delaysMs);
    m_frame = 0;
    m_picture->setPixmap(QPixmap::fromImage(m_frames.front()));
    // Placed by the animation's stated size (ABM size or GIF screen size), not by the first
    // frame's own size.
    m_picture->setGeometry((kArea - width) / 2, (kArea - height) / 2, width, height);
    m_sizeLabel->setText(QString("%1x%2x%3").arg(width).arg(height).arg(m_frames.size()));
    m_timer->start(FrameDelayMs(0));
}

// The index is clamped into the delay list, so one delay serves every frame; for example, delays
// {100} and frame 3 use index 0. Delays below 20 ms become 20. This is only called when
// ShowAnimation has set at least one delay, or with two or more frames, which only ShowAnimation
// produces.
int TMediaPreview::FrameDelayMs(int frame) const {
    // An ABM has one delay for all frames; a GIF one for each.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(frame, 0)), m_delays.size() - 1);
    return std::max(m_delays[at], 20);
}

void TMediaPreview::StopAnimation() {
    m_timer->stop();
    // m_delays is kept; it is only read again after ShowAnimation has replaced it.
    m_frames.clear();
    m_frame = 0;
}

void TMediaPreview::NextFrame() {
    // Still pictures and the melody picture have one frame and are left alone.
    if (m_frames.size() < 2) return;
    // Wraps around: with three frames the order is 0, 1, 2, 0.
    m_frame = (m_frame + 1) % static_cast<int>(m_frames.size());
    m_picture->setPixmap(QPixmap::fromImage(m_frames[static_cast<std::size_t>(m_frame)]));
    // The interval is reset on every frame because GIF frames may each have their own delay.
    m_timer->setInterval(FrameDelayMs(m_frame));
}

void TMediaPreview::ShowMelody() {
    StopAnimation();
    m_sizeLabel->clear();
    m_editor->hide();
    m_player->show();
    const QImage sound = MediaSoundPicture(kArea - 40, kArea - 40);
    m_frames = {sound};
    m_picture->setPixmap(QPixmap::fromImage(sound));
    // The 96 x 96 note sits at (20, 20), which centres it in the 136-pixel area.
    m_picture->setGeometry(20, 20, sound.width(), sound.height());
    // Read before StopCommand clears m_playing: the new melody starts at once if one was playing
    // or if the last SMAF attempt failed.
    const bool restart = m_playing || m_smafFailed;
    if (m_playing) StopCommand();
    m_smafFailed = false;
    m_play->setEnabled(true);
    if (restart) PlayCommand();
}

// The synth is initialised on first use. A paused SMAF melody resumes without reading the file
// again; otherwise the whole file at m_path is read and played at the slider's volume.
void TMediaPreview::PlayCommand() {
    m_play->setChecked(true);
    if (m_kind == kKindMmf) {
        if (!m_synth.Ready() && !m_synth.Initialize()) {
            base::Message failure{base::CaptionError(m_texts), m_texts.Text(321), base::MessageIcon::Error,
                                  base::Buttons::Ok, base::Answer::Ok};
            m_prompter.Show(failure);
            SetStopped();
            return;
        }
        if (m_smafPaused) {
            m_synth.Resume();
            m_smafPaused = false;
            m_playing = true;
            m_pause->setEnabled(true);
            m_stop->setEnabled(true);
            return;
        }
        m_volume->setEnabled(true);
        QFile file(m_path);
        const bool read = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = read ? file.readAll() : QByteArray();
        const std::vector<std::uint8_t> melody(bytes.begin(), bytes.end());
        if (!read || !m_synth.Play(melody, m_volume->value())) {
            // The failure flag makes the next melody shown try to play by itself, and the cross
            // marks this one.
            m_smafFailed = true;
            DrawFailureCross();
            SetStopped();
            return;
        }
    } else if (m_kind == kKindMidi) {
        std::string error;
        // An open, paused MIDI resumes where it stopped; anything else closes the previous file
        // and plays from the start.
        if (m_midi.IsOpen() && m_midi.IsPaused()) {
            if (!m_midi.Resume(error)) {
                m_prompter.Show({base::CaptionError(m_texts), error, base::MessageIcon::Error, base::Buttons::Ok,
                                 base::Answer::Ok});
                SetStopped();
                return;
            }
        } else {
            m_volume->setEnabled(false);
            m_midi.Close();
            if (!m_midi.Open(m_path.toStdString(), error) || !m_midi.Play(error)) {
                m_prompter.Show({base::CaptionError(m_texts), error, base::MessageIcon::Error, base::Buttons::Ok,
                                 base::Answer::Ok});
                SetStopped();
                return;
            }
        }
    } else {
        SetStopped();  // iMelody: nothing plays
        return;
    }
    // Only the success paths reach here and enable pause and stop.
    m_playing = true;
    m_pause->setEnabled(true);
    m_stop->setEnabled(true);
}

void TMediaPreview::PauseCommand() {
    m_play->setChecked(false);
    // SMAF is paused only while playing, and the flag makes PlayCommand resume rather than
    // restart. MIDI is paused unconditionally, and PlayCommand resumes it through IsPaused.
    if (m_kind == kKindMmf && m_playing) {
        m_synth.Pause();
        m_smafPaused = true;
    } else if (m_kind == kKindMidi) {
        m_midi.Pause();
    }
    // Cleared for every kind, but pause and stop stay enabled so a paused melody can still be
    // stopped.
    m_playing = false;
}

void TMediaPreview::StopCommand() {
    // Both engines are stopped whatever the kind, and the pause flag is cleared so the next play
    // reads the file afresh.
    m_synth.Stop();
    m_smafPaused = false;
    m_midi.Close();
    SetStopped();
}

void TMediaPreview::SetStopped() {
    // Touches only flags and buttons; the engines keep playing unless the caller stops them.
    m_playing = false;
    m_play->setChecked(false);
    m_pause->setEnabled(false);
    m_stop->setEnabled(false);
}

// Goes through the slider, so its valueChanged handler forwards the value to the synth when SMAF
// is shown.
void TMediaPreview::SetVolume(int volume) { m_volume->setValue(volume); }

void TMediaPreview::DrawFailureCross() {
    // Draws on a copy of the first frame, or on a fresh note picture. On a 96-pixel picture the
    // lines run from (5,5) to (86,86) and from (86,5) to (5,86).
    QImage image = m_frames.empty() ? MediaSoundPicture(kArea - 40, kArea - 40) : m_frames.front();
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 3));
    const int w = image.width();
    const int h = image.height();
    painter.drawLine(5, 5, w - 10, h - 10);
    painter.drawLine(w - 10, 5, 5, h - 10);
    painter.end();
    m_frames = {image};
    m_picture->setPixmap(QPixmap::fromImage(image));
}

QImage TMediaPreview::ShownPicture() const {
    // Returns an empty QImage when nothing is shown.
    if (m_frames.empty()) return {};
    return m_frames[static_cast<std::size_t>(m_frame)];
}

void TMediaPreview::Collapse() {
    // Repeated calls are ignored, so the remembered width is not overwritten with the strip's
    // width.
    if (m_collapsed) return;
    m_widthBeforeCollapse = width();
    m_collapsed = true;
    m_content->hide();
    m_rightStrip->hide();
    m_leftStrip->show();
    setFixedWidth(kStripWidth + 2);
}

void TMediaPreview::Expand() {
    if (!m_collapsed) return;
    m_collapsed = false;
    m_leftStrip->hide();
    m_content->show();
    m_rightStrip->show();
    // Restores the width recorded by Collapse.
    setFixedWidth(m_widthBeforeCollapse);
}

void TMediaPreview::closeEvent(QCloseEvent* event) {
    // While docked, the close is refused and the panel folds instead, so it stays available.
    if (m_docked) {
        event->ignore();
        Collapse();
        return;
    }
    StopCommand();
    QWidget::closeEvent(event);
}

}  // namespace hd::media::ui
