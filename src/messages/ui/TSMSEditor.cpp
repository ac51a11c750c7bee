/*
 * A dialog that either composes an SMS or shows a stored one, depending on SetEditorMode, and
 * passes sends to SendMessage or ForwardMessage. OpenMessage fills it from an SMSData row: it
 * joins the message's parts and adds an EMS tab when EMS parts exist. While composing, TextChanged
 * recounts characters and parts and blinks the part label when more than one part is needed. Reply
 * and Forward open a fresh editor on the same context, and SetComposeKind adjusts its title and
 * editability. The last part count shown is kept in a static shared by all editors.
 */
#include "messages/ui/TSMSEditor.h"

#include "messages/MessageComposer.h"
#include "messages/MessageJoining.h"
#include "messages/ui/TEmsView.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd::messages::ui {
namespace {

// The part label toggles every 500 ms, and blinking stops after 4 s.
constexpr int kBlinkMs = 500;
constexpr int kBlinkForMs = 4000;

// The current local time formatted as day.month.year hours:minutes, used for the date label.
QString Now() { return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")); }

}  // namespace

// Shared by every editor: a new editor whose text needs the same part count as the one last shown
// does not blink again.
int TSMSEditor::lastPartCount = 1;

TSMSEditor::TSMSEditor(MessagesContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TSMSEditor"));
    BuildUi();
    // Marking the default kind as set makes a later SetComposeKind with that same kind do nothing.
    // TextChanged then fills the counters and the part label for the empty text.
    SetEditorMode(Mode::Composing);
    m_kindSet = true;
    TextChanged();
}

QString TSMSEditor::LangText(int n, const char* builtIn) const {
    return QString::fromStdString(m_context.session.texts.Text(n, builtIn));
}

void TSMSEditor::BuildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_numberGroup = new QGroupBox(this);
    auto* numberLayout = new QHBoxLayout(m_numberGroup);
    m_number = new QLineEdit(m_numberGroup);
    m_number->setObjectName(QStringLiteral("edNumber"));
    m_userName = new QLineEdit(m_numberGroup);
    m_userName->setObjectName(QStringLiteral("edUserName"));
    m_userName->setReadOnly(true);
    m_pick = new QToolButton(m_numberGroup);
    m_pick->setObjectName(QStringLiteral("SpeedButton1"));
    m_pick->setText(QStringLiteral("…"));
    numberLayout->addWidget(m_number);
    numberLayout->addWidget(m_pick);
    numberLayout->addWidget(m_userName);
    top->addWidget(m_numberGroup, 1);
    auto* corner = new QVBoxLayout;
    // The SMS centre number is read once, when the dialog is built.
    m_smsc = new QLabel(QString::fromStdString(m_context.store.settings.smscNumber), this);
    m_smsc->setObjectName(QStringLiteral("lblSMSC"));
    m_date = new QLabel(Now(), this);
    m_date->setObjectName(QStringLiteral("lblDate"));
    corner->addWidget(m_smsc, 0, Qt::AlignRight);
    corner->addWidget(m_date, 0, Qt::AlignRight);
    top->addLayout(corner);
    layout->addLayout(top);

