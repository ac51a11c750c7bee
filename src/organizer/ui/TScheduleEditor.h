#pragma once

#include "organizer/Schedule.h"
#include "organizer/ui/OrganizerContext.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace hd::organizer::ui {

// The item dialog in create, edit or copy mode. Edit and copy start from a table row; saving
// writes to the phone first (SaveScheduleItem) and closes the dialog once the row is in the
// table.
class TScheduleEditor : public QDialog {
    Q_OBJECT
public:
    TScheduleEditor(OrganizerContext& ctx, ScheduleTable& table, EditorMode mode, QWidget* parent = nullptr);

    // Fills the controls from a table row (edit and copy) and remembers it.
    void FillFromRow(int row);
    EditorMode Mode() const { return m_draft.mode; }
    int Kind() const;

    void btnOkClick();

private:
    void ApplyKind();
    void UpdateSaveButton();
    void UpdateCounter();
    ScheduleDraft CollectDraft() const;

    OrganizerContext& m_ctx;
    ScheduleTable& m_table;
    ScheduleDraft m_draft;
    QLabel* m_header = nullptr;
    QComboBox* m_cbScheduleType = nullptr;
    QLabel* m_typeLabel = nullptr;
    QDateEdit* m_edDate = nullptr;
    QTimeEdit* m_edTime = nullptr;
    QLabel* m_alarmLabel = nullptr;
    QTimeEdit* m_edAlarm = nullptr;
    QRadioButton* m_alarmOn = nullptr;
    QRadioButton* m_alarmOff = nullptr;
    QPlainTextEdit* m_edMemo = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_btnOk = nullptr;
};

}  // namespace hd::organizer::ui
