/*
 * A modal dialog that loads a picture file, previews it in black and white and hands it to
 * SendEmsPicture, either as an EMS picture or as an operator logo sent to a number asked for at
 * upload time. TakeFile classifies and keeps the picture and composes animation frames over white.
 * UpdatePreview re-thresholds the still picture whenever the slider moves, and a timer steps
 * through animation frames. UpdateControls shows and enables widgets from the current kind,
 * operator item and picture. Kind, operator, codes, last number and folder are read from the
 * settings file on construction and written back on destruction.
 */
#include "messages/ui/TEMSLoader.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/IniFile.h"
#include "base/ResultText.h"
#include "media/PicturePacker.h"
#include "media/ui/BitmapImage.h"
#include "messages/EmsSending.h"

namespace hd::messages::ui {
namespace {

// Settings section that holds every key this dialog reads and writes.
constexpr const char* kSection = "EMS";
// Starting threshold, midway in the slider's 0..100 range.
constexpr int kDefaultThreshold = 50;
constexpr int kAnimationStepMs = 250;

// The picture is black and white already: the threshold has nothing to decide.
bool IsMonochrome(const media::Bitmap& bitmap) {
    // Only the low 24 bits are compared, so any top byte is ignored. A single pixel that is
    // neither pure black nor pure white makes the picture non-monochrome, and an empty pixel list
    // counts as monochrome.
    for (const std::uint32_t p : bitmap.pixels)
        if ((p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

// "Name (*.x)|*.x|..." pairs as Qt's name filters.
QStringList NameFilters(const QString& pairs) {
    // Example: "Pictures|*.bmp;*.gif|All|*.*" splits into four parts and yields "Pictures (*.bmp
    // *.gif)" and "All (*.*)". A trailing name without patterns is dropped.
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype k = 0; k + 1 < parts.size(); k += 2) {
        QString patterns = parts[k + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[k] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

}  // namespace

TEMSLoader::TEMSLoader(MessagesContext& context, const media::ImageDecoder& decoder, NumberAsker askNumber,
                       QWidget* parent)
    : QDialog(parent), m_context(context), m_decoder(decoder), m_askNumber(std::move(askNumber)) {
    setObjectName(QStringLiteral("EMSLoader"));
    setWindowTitle(Lang(344));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* kind = new QGroupBox(Lang(346), this);
    kind->setObjectName(QStringLiteral("rgEMSType"));
    auto* kindLayout = new QHBoxLayout(kind);
    m_kindEms = new QRadioButton(Lang(347), kind);
    m_kindEms->setObjectName(QStringLiteral("rbEMS"));
    m_kindLogo = new QRadioButton(Lang(348), kind);
    m_kindLogo->setObjectName(QStringLiteral("rbLogo"));
    m_kindEms->setChecked(true);
    kindLayout->addWidget(m_kindEms);
    kindLayout->addWidget(m_kindLogo);
    layout->addWidget(kind);

    auto* operatorRow = new QHBoxLayout;
    m_operatorLabel = new QLabel(Lang(349), this);
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("cbOperator"));
    // Item 0 is the by-hand entry from a translated caption, drawn red and bold. Items from 1 on
    // take operator names from OperatorList, and item 1 is bold and preselected.
    const auto& operators = OperatorList();
    for (std::size_t k = 0; k < operators.size(); ++k)
        m_operator->addItem(k == 0 ? Lang(350) : QString::fromUtf8(operators[k].name));
    QFont bold = m_operator->font();
    bold.setBold(true);
    m_operator->setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
    m_operator->setItemData(0, bold, Qt::FontRole);
    m_operator->setItemData(1, bold, Qt::FontRole);
    m_operator->setCurrentIndex(1);
    m_countryCode = new QSpinBox(this);
    m_countryCode->setObjectName(QStringLiteral("nedCountryCode"));
    // Codes are limited to 0..999, so a stored code beyond that range is clamped by the spin box
    // when read back.
    m_countryCode->setRange(0, 999);
    m_countryCode->setToolTip(Lang(351));
    m_networkCode = new QSpinBox(this);
    m_networkCode->setObjectName(QStringLiteral("nedNetworkCode"));
    m_networkCode->setRange(0, 999);
    m_networkCode->setToolTip(Lang(352));
    operatorRow->addWidget(m_operatorLabel);
    operatorRow->addWidget(m_operator, 1);
    operatorRow->addWidget(m_countryCode);
    operatorRow->addWidget(m_networkCode);
    layout->addLayout(operatorRow);

    layout->addWidget(new QLabel(Lang(341), this));
    auto* fileRow = new QHBoxLayout;
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("FilenameEdit1"));
    // Read-only: a file enters only through ChooseFile or TakeFile, which also classify it.
    m_fileName->setReadOnly(true);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_browse->setText(QStringLiteral("…"));
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    layout->addLayout(fileRow);

    auto* previewRow = new QHBoxLayout;
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgPreview"));
    m_image->setMinimumSize(136, 136);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFrameShape(QFrame::StyledPanel);
    auto* side = new QVBoxLayout;
    m_size = new QLabel(this);
    m_size->setObjectName(QStringLiteral("lblSize"));
    m_threshold = new QSlider(Qt::Vertical, this);
    m_threshold->setObjectName(QStringLiteral("RzTrackBar1"));
    m_threshold->setRange(0, 100);
    m_threshold->setValue(kDefaultThreshold);
    m_threshold->setToolTip(Lang(343));
    side->addWidget(m_size);
    side->addWidget(m_threshold, 1);
    previewRow->addWidget(m_image, 1);
    previewRow->addLayout(side);
    layout->addLayout(previewRow, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_load = new QPushButton(Lang(316), this);
    m_load->setObjectName(QStringLiteral("btnLoad"));
    m_close = new QPushButton(Lang(140), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(m_load);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_animation = new QTimer(this);
    m_animation->setInterval(kAnimationStepMs);

    // Default chooser, which SetFileChooser can replace. It preselects the second name filter when
    // there is more than one, and it returns "" on cancel or when nothing is selected.
    m_chooseFile = [this](const QString& startDir) {
        QFileDialog dialog(this, Lang(318), startDir);
        dialog.setFileMode(QFileDialog::ExistingFile);
        const QStringList filters = NameFilters(Lang(342));
        dialog.setNameFilters(filters);
        if (filters.size() > 1) dialog.selectNameFilter(filters[1]);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };

    // The two radio buttons share a parent, so checking either one toggles m_kindEms, and this
    // single connection catches both changes.
    connect(m_kindEms, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(m_operator, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(m_browse, &QToolButton::clicked, this, [this] { ChooseFile(); });
    // Each slider move rebuilds the black-and-white preview, which is also the bitmap Upload
    // sends.
    connect(m_threshold, &QSlider::valueChanged, this, [this] { UpdatePreview(); });
    connect(m_animation, &QTimer::timeout, this, [this] { StepAnimation(); });
    connect(m_load, &QPushButton::clicked, this, [this] { Upload(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // ReadSettings' changes to the buttons and the list already fire UpdateControls through the
    // connections above. The explicit calls cover the case where nothing changed, and
    // UpdatePreview clears the preview while no picture is loaded.
    ReadSettings();
    UpdatePreview();
    UpdateControls();
}

TEMSLoader::~TEMSLoader() {
    // Writes through the path captured in ReadSettings; a dialog created without a settings file
    // writes nothing.
    WriteSettings();
}

QString TEMSLoader::Lang(int n) const {
    return QString::fromStdString(m_context.session.texts.Text(n));
}

bool TEMSLoader::LogoKind() const {
    return m_kindLogo->isChecked();
}

void TEMSLoader::ReadSettings() {
    // Without a settings file the widgets keep their constructor defaults, and m_settingsPath
    // stays empty, which also turns WriteSettings into a no-op.
    if (m_context.settingsFile == nullptr) return;
    m_settingsPath = m_context.settingsFile->Path();
    base::IniFile ini(m_settingsPath);
    // The file is loaded before the lookups. A stored Type of 1 selects the logo, and any other
    // value or none selects EMS.
    ini.Load();
    (ini.ReadInteger(kSection, "Type", 0) == 1 ? m_kindLogo : m_kindEms)->setChecked(true);
    // Without a stored choice the list keeps its own default, the first operator.
    const long item = ini.ReadInteger(kSection, "Operator", m_operator->currentIndex());
    // An out-of-range stored item is ignored, and the current item stays.
    if (item >= 0 && item < m_operator->count()) m_operator->setCurrentIndex(static_cast<int>(item));
    m_countryCode->setValue(static_cast<int>(ini.ReadInteger(kSection, "CCode", 0)));
    m_networkCode->setValue(static_cast<int>(ini.ReadInteger(kSection, "NCode", 0)));
    m_lastNumber = QString::fromStdString(ini.ReadString(kSection, "LastNumber", ""));
    m_lastDir = QString::fromStdString(ini.ReadString(kSection, "LastLoadDir", "."));
}

void TEMSLoader::WriteSettings() const {
    if (m_settingsPath.empty()) return;
    base::IniFile ini(m_settingsPath);
    // The file is loaded before the writes and saved after them, so writing starts from what the
    // file already holds.
    ini.Load();
    ini.WriteInteger(kSection, "Type", LogoKind() ? 1 : 0);
    ini.WriteInteger(kSection, "Operator", m_operator->currentIndex());
    ini.WriteInteger(kSection, "CCode", m_countryCode->value());
    ini.WriteInteger(kSection, "NCode", m_networkCode->value());
    ini.WriteString(kSection, "LastNumber", m_lastNumber.toStdString());
    ini.WriteString(kSection, "LastLoadDir", m_lastDir.toStdString());
    ini.Save();
}

void TEMSLoader::ChooseFile() {
    // With no chooser set nothing happens, and an empty path (cancel) keeps the current picture.
    const QString path = m_chooseFile ? m_chooseFile(m_lastDir) : QString();
    if (!path.isEmpty()) TakeFile(path);
}

bool TEMSLoader::TakeFile(const QString& path) {
    EmsPicture picture;
    // Classifies into a local EmsPicture, so a refusal never touches m_picture, the frames or the
    // preview. The result code is shown through the session's prompter and texts.
    const base::ResultCode result = ClassifyPicture(path.toStdString(), &m_decoder, picture);
    if (result != base::rc::kOk) {
        base::ShowResult(result, base::Buttons::Ok, {}, m_context.session.prompter, m_context.session.texts);
        return false;
    }
    m_picture = std::move(picture);
    m_hasPicture = true;
    // Decided once per file: a monochrome picture bypasses the threshold and is previewed and sent
    // as it is.
    m_monochrome = IsMonochrome(m_picture.bitmap);
    m_frames.clear();
    if (m_picture.kind == EmsPicture::Kind::Animation) {
        // Each frame on its own over white, as the message carries it.
        for (const auto& f : m_picture.gif.frames) {
            // Each frame gets a full screen-sized canvas filled with white (0xFFFFFF); the frame's
            // bitmap is then drawn at its offset using its transparent value.
            media::Bitmap frame(m_picture.gif.screenWidth, m_picture.gif.screenHeight,
                                media::Bitmap::Format::Rgb24, 0xFFFFFF);
            media::ComposeGifFrame(frame, f.bitmap, f.transparent, f.left, f.top);
            m_frames.push_back(std::move(frame));
        }
    }
    // Playback starts from the first frame; UpdateControls below starts the timer once frames
    // exist.
    m_frame = 0;
    m_fileName->setText(path);
    // The next browse opens in this file's folder.
    m_lastDir = QFileInfo(path).absolutePath();
    UpdatePreview();
    UpdateControls();
    return true;
}

void TEMSLoader::UpdatePreview() {
    if (!m_hasPicture) {
        m_preview = {};
        m_image->clear();
        m_size->clear();
        return;
    }
    // The preview is always built from m_picture.bitmap, even for an animation, where only the
    // frames are displayed. The size label therefore shows that bitmap's size, plus the frame
    // count for an animation.
    m_preview = m_monochrome ? m_picture.bitmap : ToBlackAndWhite(m_picture.bitmap, m_threshold->value());
    // TakeFile resets m_frame to 0, and StepAnimation keeps it below the frame count, so the index
    // stays in range.
    const media::Bitmap& shown = m_frames.empty() ? m_preview : m_frames[static_cast<std::size_t>(m_frame)];
    const QImage image = media::ui::ToQImage(shown);
    // Integer zoom of 1 to 4 that fits about 128 pixels: 72x28 gives 128/72 = 1, 32x32 gives 4,
    // and 16x16 gives min(4, 8) = 4. The inner max(1, ...) avoids dividing by zero for an empty
    // image.
    const int scale = std::max(1, std::min(4, 128 / std::max(1, std::max(image.width(), image.height()))));
    m_image->setPixmap(QPixmap::fromImage(image.scaled(image.width() * scale, image.height() * scale)));
    if (m_frames.empty()) {
        m_size->setText(QStringLiteral("%1x%2").arg(m_preview.width).arg(m_preview.height));
    } else {
        m_size->setText(
            QStringLiteral("%1x%2x%3").arg(m_preview.width).arg(m_preview.height).arg(m_frames.size()));
    }
}

void TEMSLoader::StepAnimation() {
    if (m_frames.empty()) return;
    // Wraps around: with 3 frames the index runs 0, 1, 2, 0, and so on.
    m_frame = (m_frame + 1) % static_cast<int>(m_frames.size());
    UpdatePreview();
}

void TEMSLoader::UpdateControls() {
    const bool logo = LogoKind();
    m_operatorLabel->setEnabled(logo);
    m_operator->setEnabled(logo);
    // Only item 0, the manual entry, shows the country and network boxes, and they can be edited
    // only for a logo.
    const bool byHand = m_operator->currentIndex() == 0;
    m_countryCode->setVisible(byHand);
    m_networkCode->setVisible(byHand);
    m_countryCode->setEnabled(logo);
    m_networkCode->setEnabled(logo);
    // The threshold matters only for a still picture that is not already black and white. So it is
    // hidden for an animation or when no picture is loaded, and disabled for a monochrome picture.
    const bool bitmap = m_hasPicture && m_frames.empty();
    m_threshold->setVisible(bitmap);
    m_threshold->setEnabled(bitmap && !m_monochrome);
    // The animation timer runs exactly while composed frames exist.
    if (m_frames.empty()) {
        m_animation->stop();
    } else if (!m_animation->isActive()) {
        m_animation->start();
    }
    m_load->setEnabled(m_hasPicture);
}

base::ResultCode TEMSLoader::Upload() {
    // Without a picture, returns kBadParameter before asking for anything.
    if (!m_hasPicture) return base::rc::kBadParameter;
    EmsSendRequest request;
    request.logo = LogoKind();
    if (request.logo) {
        // The last number is offered as the preset and remembered only when accepted. A missing
        // asker or a cancel returns kEmsSendDeclined with nothing sent.
        QString number = m_lastNumber;
        if (!m_askNumber || !m_askNumber(number)) return kEmsSendDeclined;
        m_lastNumber = number;
        request.number = number.toStdString();
        const int item = m_operator->currentIndex();
        // Item 0, or no selection (-1), takes the codes from the spin boxes; any other item takes
        // them from OperatorList at that item.
        if (item <= 0) {
            request.countryCode = m_countryCode->value();
            request.networkCode = m_networkCode->value();
        } else {
            request.countryCode = OperatorList()[static_cast<std::size_t>(item)].countryCode;
            request.networkCode = OperatorList()[static_cast<std::size_t>(item)].networkCode;
        }
    }
    // The classified picture travels together with the current black-and-white preview, so the
    // threshold on screen at upload time is the one that is used.
    request.picture = m_picture;
    request.blackAndWhite = m_preview;
    return SendEmsPicture(request, m_context.store, m_context.session, m_context.progress,
                          m_context.showProgress);
}

}  // namespace hd::messages::ui