    m_parameters = new QGroupBox(LangText(154, "Параметры SMS"), this);
    auto* grid = new QGridLayout(m_parameters);
    grid->addWidget(new QLabel(LangText(155, "Срок валидности:"), m_parameters), 0, 0);
    m_validity = new QComboBox(m_parameters);
    m_validity->setObjectName(QStringLiteral("cbValidity"));
    m_validity->addItems({LangText(160, "1 час"), LangText(161, "6 часов"), LangText(162, "12 часов"),
                          LangText(163, "24 часа"), LangText(164, "1 неделя"), LangText(165, "Максимальное")});
    m_validity->setCurrentIndex(kDefaultValidityItem);
    grid->addWidget(m_validity, 0, 1);
    grid->addWidget(new QLabel(LangText(156, "Путь ответа:"), m_parameters), 1, 0);
    auto* replyPath = new QHBoxLayout;
    m_replyPathOn = new QRadioButton(LangText(157, "Вкл"), m_parameters);
    m_replyPathOn->setObjectName(QStringLiteral("rbReplyPathOn"));
    m_replyPathOff = new QRadioButton(LangText(158, "Выкл"), m_parameters);
    m_replyPathOff->setObjectName(QStringLiteral("rbReplyPathOff"));
    m_replyPathOff->setChecked(true);
    replyPath->addWidget(m_replyPathOn);
    replyPath->addWidget(m_replyPathOff);
    grid->addLayout(replyPath, 1, 1);
    grid->addWidget(new QLabel(LangText(159, "Что сделать:"), m_parameters), 2, 0);
    m_sendType = new QComboBox(m_parameters);
    m_sendType->setObjectName(QStringLiteral("cbSendType"));
    m_sendType->addItems({LangText(166, "Отправить"), LangText(167, "Отправить и сохранить"), LangText(168, "Сохранить")});
    grid->addWidget(m_sendType, 2, 1);
    // Memory is checked by default; SendCommand maps Memory to storeMemory 1 and SIM to 0, and
    // OpenMessage checks SIM for mediaType 0.
    m_memoryGroup = new QGroupBox(LangText(180, "Носитель"), m_parameters);
    auto* memoryLayout = new QHBoxLayout(m_memoryGroup);
    m_mediaMemory = new QRadioButton(LangText(88, "Память"), m_memoryGroup);
    m_mediaMemory->setObjectName(QStringLiteral("rbMediaMemory"));
    m_mediaMemory->setChecked(true);
    m_mediaSim = new QRadioButton(LangText(89, "SIM"), m_memoryGroup);
    m_mediaSim->setObjectName(QStringLiteral("rbMediaSIM"));
    memoryLayout->addWidget(m_mediaMemory);
    memoryLayout->addWidget(m_mediaSim);
    grid->addWidget(m_memoryGroup, 0, 2, 3, 1);
    layout->addWidget(m_parameters);

    m_tabs = new QTabWidget(this);
    m_text = new QPlainTextEdit(m_tabs);
    m_text->setObjectName(QStringLiteral("SMSEdit"));
    m_tabs->addTab(m_text, QStringLiteral("SMS"));
    // The EMS tab is added only when a part with a header is shown.
    m_emsView = new TEmsView(m_context.session.texts, m_context.session.prompter, this);
    // Kept hidden, with the dialog as parent, until OpenMessage adds it as a tab.
    m_emsView->hide();
    layout->addWidget(m_tabs, 1);

    auto* counters = new QHBoxLayout;
    m_charCounter = new QLabel(QStringLiteral("0"), this);
    m_charCounter->setObjectName(QStringLiteral("lblCharCounter"));
    m_smsCount = new QLabel(this);
    m_smsCount->setObjectName(QStringLiteral("lblSMSCount"));
    m_transliterate = new QToolButton(this);
    m_transliterate->setObjectName(QStringLiteral("SpeedButton2"));
    m_transliterate->setText(QStringLiteral("Я→R"));
    m_undo = new QToolButton(this);
    m_undo->setObjectName(QStringLiteral("SpeedButton3"));
    m_undo->setText(QStringLiteral("↶"));
    m_undo->setEnabled(false);
    counters->addWidget(m_charCounter);
    counters->addWidget(m_smsCount);
    counters->addStretch();
    counters->addWidget(m_transliterate);
    counters->addWidget(m_undo);
    layout->addLayout(counters);

