/*
 * A dialog that builds an animation out of pictures held in m_frames. Its toolbar opens, saves,
 * adds, moves and deletes frames, and the spin boxes hold the size that Apply uses and the delay
 * that Apply and Save take. Every command that changes the frames or the selection ends in
 * RebuildStrip, which recreates the thumbnail labels and then calls UpdateState to enable or
 * disable the actions. m_selected is the index of the selected frame, or -1. The last folders and
 * values are read at construction and written back whenever the dialog closes through done.
 */
#include "media/ui/TAniEditor.h"

#include "base/ResultText.h"
#include "media/qt/QtImageDecoder.h"
#include "media/ui/BitmapImage.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace hd::media::ui {
namespace {

constexpr const char* kSection = "AniEditor";
constexpr int kMargin = 5;  // around each thumbnail's picture, and between thumbnails
// The strip is 24 pixels taller than its body; BuildWindow and RebuildStrip subtract those 24
// pixels again.
constexpr int kStripHeight = AnimationFrames::kMaxSide + 2 * kMargin + 24;

QString Text(const base::TextSource& texts, int n) { return QString::fromStdString(texts.Text(n)); }

}  // namespace

TAniEditor::TAniEditor(const base::TextSource& texts, base::Prompter& prompter, base::IniFile& settings,
                       FileChooser chooseFile, base::Progress& progress, QWidget* parent)
    : QDialog(parent),
      m_texts(texts),
      m_prompter(prompter),
      m_settings(settings),
      m_chooseFile(std::move(chooseFile)),
      m_progress(progress) {
    setObjectName("TAniEditor");
    // BuildWindow must run first, because ReadSettings fills spin boxes it creates and UpdateState
    // enables actions it creates.
    BuildWindow();
    ReadSettings();
    UpdateState();
}

TAniEditor::~TAniEditor() = default;

