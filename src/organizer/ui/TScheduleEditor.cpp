/*
 * Builds the schedule item dialog and keeps its controls, a draft and the Save button in step.
 * Date and text changes rebuild a draft from the controls (CollectDraft) and enable Save only if
 * CanSave accepts it; the kind decides which time control is shown. Edit and copy call FillFromRow
 * after construction to load a table row and remember its index and id in the draft. Save builds
 * the draft again and hands it to SaveScheduleItem with the table and session. It closes the
 * dialog with accept and keeps the saved draft only when SaveScheduleItem returns kOk.
 */
#include "organizer/ui/TScheduleEditor.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace hd::organizer::ui {
namespace {

constexpr int kResType = 133;
constexpr int kResDateTime = 376;
constexpr int kResAlarm = 377;
constexpr int kResClear = 378;
constexpr int kResSet = 379;
constexpr int kResToday = 380;
constexpr int kResBirthday = 375;
constexpr int kResNote = 381;
constexpr int kResOn = 144;
constexpr int kResOff = 145;
constexpr int kResSave = 146;
constexpr int kResClose = 140;
constexpr int kResCreate = 149;
constexpr int kResCopy = 148;
constexpr int kResEdit = 430;

}  // namespace

TScheduleEditor::TScheduleEditor(OrganizerContext& ctx, ScheduleTable& table, EditorMode mode, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_table(table) {
    setObjectName("TScheduleEditor");
    m_draft.mode = mode;
    // The mode also picks the window title: create, copy, otherwise edit.
    setWindowTitle(ctx.Text(mode == EditorMode::Create ? kResCreate : mode == EditorMode::Copy ? kResCopy : kResEdit));

    auto* layout = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_header->setObjectName("lblHeader");
    QFont bold = m_header->font();
    bold.setBold(true);
    // The header shows the chosen kind, two points larger than the normal font.
    bold.setPointSize(bold.pointSize() + 2);
    m_header->setFont(bold);
    layout->addWidget(m_header);

    auto* form = new QFormLayout;
    m_cbScheduleType = new QComboBox(this);
    m_cbScheduleType->setObjectName("cbScheduleType");
    m_cbScheduleType->addItem(ctx.Text(kResNote), phone::kKindNote);
    m_cbScheduleType->addItem(ctx.Text(kResBirthday), phone::kKindBirthday);
    m_typeLabel = new QLabel(ctx.Text(kResType) + ":", this);
    form->addRow(m_typeLabel, m_cbScheduleType);

    auto* dateRow = new QHBoxLayout;
    m_edDate = new QDateEdit(this);
    m_edDate->setObjectName("edDate");
    m_edDate->setCalendarPopup(true);
    m_edDate->setDisplayFormat("dd.MM.yyyy");
    // The zero date stands for "no date" and shows as an empty field.
    m_edDate->setMinimumDate(ZeroDate());
    m_edDate->setSpecialValueText(" ");
    // New items start at today's date.
    m_edDate->setDate(ctx.Today());
    m_edTime = new QTimeEdit(this);
    m_edTime->setObjectName("edTime");
    m_edTime->setDisplayFormat("hh:mm");
    auto* clear = new QPushButton(ctx.Text(kResClear), this);
    clear->setObjectName("btnDateClear");
    auto* set = new QPushButton(ctx.Text(kResSet), this);
    set->setObjectName("btnDateSet");
    auto* today = new QPushButton(ctx.Text(kResToday), this);
    today->setObjectName("btnDateToday");
    dateRow->addWidget(m_edDate);
    dateRow->addWidget(m_edTime);
    dateRow->addWidget(clear);
    dateRow->addWidget(set);
    dateRow->addWidget(today);
    form->addRow(ctx.Text(kResDateTime), dateRow);

    m_edAlarm = new QTimeEdit(this);
    m_edAlarm->setObjectName("edAlarm");
    m_edAlarm->setDisplayFormat("hh:mm");
    m_alarmLabel = new QLabel(ctx.Text(kResAlarm), this);
    form->addRow(m_alarmLabel, m_edAlarm);
    layout->addLayout(form);

    auto* rgAlarm = new QGroupBox(this);
    rgAlarm->setObjectName("rgAlarm");
    auto* alarmRow = new QHBoxLayout(rgAlarm);
    m_alarmOn = new QRadioButton(ctx.Text(kResOn), rgAlarm);
    m_alarmOn->setObjectName("rbAlarmOn");
    m_alarmOff = new QRadioButton(ctx.Text(kResOff), rgAlarm);
    m_alarmOff->setObjectName("rbAlarmOff");
    // The alarm starts off; FillFromRow checks the row's own setting instead.
    m_alarmOff->setChecked(true);
    alarmRow->addWidget(m_alarmOn);
    alarmRow->addWidget(m_alarmOff);
    layout->addWidget(rgAlarm);

    m_edMemo = new QPlainTextEdit(this);
    m_edMemo->setObjectName("edMemo");
    layout->addWidget(m_edMemo);
    auto* counterRow = new QHBoxLayout;
    counterRow->addStretch();
    m_counter = new QLabel("0", this);
    m_counter->setObjectName("lblCounter");
    counterRow->addWidget(m_counter);
    // The fixed maximum follows the live counter, for example "12" then "/" and the limit.
    counterRow->addWidget(new QLabel(QString("/%1").arg(kBodyLimit), this));
    layout->addLayout(counterRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOk = new QPushButton(ctx.Text(kResSave), this);
    m_btnOk->setObjectName("btnOk");
    m_btnOk->setDefault(true);
    auto* close = new QPushButton(ctx.Text(kResClose), this);
    close->setObjectName("btnClose");
    buttons->addWidget(m_btnOk);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The kind is chosen only for a new item, and only where the organizer keeps more than notes.
    const bool chooseKind = mode == EditorMode::Create && OrganizerKeepsKind(ctx.session, phone::kKindBirthday);
    m_cbScheduleType->setEnabled(chooseKind);
    m_typeLabel->setEnabled(chooseKind);

    connect(m_cbScheduleType, &QComboBox::currentIndexChanged, this, [this] { ApplyKind(); });
    // A date change rebuilds the draft and rechecks Save.
    connect(m_edDate, &QDateEdit::dateChanged, this, [this] { UpdateSaveButton(); });
    connect(m_edMemo, &QPlainTextEdit::textChanged, this, [this] {
        // The counter runs first, so the Save check sees text already cut to the limit.
        UpdateCounter();
        UpdateSaveButton();
    });
    // Clear sets the zero date, which the field shows blank.
    connect(clear, &QPushButton::clicked, this, [this] { m_edDate->setDate(ZeroDate()); });
    connect(today, &QPushButton::clicked, this, [this] { m_edDate->setDate(m_ctx.Today()); });
    // "Set" offers a calendar under the date (at today when no date is set); a click sets the date.
    connect(set, &QPushButton::clicked, this, [this, set] {
        auto* calendar = new QCalendarWidget(this);
        calendar->setObjectName("calDateSet");
        calendar->setWindowFlags(Qt::Popup);
        // The calendar is a popup deleted on close, so each click on Set makes a fresh calendar
        // and the old one does not linger.
        calendar->setAttribute(Qt::WA_DeleteOnClose);
        calendar->setSelectedDate(m_edDate->date() == ZeroDate() ? m_ctx.Today() : m_edDate->date());
        connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate date) {
            m_edDate->setDate(date);
            calendar->close();
        });
        // The calendar is placed just below the Set button, in screen coordinates.
        calendar->move(set->mapToGlobal(QPoint(0, set->height())));
        calendar->show();
    });
    connect(m_btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once so the header and time controls match the first combo item.
    ApplyKind();
    UpdateSaveButton();
}

// The kind is the item data stored with each combo entry, not its position.
int TScheduleEditor::Kind() const { return m_cbScheduleType->currentData().toInt(); }

void TScheduleEditor::FillFromRow(int row) {
    const ScheduleRow& item = m_table.At(row);
    m_draft.index = item.index;
    // The row id rides in m_draft; CollectDraft copies it into each draft that SaveScheduleItem
    // gets.
    m_draft.rowId = m_table.IdAt(row);
    // Kinds 3 and 4 have no editor of their own; they are shown as notes.
    m_cbScheduleType->setCurrentIndex(item.type == phone::kKindBirthday ? 1 : 0);
    m_edDate->setDate(item.schedDate);
    m_edTime->setTime(item.schedTime);
    m_edAlarm->setTime(item.alarmTime);
    (item.alarm ? m_alarmOn : m_alarmOff)->setChecked(true);
    m_edMemo->setPlainText(item.body);
    // Setting the index runs ApplyKind through the signal only if the index changed, so it is
    // called here as well.
    ApplyKind();
    // Save is rechecked once every control is filled, since the kind and time changes above do not
    // recheck it.
    UpdateSaveButton();
}

void TScheduleEditor::ApplyKind() {
    m_header->setText(m_cbScheduleType->currentText());
    // Each kind keeps one time: the alarm's on the older organizer and for birthdays, the note's
    // own on the newer one (its alarm rings then).
    const bool alarmTime = OrganizerKeepsAlarmTime(m_ctx.session, Kind());
    // Only one time control is visible: a kind that keeps the alarm time shows the alarm field and
    // its label, any other kind shows the item's own time.
    m_edTime->setVisible(!alarmTime);
    m_edAlarm->setVisible(alarmTime);
    m_alarmLabel->setVisible(alarmTime);
}

void TScheduleEditor::UpdateCounter() {
    QString text = m_edMemo->toPlainText();
    if (text.size() > kBodyLimit) {
        // Signals are blocked while trimming, so setPlainText does not re-enter this handler.
        QSignalBlocker block(m_edMemo);
        text.truncate(kBodyLimit);
        m_edMemo->setPlainText(text);
        QTextCursor cursor = m_edMemo->textCursor();
        // The cursor is moved to the end, so typing goes on after the last character kept.
        cursor.movePosition(QTextCursor::End);
        m_edMemo->setTextCursor(cursor);
    }
    // The count is of the kept text, so it never exceeds kBodyLimit.
    m_counter->setText(QString::number(text.size()));
}

void TScheduleEditor::UpdateSaveButton() { m_btnOk->setEnabled(CanSave(CollectDraft())); }

ScheduleDraft TScheduleEditor::CollectDraft() const {
    // Starting from m_draft keeps the mode, index and row id, which the controls do not hold.
    ScheduleDraft draft = m_draft;
    draft.kind = Kind();
    draft.date = m_edDate->date();
    draft.time = m_edTime->time();
    draft.alarmTime = m_edAlarm->time();
    // Both times are read first, then KeepOneTime adjusts the draft for the session before the
    // alarm flag and text are filled in.
    KeepOneTime(m_ctx.session, draft);
    draft.alarm = m_alarmOn->isChecked();
    // The text is cut to kBodyLimit here as well, whatever the control holds.
    draft.text = m_edMemo->toPlainText().left(kBodyLimit);
    return draft;
}

void TScheduleEditor::btnOkClick() {
    // Guards direct calls made while the current draft cannot be saved.
    if (!m_btnOk->isEnabled()) return;
    ScheduleDraft draft = CollectDraft();
    if (SaveScheduleItem(m_table, m_ctx.session, draft, m_ctx.Today()) != base::rc::kOk) return;
    // m_draft takes the saved draft only on success, so after a failed save the dialog stays open
    // with its earlier draft.
    m_draft = draft;
    accept();
}

}  // namespace hd::organizer::ui