    auto* buttons = new QHBoxLayout;
    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("btnSend"));
    m_forward = new QPushButton(LangText(25, "Переслать"), this);
    m_forward->setObjectName(QStringLiteral("btnForward"));
    m_close = new QPushButton(LangText(140, "Закрыть"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    m_blink = new QTimer(this);
    m_blink->setInterval(kBlinkMs);
    m_blinkStop = new QTimer(this);
    m_blinkStop->setSingleShot(true);
    // Blinking hides and shows the part label; the single-shot stop timer ends it and leaves the
    // label visible.
    connect(m_blink, &QTimer::timeout, this, [this] { m_smsCount->setVisible(!m_smsCount->isVisible()); });
    connect(m_blinkStop, &QTimer::timeout, this, [this] {
        m_blink->stop();
        m_smsCount->setVisible(true);
    });

    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
    // The number affects only the send button, not the counters.
    connect(m_number, &QLineEdit::textChanged, this, [this] { UpdateSendEnabled(); });
    connect(m_send, &QPushButton::clicked, this, [this] { SendCommand(); });
    connect(m_forward, &QPushButton::clicked, this, [this] { ForwardCommand(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_transliterate, &QToolButton::clicked, this, [this] { TransliterateCommand(); });
    connect(m_undo, &QToolButton::clicked, this, [this] { UndoTransliterationCommand(); });
    connect(m_pick, &QToolButton::clicked, this, [this] {
        QString number = m_number->text();
        QString name;
        // The picker starts from the typed number, and on success both the number and the name are
        // replaced. Without a pickNumber callback, SetEditorMode disables this button.
        if (m_context.pickNumber && m_context.pickNumber(number, name)) SetRecipient(number, name);
    });
    resize(560, 460);
}

void TSMSEditor::SetEditorMode(Mode mode) {
    m_mode = mode;
    const bool reading = mode == Mode::Reading;
    // The base caption, which SetComposeKind extends with a suffix for a forward or a reply.
    m_baseCaption = reading ? LangText(170, "Просмотр сообщения") : LangText(171, "Создание сообщения");
    setWindowTitle(m_baseCaption);
    m_numberGroup->setTitle(reading ? LangText(169, "Отправитель") : LangText(172, "Получатель"));
    m_parameters->setVisible(!reading);
    m_transliterate->setVisible(!reading);
    m_undo->setVisible(!reading);
    // The picker is usable only while composing, and only when the context provides a callback.
    m_pick->setEnabled(!reading && static_cast<bool>(m_context.pickNumber));
    m_forward->setVisible(reading);
    m_text->setReadOnly(reading);
    m_number->setReadOnly(reading);
    m_send->setText(reading ? LangText(24, "Ответить") : LangText(166, "Отправить"));
    UpdateSendEnabled();
}

void TSMSEditor::SetComposeKind(ComposeKind kind) {
    // Repeats of the current kind are skipped; because the constructor marks the default kind as
    // set, asking for that kind again leaves the title and date untouched.
    if (m_kindSet && kind == m_kind) return;
    m_kind = kind;
    m_kindSet = true;
    switch (kind) {
    case ComposeKind::New:
        setWindowTitle(m_baseCaption);
        m_text->setReadOnly(false);
        m_transliterate->setVisible(true);
        m_undo->setVisible(true);
        m_date->setText(Now());
        break;
    case ComposeKind::Forward:
        setWindowTitle(m_baseCaption + LangText(179, ": Пересылка"));
        // The forwarded text stays exactly as OpenMessage loaded it, so editing and
        // transliteration are turned off.
        m_text->setReadOnly(true);
        m_transliterate->setVisible(false);
        m_undo->setVisible(false);
        break;
    case ComposeKind::Reply:
        setWindowTitle(m_baseCaption + LangText(178, ": Ответ отправителю"));
        m_text->setReadOnly(false);
        m_transliterate->setVisible(true);
        m_undo->setVisible(true);
        break;
    }
}

void TSMSEditor::OpenMessage(int row) {
    const SMSData& sms = m_context.store.sms;
    // An out-of-range row leaves the editor unchanged.
    if (row < 0 || row >= sms.Count()) return;
    const SmsRow& r = sms.At(row);
    // Memory and index identify the message for Row(), which forwarding uses to find it again in
    // the store.
    m_memory = r.mediaType;
    m_index = r.index;
    m_date->setText(r.smsDate);
    m_number->setText(r.num);
    m_userName->setText(r.name);
    (r.mediaType == 0 ? m_mediaSim : m_mediaMemory)->setChecked(true);
    const JoinedMessage joined = JoinMessage(sms, row);
    // Blocks textChanged while filling, so TextChanged does not recount. The counter comes from
    // JoinMessage instead, and the part label keeps its previous text.
    const QSignalBlocker block(m_text);
    m_text->setPlainText(joined.text);
    m_counter = joined.counter;
    m_charCounter->setText(QString::number(m_counter));
    if (!joined.emsRows.empty()) {
        std::vector<EmsPart> parts;
        for (const int at : joined.emsRows) {
            const SmsRow& part = sms.At(at);
            // Each EMS part copies the raw bytes and flags of its row, in the order JoinMessage
            // listed them.
            parts.push_back({std::vector<std::uint8_t>(part.rawData.begin(), part.rawData.end()), part.flags});
        }
        m_emsView->ShowParts(parts);
        // The tab is added only once; reopening a message with EMS parts in the same editor reuses
        // it.
        if (m_tabs->indexOf(m_emsView) < 0) m_tabs->addTab(m_emsView, QStringLiteral("EMS"));
        m_tabs->setCurrentWidget(m_emsView);
    }
    UpdateSendEnabled();
}

void TSMSEditor::SetRecipient(const QString& number, const QString& name) {
    m_number->setText(number);
    m_userName->setText(name);
}

QString TSMSEditor::Text() const { return m_text->toPlainText(); }

bool TSMSEditor::PartLabelBlinking() const { return m_blink->isActive(); }

void TSMSEditor::TextChanged() {
    // Counting runs only while composing a new message or a reply; read and forwarded messages
    // keep the counter set by OpenMessage.
    if (m_mode == Mode::Composing && m_kind != ComposeKind::Forward) {
        const QString text = m_text->toPlainText();
        m_counter = CountCharacters(text);
        m_charCounter->setText(QString::number(m_counter));
        // CountParts takes the store's UCS-2 and ANSI length limits and whether the phone model's
        // message format variant is 1.
        ShowPartCount(CountParts(text, m_context.store.maxLenUcs2, m_context.store.maxLenAnsi,
                                 m_context.session.Model().messageFormatVariant == 1));
    }
    UpdateSendEnabled();
}

void TSMSEditor::ShowPartCount(int parts) {
    m_smsCount->setText(QString::number(parts) + QStringLiteral(" SMS"));
    // One part or none gives a steady blue label with both timers stopped. More parts turn the
    // label red, and blinking restarts only when the count differs from the last one shown: going
    // from 2 to 3 parts blinks for 4 s, while typing that stays at 3 does not.
    if (parts <= 1) {
        m_blink->stop();
        m_blinkStop->stop();
        m_smsCount->setVisible(true);
        m_smsCount->setStyleSheet(QStringLiteral("color: blue"));
    } else {
        m_smsCount->setStyleSheet(QStringLiteral("color: red"));
        if (parts != lastPartCount) {
            m_blink->start();
            m_blinkStop->start(kBlinkForMs);
        }
    }
    lastPartCount = parts;
}

void TSMSEditor::UpdateSendEnabled() {
    if (m_mode == Mode::Reading) {
        // While reading, the button means Reply and is always enabled.
        m_send->setEnabled(true);
        return;
    }
    // Composing needs a non-empty number and non-empty text; this check does not trim the number,
    // while SendCommand sends it trimmed.
    m_send->setEnabled(!m_number->text().isEmpty() && !m_text->toPlainText().isEmpty());
}

void TSMSEditor::OpenComposer(ComposeKind kind) {
    // The new editor gets this dialog's parent rather than this dialog, and it deletes itself when
    // closed.
    auto* editor = new TSMSEditor(m_context, parentWidget());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->SetEditorMode(Mode::Composing);
    // A reply takes this sender as recipient; any other kind loads this message, found again
    // through Row(), and clears the recipient.
    if (kind == ComposeKind::Reply) {
        editor->SetRecipient(m_number->text(), m_userName->text());
    } else {
        editor->OpenMessage(Row());
        editor->SetRecipient(QString(), QString());
    }
    // Set last, so its title and read-only state apply to the already filled editor.
    editor->SetComposeKind(kind);
    // When non-modal, the editor is registered through the context if a callback exists and then
    // shown; otherwise exec blocks until it closes.
    if (m_context.nonModalDialogs) {
        if (m_context.registerDialog) m_context.registerDialog(editor);
        editor->show();
    } else {
        editor->exec();
    }
}

void TSMSEditor::SendCommand() {
    if (m_mode == Mode::Reading) {
        OpenComposer(ComposeKind::Reply);
        return;
    }
    // The date label is refreshed to the moment of sending.
    m_date->setText(Now());
    SendRequest request;
    request.number = m_number->text().trimmed();
    request.text = m_text->toPlainText();
    request.validityItem = m_validity->currentIndex();
    request.replyPath = m_replyPathOn->isChecked();
    // Send type item 1 is SendAndStore, item 2 is Store, and anything else is Send.
    request.kind = m_sendType->currentIndex() == 1 ? SendKind::SendAndStore
                   : m_sendType->currentIndex() == 2 ? SendKind::Store
                                                     : SendKind::Send;
    // The Memory radio gives 1 and SIM gives 0.
    request.storeMemory = m_mediaMemory->isChecked() ? 1 : 0;
    // The progress display is switched on before the send call and off after it.
    if (m_context.showProgress) m_context.showProgress(true);
    if (m_kind == ComposeKind::Forward) {
        // A forward also passes the source message's current row, found again by memory and index.
        ForwardMessage(request, m_context.store, m_context.session, m_context.progress, Row());
    } else {
        SendMessage(request, m_context.store, m_context.session, m_context.progress);
    }
    if (m_context.showProgress) m_context.showProgress(false);
}

// ForwardCommand treats a negative row as an error and shows the error text from the session's
// texts instead of opening a composer.
int TSMSEditor::Row() const { return m_context.store.sms.RowOf(m_memory, m_index); }

void TSMSEditor::ForwardCommand() {
    if (Row() < 0) {
        base::Message m;
        m.caption = base::CaptionError(m_context.session.texts);
        m.text = m_context.session.texts.Text(388);
        m.icon = base::MessageIcon::Error;
        m_context.session.prompter.Show(m);
        return;
    }
    OpenComposer(ComposeKind::Forward);
}

void TSMSEditor::TransliterateCommand() {
    base::Message ask;
    ask.caption = "Вопрос";
    ask.text = "Тю, а оно вам надо?";
    ask.icon = base::MessageIcon::Question;
    ask.buttons = base::Buttons::YesNo;
    // Any answer but Yes leaves the text as it is.
    if (m_context.session.prompter.Show(ask) != base::Answer::Yes) return;
    // The text before transliteration is kept for a single undo, and a second transliteration
    // overwrites it.
    m_beforeTransliteration = m_text->toPlainText();
    m_text->setPlainText(Transliterate(m_beforeTransliteration));
    m_text->moveCursor(QTextCursor::End);
    m_undo->setEnabled(true);
}

void TSMSEditor::UndoTransliterationCommand() {
    base::Message ask;
    ask.caption = "Вопрос";
    ask.text = "Шо, не понравилось? А я ведь спрашивал... вот всегда так, сначала сделают, а потом думают...\n"
               "Ну лана, возвратить шоль всё взад?";
    ask.icon = base::MessageIcon::Question;
    ask.buttons = base::Buttons::YesNo;
    // Yes restores the saved text and disables undo. No keeps the transliteration, shows one more
    // message and leaves undo available.
    if (m_context.session.prompter.Show(ask) == base::Answer::Yes) {
        m_text->setPlainText(m_beforeTransliteration);
        m_undo->setEnabled(false);
        return;
    }
    base::Message tease;
    tease.caption = "Бяка";
    tease.text = "Ну, как хОчите... :-)";
    tease.icon = base::MessageIcon::Information;
    m_context.session.prompter.Show(tease);
}

}  // namespace hd::messages::ui
