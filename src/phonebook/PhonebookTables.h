#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace hd::phonebook {

// Number kinds; 3 and 6 hold texts (e-mail, web address), the others dialling numbers.
inline constexpr int kKindMobile = 0;
inline constexpr int kKindWork = 1;
inline constexpr int kKindHome = 2;
inline constexpr int kKindEMail = 3;
inline constexpr int kKindFax = 4;
inline constexpr int kKindOther = 5;
inline constexpr int kKindWWW = 6;
inline constexpr int kKindCount = 7;

inline constexpr int kNumberTypeInternational = 145;
inline constexpr int kNumberTypeOther = 129;

// One contact: a name in one memory and, per kind, the last number of that kind. Columns in the
// order the grid and the file know them.
struct Contact {
    int index = 0;  // cell of the first record read, or the cell chosen when added
    QString name;
    QString mobile;
    QString home;
    QString work;
    QString fax;
    QString other;
    int numFormat = 0;  // 145 or 129; 0 (empty) after a file load
    QString email;
    int mediaType = 0;  // memory code: 1 phone, 0 SIM
    int id = 0;         // unique within the tables; links the contact's number rows
    int local = 0;      // 1 when the contact came from a phonebook file
    QString www;

    // The column that shows numbers of `kind`; kinds outside 0..6 have none (nullptr).
    QString* KindColumn(int kind);
    const QString* KindColumn(int kind) const;
    void ClearKindColumns();
};

// One number (or text) of a contact, with the cell it lives in.
struct NumberRow {
    int id = 0;  // the owning contact's id
    QString num;
    int type = 0;  // kind 0..6
    int index = 0;
    int mediaType = 0;
    int numFormat = kNumberTypeOther;
};

// What a table tells its views. Every row number is a position in the table's full row order
// (filters do not renumber rows). Between BeginReset and EndReset nothing else is reported;
// a frozen table reports its whole bulk change as one reset.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void BeginReset() {}
    virtual void EndReset() {}
    virtual void BeginInsert(int /*row*/) {}
    virtual void EndInsert() {}
    virtual void BeginRemove(int /*row*/) {}
    virtual void EndRemove() {}
    virtual void RowChanged(int /*row*/) {}
    virtual void CurrentChanged(int /*row*/) {}
    // The filter was switched or its value changed; visible rows must be re-evaluated.
    virtual void FilterChanged() {}
};

// Rows kept in order, a current row, an optional filter, an open/closed state and the
// notifications above. Every post (append, insert, update) and delete calls the modified hook,
// which the store uses for PhonebookModified.
template <typename Row>
class RowTable {
public:
    bool IsOpen() const { return m_open; }
    // Opening and closing discard the rows (a closed table has none).
    void Open();
    void Close();

    int Count() const { return static_cast<int>(m_rows.size()); }
    const Row& At(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const std::vector<Row>& Rows() const { return m_rows; }

    int Append(const Row& row);
    void Insert(int position, const Row& row);
    void Update(int row, const Row& value);
    void Remove(int row);

    // The current row (a position in Rows()), -1 when none.
    int Current() const { return m_current; }
    void SetCurrent(int row);
    // First visible row, or -1.
    int First() const;

    bool FilterOn() const { return m_filterOn; }
    bool IsVisible(int row) const { return !m_filterOn || Matches(At(row)); }
    std::vector<int> VisibleRows() const;

    // A frozen table reports nothing until Unfreeze, which reports one reset. Nestable.
    void Freeze();
    void Unfreeze();
    bool Frozen() const { return m_frozen > 0; }

    void AddObserver(TableObserver* observer) { m_observers.push_back(observer); }
    void RemoveObserver(TableObserver* observer);
    void SetModifiedHook(std::function<void()> hook) { m_modified = std::move(hook); }

protected:
    virtual ~RowTable() = default;
    virtual bool Matches(const Row& row) const = 0;
    virtual void IndexInvalidated() = 0;
    virtual void Appended(int row) = 0;
    // Whether an update changes what the lookup indexes are keyed on.
    virtual bool KeysDiffer(const Row& before, const Row& after) const = 0;
    void SetFilterOn(bool on) { m_filterOn = on; }
    void NotifyFilter();
    template <typename F>
    void Notify(F&& f) {
        if (m_frozen == 0)
            for (auto* o : m_observers) f(*o);
    }

private:
    void Touched() {
        if (m_modified) m_modified();
    }

    std::vector<Row> m_rows;
    std::vector<TableObserver*> m_observers;
    std::function<void()> m_modified;
    int m_current = -1;
    int m_frozen = 0;
    bool m_open = true;
    bool m_filterOn = false;
};

// RxMemoryData1: the contacts of both memories, phone memory block first.
class ContactTable final : public RowTable<Contact> {
public:
    // Contact filter: only contacts of `memory` are visible while on. The contact that was
    // current stays current when still visible, else the first visible row becomes current.
    void SetPhonebookFilter(bool on, int memory);
    int FilterMemory() const { return m_filterMemory; }

