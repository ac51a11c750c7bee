#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "messages/EmsBuilder.h"
#include "messages/ui/MessagesContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;

namespace hd::media {
class ImageDecoder;
}

namespace hd::messages::ui {

// Turns a picture file into a one-part binary message: an EMS picture or animation stored unsent
// in the phone, or an operator logo sent to a number. Reads its section "EMS" of the settings
// file when created and writes it back when destroyed.
class TEMSLoader : public QDialog {
    Q_OBJECT
  public:
    // Asks for the logo's recipient over `number` (preset); false when cancelled.
    using NumberAsker = std::function<bool(QString& number)>;
    // The picture file to take; "" when cancelled. `startDir` is the last folder.
    using FileChooser = std::function<QString(const QString& startDir)>;

    TEMSLoader(MessagesContext& context, const media::ImageDecoder& decoder, NumberAsker askNumber,
               QWidget* parent = nullptr);
    ~TEMSLoader() override;

    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Classifies the file and takes it when usable; a refusal shows its message and keeps the
    // picture chosen before. True when taken.
    bool TakeFile(const QString& path);
    // "Загрузить": 0 when the phone took the message.
    base::ResultCode Upload();

    bool LogoKind() const;
    // The picture the message is built from (black and white).
    const media::Bitmap& Preview() const { return m_preview; }
    int AnimationFrame() const { return m_frame; }

  private:
    void ChooseFile();
    void UpdatePreview();
    void UpdateControls();
    void StepAnimation();
    void ReadSettings();
    void WriteSettings() const;
    QString Lang(int n) const;

    MessagesContext& m_context;
    const media::ImageDecoder& m_decoder;
    NumberAsker m_askNumber;
    FileChooser m_chooseFile;

    bool m_hasPicture = false;
    bool m_monochrome = false;
    EmsPicture m_picture;
    media::Bitmap m_preview;
    std::vector<media::Bitmap> m_frames;  // the animation composed frame by frame
    int m_frame = 0;
    // Kept from the start: a loader left open at program exit outlives the settings object.
    std::string m_settingsPath;
    QString m_lastNumber;
    QString m_lastDir = QStringLiteral(".");

    QRadioButton* m_kindEms = nullptr;
    QRadioButton* m_kindLogo = nullptr;
    QLabel* m_operatorLabel = nullptr;
    QComboBox* m_operator = nullptr;
    QSpinBox* m_countryCode = nullptr;
    QSpinBox* m_networkCode = nullptr;
    QLineEdit* m_fileName = nullptr;
    QToolButton* m_browse = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_size = nullptr;
    QSlider* m_threshold = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_close = nullptr;
    QTimer* m_animation = nullptr;
};

}  // namespace hd::messages::ui
