#include "messages/SmsTable.h"

#include <algorithm>

namespace hd::messages {

void SMSData::Open() {
    if (m_open) return;
    Notify([](auto& o) { o.BeginReset(); });
    m_rows.clear();
    m_open = true;
    m_current = -1;
    Notify([](auto& o) { o.EndReset(); });
}

void SMSData::Close() {
    Notify([](auto& o) { o.BeginReset(); });
    m_rows.clear();
    m_open = false;
    m_current = -1;
    Notify([](auto& o) { o.EndReset(); });
}

int SMSData::Append(const SmsRow& row) {
    const int position = Count();
    Notify([&](auto& o) { o.BeginInsert(position); });
    m_rows.push_back(row);
    Notify([](auto& o) { o.EndInsert(); });
    return position;
}

void SMSData::Update(int row, const SmsRow& value) {
    m_rows[static_cast<std::size_t>(row)] = value;
    Notify([&](auto& o) { o.RowChanged(row); });
}

void SMSData::Remove(int row) {
    Notify([&](auto& o) { o.BeginRemove(row); });
    m_rows.erase(m_rows.begin() + row);
    Notify([](auto& o) { o.EndRemove(); });
    if (m_current >= Count()) m_current = Count() - 1;
    if (m_current >= 0 && !IsVisible(m_current)) m_current = First();
    Notify([&](auto& o) { o.CurrentChanged(m_current); });
}

void SMSData::SetCurrent(int row) {
    m_current = row >= 0 && row < Count() ? row : -1;
    Notify([&](auto& o) { o.CurrentChanged(m_current); });
}

int SMSData::First() const {
    for (int i = 0; i < Count(); ++i)
        if (IsVisible(i)) return i;
    return -1;
}

void SMSData::SetMessageMemoryFilter(bool on, int memory) {
    m_filterOn = on;
    m_filterMemory = memory;
    Notify([](auto& o) { o.FilterChanged(); });
    SetCurrent(First());
}

std::vector<int> SMSData::VisibleRows() const {
    std::vector<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (IsVisible(i)) rows.push_back(i);
    return rows;
}

int SMSData::FindPart(const SmsRow& like, int partNo) const {
    for (int i = 0; i < Count(); ++i) {
        const SmsRow& r = At(i);
        if (r.mediaType == like.mediaType && r.num == like.num && r.partId == like.partId && r.partNo == partNo)
            return i;
    }
    return -1;
}

void SMSData::Freeze() {
    if (m_frozen++ == 0)
        for (auto* o : m_observers) o->BeginReset();
}

void SMSData::Unfreeze() {
    if (m_frozen == 0) return;
    if (--m_frozen == 0)
        for (auto* o : m_observers) o->EndReset();
}

void SMSData::RemoveObserver(phonebook::TableObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace hd::messages
