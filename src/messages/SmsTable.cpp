/*
 * Holds every message part in one vector and keeps attached observers in step: each mutation is
 * wrapped in begin/end notifications, and Freeze/Unfreeze turn everything between them into one
 * reset. The memory filter only hides rows, and the current row is moved so it stays on a visible
 * one. MessageParts decides which rows form one long message, and Messages uses it to partition
 * all rows, so every caller groups parts the same way.
 */
#include "messages/SmsTable.h"

#include "messages/SmsDate.h"

#include <algorithm>

namespace hd::messages {

void SMSData::Open() {
    // Opening an already open table does nothing and keeps its rows; Close always resets, even
    // when already closed.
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
    // Taken before the push, so it equals the new row's position.
    const int position = Count();
    Notify([&](auto& o) { o.BeginInsert(position); });
    m_rows.push_back(row);
    Notify([](auto& o) { o.EndInsert(); });
    return position;
}

void SMSData::Update(int row, const SmsRow& value) {
    // `row` must be an existing position.
    m_rows[static_cast<std::size_t>(row)] = value;
    Notify([&](auto& o) { o.RowChanged(row); });
}

void SMSData::Remove(int row) {
    Notify([&](auto& o) { o.BeginRemove(row); });
    m_rows.erase(m_rows.begin() + row);
    Notify([](auto& o) { o.EndRemove(); });
    // Clamps a current row past the end to the last row, e.g. current 2 of three rows, remove row
    // 2: current becomes 1; a hidden result moves to the first visible row or -1. Observers hear
    // of the current row even when it did not change.
    if (m_current >= Count()) m_current = Count() - 1;
    if (m_current >= 0 && !IsVisible(m_current)) m_current = First();
    Notify([&](auto& o) { o.CurrentChanged(m_current); });
}

void SMSData::SetCurrent(int row) {
    // Any position outside the table clears the current row to -1.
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
    // After the filter changes, the first row that passes becomes current, or -1 when none does.
    SetCurrent(First());
}

std::vector<int> SMSData::VisibleRows() const {
    std::vector<int> rows;
    for (int i = 0; i < Count(); ++i)
        if (IsVisible(i)) rows.push_back(i);
    return rows;
}

namespace {

// Parts of one long message reach the handset close together; a gap longer than this between
// two candidates (in time stamp order) starts another message.
constexpr qint64 kPartGapSeconds = 3600;

// A row whose part number is 0 or above its total is treated as a single message.
bool IsPart(const SmsRow& r) { return r.partTotal >= 2 && r.partNo >= 1 && r.partNo <= r.partTotal; }

bool SameKey(const SmsRow& a, const SmsRow& b) {
    return a.mediaType == b.mediaType && a.num == b.num && a.partId == b.partId && a.partTotal == b.partTotal;
}

bool DistinctParts(const std::vector<int>& rows, const SMSData& sms) {
    // Sized partTotal+1 so part numbers index directly; SameKey makes every row share partTotal
    // and IsPart keeps partNo within 1..partTotal. `rows` must not be empty.
    std::vector<bool> seen(static_cast<std::size_t>(sms.At(rows.front()).partTotal) + 1, false);
    for (const int r : rows) {
        const auto no = static_cast<std::size_t>(sms.At(r).partNo);
        if (seen[no]) return false;
        seen[no] = true;
    }
    return true;
}

}  // namespace

std::vector<int> SMSData::MessageParts(int row) const {
    const SmsRow& like = At(row);
    if (!IsPart(like)) return {row};
    std::vector<int> candidates;
    // The scan includes `row` itself, so the candidates always hold it.
    for (int i = 0; i < Count(); ++i)
        if (IsPart(At(i)) && SameKey(At(i), like)) candidates.push_back(i);
    std::vector<int> set = candidates;
    // Time stamps, where every candidate has one, split candidates that arrived far apart.
    std::vector<std::pair<QDateTime, int>> timed;
    for (const int i : candidates) {
        const QDateTime when = ParseSmsDate(At(i).smsDate);
        // One undated candidate leaves `timed` short, which skips the time split and keeps all
        // candidates.
        if (!when.isValid()) break;
        timed.emplace_back(when, i);
    }
    if (timed.size() == candidates.size()) {
        std::sort(timed.begin(), timed.end(), [this](const auto& a, const auto& b) {
            // Equal stamps fall back to slot order so the order is fixed.
            return a.first != b.first ? a.first < b.first : At(a.second).index < At(b.second).index;
        });
        std::vector<int> cluster;
        for (std::size_t k = 0; k < timed.size(); ++k) {
            // A gap over an hour closes a cluster: kept if it holds `row`, otherwise dropped. With
            // candidates at 10:00, 10:01 and 14:00 and `row` the 14:00 one, the set is just that
            // row. With `row` the 10:00 one, the loop stops with {10:00, 10:01}.
            if (k > 0 && timed[k - 1].first.secsTo(timed[k].first) > kPartGapSeconds) {
                if (std::find(cluster.begin(), cluster.end(), row) != cluster.end()) break;
                cluster.clear();
            }
            cluster.push_back(timed[k].second);
        }
        set = cluster;
    }
    std::vector<int> parts(static_cast<std::size_t>(like.partTotal), -1);
    // Two candidates for one part number: which parts go together cannot be told, and joining
    // the wrong ones would show one message's text as another's. Each stands alone then.
    if (!DistinctParts(set, *this)) set = {row};
    // Absent parts stay -1: partTotal 3, rows 5 (part 1) and 9 (part 3) give {5, -1, 9}.
    for (const int i : set) parts[static_cast<std::size_t>(At(i).partNo - 1)] = i;
    return parts;
}

// First row matching both memory and slot.
int SMSData::RowOf(int memory, int index) const {
    for (int i = 0; i < Count(); ++i)
        if (At(i).mediaType == memory && At(i).index == index) return i;
    return -1;
}

std::vector<std::vector<int>> SMSData::Messages() const {
    std::vector<std::vector<int>> out;
    std::vector<bool> used(m_rows.size(), false);
    for (int i = 0; i < Count(); ++i) {
        if (used[static_cast<std::size_t>(i)]) continue;
        std::vector<int> message;
        // MessageParts groups relative to the row asked about, so a part may already belong to an
        // earlier message; such rows are skipped rather than placed twice.
        for (const int r : MessageParts(i)) {
            if (r < 0 || used[static_cast<std::size_t>(r)]) continue;
            used[static_cast<std::size_t>(r)] = true;
            message.push_back(r);
        }
        // Keeps each row in exactly one list, even when nothing of its group is left.
        if (message.empty()) {
            used[static_cast<std::size_t>(i)] = true;
            message.push_back(i);
        }
        out.push_back(std::move(message));
    }
    return out;
}

void SMSData::Freeze() {
    // Freezes nest: only the first sends BeginReset, Notify stays silent while frozen, and only
    // the matching last Unfreeze sends EndReset, so views reload once. An Unfreeze with no Freeze
    // is ignored.
    if (m_frozen++ == 0)
        for (auto* o : m_observers) o->BeginReset();
}

void SMSData::Unfreeze() {
    if (m_frozen == 0) return;
    if (--m_frozen == 0)
        for (auto* o : m_observers) o->EndReset();
}

void SMSData::RemoveObserver(phonebook::TableObserver* observer) {
    // Removes every registration of this observer.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace hd::messages