void TAniEditor::BuildWindow() {
    setWindowTitle(Text(m_texts, 370));
    auto* layout = new QVBoxLayout(this);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName("ToolBar1");
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only action under its object name and connects it to a member slot. The move
    // actions need an argument, so they are wired separately below.
    auto add = [&](const char* name, int res, void (TAniEditor::*slot)()) {
        QAction* action = toolBar->addAction(Text(m_texts, res));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_open = add("tbOpen", 359, &TAniEditor::OpenCommand);
    m_save = add("tbSave", 360, &TAniEditor::SaveCommand);
    toolBar->addSeparator();
    m_add = add("tbAddPicture", 361, &TAniEditor::AddPictureCommand);
    m_left = toolBar->addAction(Text(m_texts, 362));
    m_left->setObjectName("tbMoveLeft");
    connect(m_left, &QAction::triggered, this, [this] { MoveCommand(-1); });
    m_right = toolBar->addAction(Text(m_texts, 363));
    m_right->setObjectName("tbMoveRight");
    connect(m_right, &QAction::triggered, this, [this] { MoveCommand(1); });
    toolBar->addSeparator();
    m_delete = add("tbDelete", 22, &TAniEditor::DeleteCommand);
    m_deleteAll = add("tbDeleteAll", 26, &TAniEditor::DeleteAllCommand);
    layout->addWidget(toolBar);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(Text(m_texts, 364), this));
    m_description = new QLineEdit(this);
    m_description->setObjectName("edDescription");
    // Typed input is capped at AnimationFrames::kMaxDescription characters.
    m_description->setMaxLength(AnimationFrames::kMaxDescription);
    fields->addWidget(m_description, 1);
    layout->addLayout(fields);

    m_params = new QGroupBox(Text(m_texts, 365), this);
    m_params->setObjectName("gbParams");
    auto* grid = new QGridLayout(m_params);
    auto spin = [&](const char* name, int min, int max, int step) {
        auto* box = new QSpinBox(m_params);
        box->setObjectName(name);
        box->setRange(min, max);
        box->setSingleStep(step);
        return box;
    };
    m_width = spin("seWidth", AnimationFrames::kMinSide, AnimationFrames::kMaxSide, 1);
    m_height = spin("seHeight", AnimationFrames::kMinSide, AnimationFrames::kMaxSide, 1);
    // Steps by 100 ms within the delay range that AnimationFrames allows.
    m_delay = spin("seDelay", AnimationFrames::kMinDelayMs, AnimationFrames::kMaxDelayMs, 100);
    grid->addWidget(new QLabel(Text(m_texts, 367), m_params), 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(new QLabel(Text(m_texts, 368), m_params), 0, 2);
    grid->addWidget(m_height, 0, 3);
    grid->addWidget(new QLabel(Text(m_texts, 102), m_params), 1, 0);
    grid->addWidget(m_delay, 1, 1);
    grid->addWidget(new QLabel(Text(m_texts, 103), m_params), 1, 2);
    auto* apply = new QPushButton(Text(m_texts, 366), m_params);
    apply->setObjectName("btnApply");
    connect(apply, &QPushButton::clicked, this, &TAniEditor::ApplyCommand);
    grid->addWidget(apply, 1, 3);
    layout->addWidget(m_params);

    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName("lbSize");
    layout->addWidget(m_sizeLabel);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName("sbFrames");
    m_strip->setFixedHeight(kStripHeight);
    // The scroll area does not resize the body; RebuildStrip sizes it to the thumbnails so the
    // strip scrolls sideways.
    m_strip->setWidgetResizable(false);
    m_stripBody = new QWidget;
    m_stripBody->resize(kMargin, kStripHeight - 24);
    m_strip->setWidget(m_stripBody);
    layout->addWidget(m_strip);

    auto* exit = new QPushButton(Text(m_texts, 13), this);
    exit->setObjectName("btnExit");
    // Exit accepts the dialog, which passes through done and so saves the settings.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(exit);
    layout->addLayout(bottom);
    // At least 760 pixels wide, and wider when the toolbar needs more.
    resize(std::max(760, toolBar->sizeHint().width() + 24), sizeHint().height());
}

// The spin boxes clamp values outside their ranges, and m_frames takes the clamped values, so new
// frames start with the size and delay the dialog shows (128, 128 and 300 by default).
void TAniEditor::ReadSettings() {
    m_lastLoadDir = QString::fromStdString(m_settings.ReadString(kSection, "LastLoadDir", ""));
    m_lastSaveDir = QString::fromStdString(m_settings.ReadString(kSection, "LastSaveDir", ""));
    m_width->setValue(static_cast<int>(m_settings.ReadInteger(kSection, "LastWidth", 128)));
    m_height->setValue(static_cast<int>(m_settings.ReadInteger(kSection, "LastHeight", 128)));
    m_delay->setValue(static_cast<int>(m_settings.ReadInteger(kSection, "LastDelay", 300)));
    m_frames.width = m_width->value();
    m_frames.height = m_height->value();
    m_frames.delayMs = m_delay->value();
}

// Saves the spin boxes' values rather than m_frames', so the last values shown are remembered even
// if they were never applied.
void TAniEditor::WriteSettings() {
    m_settings.WriteString(kSection, "LastLoadDir", m_lastLoadDir.toStdString());
    m_settings.WriteString(kSection, "LastSaveDir", m_lastSaveDir.toStdString());
    m_settings.WriteInteger(kSection, "LastWidth", m_width->value());
    m_settings.WriteInteger(kSection, "LastHeight", m_height->value());
    m_settings.WriteInteger(kSection, "LastDelay", m_delay->value());
}

// Every way the dialog closes passes through done, so the settings are saved each time.
void TAniEditor::done(int result) {
    WriteSettings();
    QDialog::done(result);
}

void TAniEditor::ShowFailure(base::ResultCode code, const QString& file) {
    base::ShowResult(code, base::Buttons::Ok, {file.toStdString(), 0, 0}, m_prompter, m_texts);
}

// No is the default answer, so a delete goes ahead only on an explicit Yes.
bool TAniEditor::Ask(int resource) {
    const base::Message question{base::CaptionQuestion(m_texts), m_texts.Text(resource), base::MessageIcon::Question,
                                 base::Buttons::YesNo, base::Answer::No};
    return m_prompter.Show(question) == base::Answer::Yes;
}

void TAniEditor::OpenCommand() {
    // An empty path means the user cancelled.
    const QString path = m_chooseFile(false, Text(m_texts, 369), m_lastLoadDir);
    if (path.isEmpty()) return;
    // The fields and the last folder are updated only after a successful open.
    const base::ResultCode result = m_frames.Open(path.toStdString());
    if (result != base::rc::kOk) {
        ShowFailure(result, path);
        return;
    }
    m_lastLoadDir = QFileInfo(path).absolutePath();
    m_width->setValue(m_frames.width);
    m_height->setValue(m_frames.height);
    m_delay->setValue(m_frames.delayMs);
    m_description->setText(QString::fromStdString(m_frames.description));
    // Selects the first frame, or nothing when the file held no frames.
    m_selected = m_frames.Count() > 0 ? 0 : -1;
    RebuildStrip();
}

void TAniEditor::SaveCommand() {
    if (m_frames.Count() == 0) return;
    const QString path = m_chooseFile(true, Text(m_texts, 369), m_lastSaveDir);
    if (path.isEmpty()) return;
    // The folder is remembered even if the save then fails.
    m_lastSaveDir = QFileInfo(path).absolutePath();
    // The delay and description are taken from the fields at save time. Width and height are not,
    // so a changed size counts only after Apply.
    m_frames.delayMs = m_delay->value();
    m_frames.description = m_description->text().toStdString();
    const base::ResultCode result = m_frames.Save(path.toStdString());
    if (result != base::rc::kOk) ShowFailure(result, path);
}

void TAniEditor::AddPictureCommand() {
    const QString path = m_chooseFile(false, Text(m_texts, 342), m_lastLoadDir);
    if (path.isEmpty()) return;
    // The labels are set before AddFile reports progress, and the bar is cleared afterwards
    // whether or not the add succeeded.
    m_progress.SetLabels(m_texts.Text(396), {});
    const QtImageDecoder decoder;
    const int before = m_frames.Count();
    // What the user typed stands unless the file brings its own (an ABM its delay and title, a
    // GIF its delay).
    m_frames.delayMs = m_delay->value();
    m_frames.description = m_description->text().toStdString();
    const base::ResultCode result = m_frames.AddFile(path.toStdString(), &decoder, m_progress);
    m_progress.SetBar(0, 0);
    if (result != base::rc::kOk) {
        ShowFailure(result, path);
        return;
    }
    m_lastLoadDir = QFileInfo(path).absolutePath();
    m_delay->setValue(m_frames.delayMs);
    m_description->setText(QString::fromStdString(m_frames.description));
    // The selection moves to the last frame only when frames were actually added.
    if (m_frames.Count() > before) m_selected = m_frames.Count() - 1;
    if (m_frames.paceChange) {
        // The GIF's own timing does not fit the one delay of an ABM: said, not changed silently.
        const base::Message note{m_texts.Text(370),
                                 GifPaceNote(*m_frames.paceChange, !m_texts.LanguageLoaded()),
                                 base::MessageIcon::Information, base::Buttons::Ok, base::Answer::Ok};
        m_prompter.Show(note);
    }
    RebuildStrip();
}

void TAniEditor::MoveCommand(int step) {
    // The selection follows the frame only when Swap reports success.
    if (m_frames.Swap(m_selected, m_selected + step)) {
        m_selected += step;
        RebuildStrip();
    }
}

void TAniEditor::DeleteCommand() {
    // Asks only when a frame is selected; afterwards the selection goes back to the first
    // remaining frame.
    if (m_selected < 0 || !Ask(371)) return;
    m_frames.Remove(m_selected);
    m_selected = m_frames.Count() > 0 ? 0 : -1;
    RebuildStrip();
}

void TAniEditor::DeleteAllCommand() {
    // Needs a selection as well, matching when the action is enabled.
    if (m_selected < 0 || !Ask(372)) return;
    m_frames.Clear();
    m_selected = -1;
    RebuildStrip();
}

void TAniEditor::ApplyCommand() {
    // Resizes the frames to the spin boxes' size; the delay is stored without touching the frames.
    m_frames.Apply(m_width->value(), m_height->value());
    m_frames.delayMs = m_delay->value();
    RebuildStrip();
}

// Indices outside the current frames are ignored.
void TAniEditor::SelectFrame(int index) {
    if (index < 0 || index >= m_frames.Count()) return;
    m_selected = index;
    RebuildStrip();
}

// A press on a thumbnail selects that frame and is consumed; every other event goes on as usual.
bool TAniEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (std::size_t k = 0; k < m_thumbs.size(); ++k) {
            if (m_thumbs[k] == watched) {
                SelectFrame(static_cast<int>(k));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Thumbnails run from x = 5, each its picture plus a 5-pixel margin, vertically centred.
void TAniEditor::RebuildStrip() {
    // deleteLater is used because this can run inside a thumbnail's own mouse event, through
    // eventFilter, while that label is still receiving the event.
    for (QLabel* thumb : m_thumbs) thumb->deleteLater();
    m_thumbs.clear();
    int x = kMargin;
    const int bodyHeight = kStripHeight - 24;
    for (int k = 0; k < m_frames.Count(); ++k) {
        const Bitmap& shown = m_frames.Frames()[static_cast<std::size_t>(k)].shown;
        auto* thumb = new QLabel(m_stripBody);
        thumb->setObjectName(QString("pnFrame%1").arg(k));
        thumb->setPixmap(QPixmap::fromImage(ToQImage(shown)));
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setFrameShape(QFrame::Box);
        thumb->setLineWidth(k == m_selected ? 2 : 1);
        thumb->setStyleSheet(k == m_selected ? "QLabel { border: 2px solid #1e66d0; }" : "QLabel { border: 1px solid #a0a0a0; }");
        const int w = shown.width + 2 * kMargin;
        const int h = shown.height + 2 * kMargin;
        // Worked: the body is kMaxSide + 10 high, so a frame h0 pixels high gets a label h0 + 10
        // high whose top sits at (kMaxSide - h0) / 2.
        thumb->setGeometry(x, (bodyHeight - h) / 2, w, h);
        thumb->installEventFilter(this);
        thumb->show();
        m_thumbs.push_back(thumb);
        x += w + kMargin;
    }
    // The body is never narrower than the viewport, even with only a few thumbnails.
    m_stripBody->resize(std::max(x, m_strip->viewport()->width()), bodyHeight);
    UpdateState();
}

void TAniEditor::UpdateState() {
    const bool any = m_frames.Count() > 0;
    // m_selected is checked against the current frame count, not only against -1.
    const bool selected = m_selected >= 0 && m_selected < m_frames.Count();
    m_save->setEnabled(any);
    m_params->setEnabled(any);
    m_left->setEnabled(selected && m_selected > 0);
    m_right->setEnabled(selected && m_selected + 1 < m_frames.Count());
    m_delete->setEnabled(selected);
    // Delete All is enabled only with a selection, the same as Delete.
    m_deleteAll->setEnabled(selected);
    m_sizeLabel->setText(any ? QString::fromStdString(m_frames.SizeLabel()) : QString());
}

}  // namespace hd::media::ui
