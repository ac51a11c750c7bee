#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

#include <QString>

#include <vector>

namespace hd::phonebook {

// Everything the contact entry dialog does besides showing controls: its state, the rules for
// its buttons, and the writes to the phone and the tables when a number is added, updated or
// deleted and when the dialog closes. The dialog shows the numbers table (filtered here to
// `contactId`) in its grid and passes the row the grid has current (a NumberTable row, -1 when
// none). Questions and failures go through session.prompter.
class ContactEditor {
public:
    ContactEditor(PhonebookStore& store, phone::Session& session);

    // Add: a new contact in phone memory. Refuses (9, TextNotConnected shown) unless connected
    // or editing a file; reads the memory limits once per connection (failure shown, returned).
    base::ResultCode BeginNew();
    // Add from the call history: a new contact with the call's name and number in the fields
    // (initialName, initialNumber). Opens the tables when closed.
    base::ResultCode BeginNewFromCall(const QString& name, const QString& number);
    // Edit the contact with this id. Reads the memory's filling first (failure shown, returned,
    // the dialog is not opened).
    base::ResultCode BeginEdit(int id);
    // "Память" (1) / "SIM" (0) for a new contact: the kind list and limits follow; the memory's
    // filling is re-read (failure shown and returned).
    base::ResultCode ChooseMemory(int memory);

    // The kinds the kind choice offers, in list order. When the SIM list is rebuilt the previous
    // choice stays when still offered (see KeepKindChoice).
    std::vector<int> KindChoices() const;
    int KeepKindChoice(int previousKind) const;
    bool KindChoiceEnabled() const {
        return m_session.numberTypesSupported[memory == phone::kMemorySim ? 0 : 1];
    }
    int MaxNameLength() const;
    // 100 for texts (kinds 3 and 6) with generation 2, else the memory's number limit.
    int MaxNumberLength(int kind) const;
    // "Занято:" / "Всего:": the counts, or "?" while editing a file.
    QString UsedText() const;
    QString TotalText() const;

    // The grid's current row (a NumberTable row, -1 for none): the number update and delete act
    // on, and whose cell and kind their checks use. The editor keeps it, so the row checked and
    // the row written are always the same.
    void SelectNumber(int numberRow);
    // Double click in the grid: the dialog takes "Num", "Type" and "Index" of the row into its
    // fields; this selects the row and clears `modified`.
    void TakeNumber(int numberRow);
    // The selected row as it is now in the table (rows move when others are removed); -1 when
    // nothing is selected or the number is gone.
    int SelectedRow() const;

    // A field changed: the number, kind or cell (nameChanged false), or the name (true).
    void FieldChanged(bool nameChanged);

    struct ButtonStates {
        bool add = false;
        bool update = false;
        bool remove = false;
        bool ok = false;
        bool cancel = true;
    };
    // `gridCurrent`: the grid has a current row.
    ButtonStates Buttons(const QString& number, int kind, const QString& name, bool gridCurrent) const;

    // A name longer than the memory takes (bytes of the handset's encoding, the way the handset
    // counts) is shortened as import shortens names; the shortened name is shown and must be
    // agreed to before anything is written. False when declined (`name` unchanged); otherwise
    // `name` is what will be written. Add, update and OK call it themselves.
    bool FitName(QString& name);

    // The add button. `cellField` empty means search a free cell. True when a number row was
    // added; a number whose write the handset refused is shown and not added.
    bool AddNumber(const QString& number, int kind, const QString& cellField, const QString& name);
    // The update button on the selected row. A number moved to another cell is written there
    // before its old cell is deleted; a refused write leaves the row as it was (false).
    bool UpdateNumber(const QString& number, int kind, const QString& cellField, const QString& name);
    // The delete button on the selected row.
    bool DeleteNumber();

    // Closing: `ok` for the OK button. `name` is the name field; it is replaced by what the
    // phone will store (8-bit handsets: through the translation table; UTF-8: cut to the
    // limit, trimmed). A name the handset could not read back is refused (shown; the dialog
    // stays open). True when the dialog may close; the tables are then updated. A new
    // contact given up keeps a contact row for numbers already written to cells of their own and
    // loses the numbers that were only in the tables; an existing multi-number contact given up
    // gets back the numbers the phone holds.
    bool Close(bool ok, QString& name);

    // "Aa" menu: upper / lower case / first letters, remembering the name before; Revert gives
    // it back once ("Вертать взад" is enabled while CanRevert()).
    QString ChangeCase(const QString& name, int mode);  // 0 upper, 1 lower, 2 first letters
    QString Revert();
    bool CanRevert() const { return m_canRevert; }

    // The last refusal or failure the editor showed, for callers without a window: its code
    // (8 for a rule of the editor, 17 for a full memory, else the command's code) and message.
    base::ResultCode LastError() const { return m_lastError; }
    const std::string& LastMessage() const { return m_lastMessage; }

    // State the dialog shows.
    int contactId = 0;
    int memory = phone::kMemoryPhone;
    bool existing = false;
    int selectedCell = -1;
    int selectedMemory = 0;
    int selectedNumberId = 0;
    int selectedKind = -1;
    int entryCell = -1;
    int used = 0;
    int total = 0;
    bool modified = false;
    bool nameEdited = false;
    // "Где" group and the name field enabled (a new contact until its first number is written).
    bool whereEnabled = true;
    bool nameEnabled = true;
    // Fields to prefill (from a call, or the edited contact's cell and name).
    QString initialName;
    QString initialNumber;
    int initialCell = -1;

private:
    base::ResultCode ReadState(bool withPause);
    base::ResultCode SelectMemory(int memoryCode, int pauseMs);
    bool IsGeneration2() const { return m_session.handsetGeneration == 2; }
    bool WholeContact() const { return IsGeneration2() && memory == phone::kMemoryPhone; }
    std::vector<int> GridRows() const;
    int GridCount() const { return static_cast<int>(GridRows().size()); }
    bool KindInGrid(int kind) const;
    base::ResultCode WriteWholeContact(const QString& name);
    // Deletes the contact's cells on the phone (its last number was deleted in the editor).
    bool DeletePhoneCells(int alsoCell);
    void RememberPhoneState();
    void RestorePhoneState();
    bool Refused(const QString& text, bool isName);
    void FinishNew(const QString& name);
    void FinishEdit(const QString& name);
    bool Ask(const std::string& text);
    void Tell(const std::string& text, base::ResultCode code = base::rc::kBadParameter);
    void Failed(base::ResultCode code);
    bool NumberAcceptable(const QString& number, int kind);

    PhonebookStore& m_store;
    phone::Session& m_session;
    QString m_previousName;
    bool m_canRevert = false;
    // An existing multi-number contact as the phone holds it: its cells, and its number rows
    // with their places in the table, so that OK knows which cells to replace and Cancel can put
    // back what the editor changed only in the tables.
    std::vector<int> m_phoneCells;
    std::vector<std::pair<int, NumberRow>> m_phoneRows;
    // The selection: its place in the table when taken, and the row as it was then.
    int m_selectedRow = -1;
    NumberRow m_selected;
    base::ResultCode m_lastError = base::rc::kOk;
    std::string m_lastMessage;
};

}  // namespace hd::phonebook
