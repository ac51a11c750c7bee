#pragma once

#include "messages/ui/MessagesContext.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace hd::messages::ui {

class TEmsView;

// The one window for reading a stored message and for writing a new one, a reply or a forward.
class TSMSEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Reading, Composing };
    enum class ComposeKind { New = 0, Forward = 1, Reply = 2 };

    explicit TSMSEditor(MessagesContext& context, QWidget* parent = nullptr);

    void SetEditorMode(Mode mode);
    void SetComposeKind(ComposeKind kind);
    // Loads the stored message of `row` (all its parts) into the window.
    void OpenMessage(int row);
    void SetRecipient(const QString& number, const QString& name);

    Mode EditorMode() const { return m_mode; }
    ComposeKind Kind() const { return m_kind; }
    QString Text() const;
    int Counter() const { return m_counter; }
    bool PartLabelBlinking() const;

    // The composer's buttons, for the window and for tests.
    void SendCommand();
    void ForwardCommand();
    void TransliterateCommand();
    void UndoTransliterationCommand();

    // The last shown part count, shared by every composer window (the blinking rule).
    static int lastPartCount;

private:
    void BuildUi();
    void TextChanged();
    void UpdateSendEnabled();
    void ShowPartCount(int parts);
    void OpenComposer(ComposeKind kind);
    QString LangText(int n, const char* builtIn) const;

    MessagesContext& m_context;
    Mode m_mode = Mode::Composing;
    ComposeKind m_kind = ComposeKind::New;
    bool m_kindSet = false;
    QString m_baseCaption;
    // The opened message by its identity (memory, slot), not by its row: rows move.
    int m_memory = -1;
    int m_index = -1;
    int Row() const;
    int m_counter = 0;
    QString m_beforeTransliteration;

    QGroupBox* m_numberGroup = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_userName = nullptr;
    QToolButton* m_pick = nullptr;
    QLabel* m_smsc = nullptr;
    QGroupBox* m_parameters = nullptr;
    QComboBox* m_validity = nullptr;
    QRadioButton* m_replyPathOn = nullptr;
    QRadioButton* m_replyPathOff = nullptr;
    QComboBox* m_sendType = nullptr;
    QGroupBox* m_memoryGroup = nullptr;
    QRadioButton* m_mediaMemory = nullptr;
    QRadioButton* m_mediaSim = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_text = nullptr;
    TEmsView* m_emsView = nullptr;
    QLabel* m_charCounter = nullptr;
    QLabel* m_smsCount = nullptr;
    QToolButton* m_transliterate = nullptr;
    QToolButton* m_undo = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_date = nullptr;
    QTimer* m_blink = nullptr;
    QTimer* m_blinkStop = nullptr;
};

}  // namespace hd::messages::ui
