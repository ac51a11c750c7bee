#pragma once

#include <algorithm>
#include <vector>

namespace hd::organizer {

// What a row list tells its views. Row numbers are positions in the list's full order (a filter
// does not renumber rows).
class RowListObserver {
public:
    virtual ~RowListObserver() = default;
    virtual void BeginReset() {}
    virtual void EndReset() {}
    virtual void BeginInsert(int /*row*/) {}
    virtual void EndInsert() {}
    virtual void BeginRemove(int /*row*/) {}
    virtual void EndRemove() {}
    virtual void RowChanged(int /*row*/) {}
    virtual void FilterChanged() {}
};

// An in-memory table: rows in order, each with an id that stays with it (the editors' bookmark),
// an open/closed state, a current row and notifications. A frozen list reports one reset when
// it thaws.
template <typename Row>
class RowList {
public:
    bool IsOpen() const { return m_open; }
    void Open() { Reset(true); }
    void Close() { Reset(false); }

    int Count() const { return static_cast<int>(m_rows.size()); }
    const Row& At(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    int IdAt(int row) const { return m_ids[static_cast<std::size_t>(row)]; }
    // Row of the row with this id, -1 when it is gone.
    int FindId(int id) const {
        const auto it = std::find(m_ids.begin(), m_ids.end(), id);
        return it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin());
    }

    int Append(const Row& row) {
        const int position = Count();
        Notify([&](RowListObserver& o) { o.BeginInsert(position); });
        m_rows.push_back(row);
        m_ids.push_back(m_nextId++);
        Notify([](RowListObserver& o) { o.EndInsert(); });
        return position;
    }
    void Update(int row, const Row& value) {
        m_rows[static_cast<std::size_t>(row)] = value;
        Notify([&](RowListObserver& o) { o.RowChanged(row); });
    }
    void Remove(int row) {
        Notify([&](RowListObserver& o) { o.BeginRemove(row); });
        m_rows.erase(m_rows.begin() + row);
        m_ids.erase(m_ids.begin() + row);
        if (m_current > row || m_current >= Count()) --m_current;
        Notify([](RowListObserver& o) { o.EndRemove(); });
    }

    int Current() const { return m_current; }
    void SetCurrent(int row) { m_current = (row >= 0 && row < Count()) ? row : -1; }

    void Freeze() { ++m_frozen; }
    void Unfreeze() {
        if (m_frozen > 0 && --m_frozen == 0) {
            for (auto* o : m_observers) o->BeginReset();
            for (auto* o : m_observers) o->EndReset();
        }
    }

    void AddObserver(RowListObserver* observer) { m_observers.push_back(observer); }
    void RemoveObserver(RowListObserver* observer) {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    }

protected:
    template <typename F>
    void Notify(F&& f) {
        if (m_frozen == 0)
            for (auto* o : m_observers) f(*o);
    }

private:
    void Reset(bool open) {
        Notify([](RowListObserver& o) { o.BeginReset(); });
        m_rows.clear();
        m_ids.clear();
        m_current = -1;
        m_open = open;
        Notify([](RowListObserver& o) { o.EndReset(); });
    }

    std::vector<Row> m_rows;
    std::vector<int> m_ids;
    std::vector<RowListObserver*> m_observers;
    int m_nextId = 1;
    int m_current = -1;
    int m_frozen = 0;
    bool m_open = true;
};

}  // namespace hd::organizer
