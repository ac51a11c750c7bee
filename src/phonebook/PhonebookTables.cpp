/*
 * Implements the row tables behind the contact grid and the number list: an ordered vector of rows
 * with a current row, a filter, observer notifications and a modified hook, plus each table's
 * lookup indexes. Every change notifies observers (unless frozen), then extends or drops the
 * index, then calls the modified hook. The const finders rebuild indexes lazily. Append extends a
 * valid index in place, while insert, remove and key-changing updates drop it. SavedTableState
 * snapshots the filters and the current contact id and restores them in its destructor.
 */
#include "phonebook/PhonebookTables.h"

#include <algorithm>

namespace hd::phonebook {

QString* Contact::KindColumn(int kind) {
    switch (kind) {
        case kKindMobile: return &mobile;
        case kKindWork: return &work;
        case kKindHome: return &home;
        case kKindEMail: return &email;
        case kKindFax: return &fax;
        case kKindOther: return &other;
        case kKindWWW: return &www;
        default: return nullptr;
    }
}

// The const overload reuses the non-const switch and never writes through the pointer it gets.
const QString* Contact::KindColumn(int kind) const { return const_cast<Contact*>(this)->KindColumn(kind); }

void Contact::ClearKindColumns() {
    // Every kind from 0 to kKindCount-1 has a column, so this loop never reaches the nullptr case.
    for (int kind = 0; kind < kKindCount; ++kind) KindColumn(kind)->clear();
}

template <typename Row>
void RowTable<Row>::Open() {
    // Open and Close differ only in m_open: both drop the rows, clear the current row and
    // invalidate the index inside one reset.
    Notify([](TableObserver& o) { o.BeginReset(); });
    m_rows.clear();
    m_current = -1;
    m_open = true;
    IndexInvalidated();
    Notify([](TableObserver& o) { o.EndReset(); });
}

template <typename Row>
void RowTable<Row>::Close() {
    Notify([](TableObserver& o) { o.BeginReset(); });
    m_rows.clear();
    m_current = -1;
    m_open = false;
    IndexInvalidated();
    Notify([](TableObserver& o) { o.EndReset(); });
}

template <typename Row>
int RowTable<Row>::Append(const Row& row) {
    const int position = Count();
    Notify([&](TableObserver& o) { o.BeginInsert(position); });
    m_rows.push_back(row);
    // A row added at the end shifts no other position, so Appended can extend a valid index
    // instead of dropping it.
    Appended(position);
    Notify([](TableObserver& o) { o.EndInsert(); });
    Touched();
    return position;
}

template <typename Row>
void RowTable<Row>::Insert(int position, const Row& row) {
    // Out-of-range positions are clamped, and inserting at the end goes through Append so the
    // index survives.
    position = std::clamp(position, 0, Count());
    if (position == Count()) {
        Append(row);
        return;
    }
    Notify([&](TableObserver& o) { o.BeginInsert(position); });
    m_rows.insert(m_rows.begin() + position, row);
    // Rows at or after the position move down one, so the current index follows its row.
    if (m_current >= position) ++m_current;
    IndexInvalidated();
    Notify([](TableObserver& o) { o.EndInsert(); });
    Touched();
}

template <typename Row>
void RowTable<Row>::Update(int row, const Row& value) {
    Row& stored = m_rows[static_cast<std::size_t>(row)];
    // The index is dropped only when a keyed field changes: id, name or memory for contacts, and
    // id or number for numbers.
    if (KeysDiffer(stored, value)) IndexInvalidated();
    stored = value;
    Notify([&](TableObserver& o) { o.RowChanged(row); });
    Touched();
}

template <typename Row>
void RowTable<Row>::Remove(int row) {
    Notify([&](TableObserver& o) { o.BeginRemove(row); });
    m_rows.erase(m_rows.begin() + row);
    IndexInvalidated();
    Notify([](TableObserver& o) { o.EndRemove(); });
    // The current row itself was removed: visible rows are searched from the same position
    // forward, then backward. Example: with rows 0..4 and current 2 removed, the old row 3 (now 2)
    // becomes current when visible. With no visible row left, current becomes -1.
    if (m_current == row) {
        // Like a dataset cursor: the next row becomes current, or the previous at the end.
        int next = -1;
        for (int r = row; r < Count() && next < 0; ++r)
            if (IsVisible(r)) next = r;
        for (int r = row - 1; r >= 0 && next < 0; --r)
            if (IsVisible(r)) next = r;
        m_current = next;
        Notify([&](TableObserver& o) { o.CurrentChanged(m_current); });
    } else if (m_current > row) {
        --m_current;
    }
    Touched();
}

template <typename Row>
void RowTable<Row>::SetCurrent(int row) {
    // Invalid rows become -1, and nothing is reported when the current row stays the same.
    if (row < -1 || row >= Count()) row = -1;
    if (row == m_current) return;
    m_current = row;
    Notify([&](TableObserver& o) { o.CurrentChanged(row); });
}

template <typename Row>
int RowTable<Row>::First() const {
    for (int r = 0; r < Count(); ++r)
        if (IsVisible(r)) return r;
    return -1;
}

template <typename Row>
std::vector<int> RowTable<Row>::VisibleRows() const {
    std::vector<int> rows;
    for (int r = 0; r < Count(); ++r)
        if (IsVisible(r)) rows.push_back(r);
    return rows;
}

template <typename Row>
void RowTable<Row>::Freeze() {
    // Only the outermost Freeze reports BeginReset, directly and not through Notify, which stays
    // silent while m_frozen is nonzero.
    if (m_frozen++ == 0)
        for (auto* o : m_observers) o->BeginReset();
}

template <typename Row>
void RowTable<Row>::Unfreeze() {
    // An Unfreeze without a matching Freeze is ignored, so the count never goes negative.
    if (m_frozen == 0) return;
    if (--m_frozen == 0)
        for (auto* o : m_observers) o->EndReset();
}

template <typename Row>
void RowTable<Row>::RemoveObserver(TableObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

template <typename Row>
void RowTable<Row>::NotifyFilter() {
    Notify([](TableObserver& o) { o.FilterChanged(); });
}

// The template members are defined in this file, so both row types are instantiated explicitly
// here.
template class RowTable<Contact>;
template class RowTable<NumberRow>;

void ContactTable::SetPhonebookFilter(bool on, int memory) {
    // The current contact is remembered by id before the filter changes. It stays current when
    // still visible; otherwise the first visible row becomes current.
    const int currentId = Current() >= 0 ? At(Current()).id : -1;
    m_filterMemory = memory;
    SetFilterOn(on);
    NotifyFilter();
    const int row = currentId >= 0 ? FindById(currentId) : -1;
    SetCurrent(row >= 0 && IsVisible(row) ? row : First());
}

void ContactTable::Appended(int row) {
    if (!m_indexValid) return;
    const Contact& contact = At(row);
    // An appended row has the highest position, so a name that is already indexed keeps its
    // earlier row, as in BuildIndex.
    m_byId.insert(contact.id, row);
    if (contact.mediaType == 0 || contact.mediaType == 1) {
        auto& names = m_byName[contact.mediaType];
        if (!names.contains(contact.name)) names.insert(contact.name, row);
    }
}

void ContactTable::BuildIndex() const {
    m_byId.clear();
    m_byName[0].clear();
    m_byName[1].clear();
    for (int r = Count() - 1; r >= 0; --r) {  // backwards, so the first row wins
        const Contact& contact = At(r);
        m_byId.insert(contact.id, r);
        // Only memories 0 and 1 are indexed by name; FindByName scans for any other mediaType.
        if (contact.mediaType == 0 || contact.mediaType == 1) m_byName[contact.mediaType].insert(contact.name, r);
    }
    m_indexValid = true;
}

int ContactTable::FindById(int id) const {
    if (!m_indexValid) BuildIndex();
    return m_byId.value(id, -1);
}

int ContactTable::FindByName(int memory, const QString& name) const {
    // Memory codes other than 0 and 1 have no name index and are searched in table order.
    if (memory != 0 && memory != 1) {
        for (int r = 0; r < Count(); ++r)
            if (At(r).mediaType == memory && At(r).name == name) return r;
        return -1;
    }
    if (!m_indexValid) BuildIndex();
    return m_byName[memory].value(name, -1);
}

int ContactTable::InsertPosition(int memory, int index) const {
    // Phone memory (1) comes before the SIM (0).
    auto blockRank = [](int mediaType) { return mediaType == 1 ? 0 : 1; };
    for (int r = 0; r < Count(); ++r) {
        const Contact& contact = At(r);
        // Example: with rows phone 3, phone 7 and SIM 2, inserting phone 5 returns 1 (before phone
        // 7), and inserting SIM 1 returns 2.
        if (contact.mediaType == memory && contact.index > index) return r;
        if (blockRank(contact.mediaType) > blockRank(memory)) return r;
    }
    return Count();
}

void NumberTable::SetNumbersFilter(bool on, int id) {
    m_filterId = id;
    const bool wasOn = FilterOn();
    SetFilterOn(on);
    // Observers hear of the change only when the filter is or was on; changing the id while it
    // stays off is silent.
    if (on || wasOn) NotifyFilter();
}

void NumberTable::Appended(int row) {
    if (!m_indexValid) return;
    const NumberRow& number = At(row);
    // The new row has the largest position, so pushing it keeps each id's list in table order, and
    // a number that is already indexed keeps its earlier row.
    m_byId[number.id].push_back(row);
    if (!m_byNumber.contains(number.num)) m_byNumber.insert(number.num, row);
}

void NumberTable::BuildIndex() const {
    m_byId.clear();
    m_byNumber.clear();
    for (int r = 0; r < Count(); ++r) {
        const NumberRow& number = At(r);
        m_byId[number.id].push_back(r);
        if (!m_byNumber.contains(number.num)) m_byNumber.insert(number.num, r);
    }
    m_indexValid = true;
}

std::vector<int> NumberTable::RowsOf(int id) const {
    if (!m_indexValid) BuildIndex();
    return m_byId.value(id);
}

// This is a linear scan, since the cell is not an index key; it reads the rows directly and so
// ignores index state.
int NumberTable::FindByCell(int memory, int index) const {
    for (int r = 0; r < Count(); ++r)
        if (At(r).mediaType == memory && At(r).index == index) return r;
    return -1;
}

int NumberTable::FindByNumber(const QString& num) const {
    if (!m_indexValid) BuildIndex();
    return m_byNumber.value(num, -1);
}

// The current contact is saved by id, because positions can shift while the guard is alive.
SavedTableState::SavedTableState(ContactTable& contacts, NumberTable& numbers)
    : m_contacts(contacts),
      m_numbers(numbers),
      m_contactFilter(contacts.FilterOn()),
      m_contactMemory(contacts.FilterMemory()),
      m_numberFilter(numbers.FilterOn()),
      m_numberId(numbers.FilterId()),
      m_currentId(contacts.Current() >= 0 ? contacts.At(contacts.Current()).id : -1) {}

SavedTableState::~SavedTableState() {
    // Filters are reset only when they differ, so an unchanged view gets no FilterChanged
    // notification.
    if (m_numbers.FilterOn() != m_numberFilter || m_numbers.FilterId() != m_numberId)
        m_numbers.SetNumbersFilter(m_numberFilter, m_numberId);
    if (m_contacts.FilterOn() != m_contactFilter || m_contacts.FilterMemory() != m_contactMemory)
        m_contacts.SetPhonebookFilter(m_contactFilter, m_contactMemory);
    // When the saved contact was deleted or is filtered out, the current row stays whatever the
    // filter restore chose.
    if (m_currentId >= 0) {
        const int row = m_contacts.FindById(m_currentId);
        if (row >= 0 && m_contacts.IsVisible(row)) m_contacts.SetCurrent(row);
    }
}

}  // namespace hd::phonebook