    // Row of the contact with this id, -1 when none.
    int FindById(int id) const;
    // Row of the first contact of `memory` named exactly `name` (case-sensitive), -1 when none.
    int FindByName(int memory, const QString& name) const;
    // Where a new contact of `memory` with cell `index` goes: before the first contact of the
    // same memory with a larger index, or before the first contact of a memory that comes later
    // (phone block first, SIM after); else at the end.
    int InsertPosition(int memory, int index) const;

private:
    bool Matches(const Contact& row) const override { return row.mediaType == m_filterMemory; }
    void IndexInvalidated() override { m_indexValid = false; }
    bool KeysDiffer(const Contact& a, const Contact& b) const override {
        return a.id != b.id || a.name != b.name || a.mediaType != b.mediaType;
    }
    void Appended(int row) override;
    void BuildIndex() const;

    int m_filterMemory = 0;
    mutable bool m_indexValid = false;
    mutable QHash<int, int> m_byId;
    mutable QHash<QString, int> m_byName[2];
};

// mdNumbers: every number of every contact.
class NumberTable final : public RowTable<NumberRow> {
public:
    // Number filter: only rows of contact `id` are visible while on. The filter is re-applied
    // only when switched on.
    void SetNumbersFilter(bool on, int id);
    int FilterId() const { return m_filterId; }

    // Rows of contact `id` in table order, whatever the filter.
    std::vector<int> RowsOf(int id) const;
    // Row of the number with this memory and cell, -1 when none (first in table order).
    int FindByCell(int memory, int index) const;
    // First row whose "Num" is exactly `num`, -1 when none.
    int FindByNumber(const QString& num) const;

private:
    bool Matches(const NumberRow& row) const override { return row.id == m_filterId; }
    void IndexInvalidated() override { m_indexValid = false; }
    bool KeysDiffer(const NumberRow& a, const NumberRow& b) const override { return a.id != b.id || a.num != b.num; }
    void Appended(int row) override;
    void BuildIndex() const;

    int m_filterId = 0;
    mutable bool m_indexValid = false;
    mutable QHash<int, std::vector<int>> m_byId;
    mutable QHash<QString, int> m_byNumber;
};

// The filter state and current rows of both tables, for operations that must walk everything
// and put the views back as they were.
class SavedTableState {
public:
    SavedTableState(ContactTable& contacts, NumberTable& numbers);
    // Restores the filters and the current contact (by id, when it still exists).
    ~SavedTableState();
    SavedTableState(const SavedTableState&) = delete;
    SavedTableState& operator=(const SavedTableState&) = delete;

private:
    ContactTable& m_contacts;
    NumberTable& m_numbers;
    bool m_contactFilter;
    int m_contactMemory;
    bool m_numberFilter;
    int m_numberId;
    int m_currentId;
};

}  // namespace hd::phonebook
