#pragma once

#include "organizer/RowList.h"

#include <QString>

namespace hd::organizer {

// Widths the call-history columns keep, in characters.
inline constexpr int kNumLimit = 60;
inline constexpr int kNameLimit = 100;
inline constexpr int kCallDateLimit = 30;

// One row of mdCallHistory.
struct CallRow {
    int index = 0;  // as the delete command takes it: the position in its list on newer handsets
    QString callService;
    QString num;
    QString name;
    int realCallType = 0;  // 1 missed, 2 received, 3 dialled
    QString callDate;
    int service = 0;   // the number behind callService
    int position = 0;  // 1-based place in its list, in the handset's order
};

// mdCallHistory with its list filter.
class CallHistoryTable final : public RowList<CallRow> {
public:
    // SetCallListFilter: while on, only rows of `list` are visible.
    void SetCallListFilter(bool on, int list) {
        m_filterOn = on;
        m_filterList = list;
        Notify([](RowListObserver& o) { o.FilterChanged(); });
    }
    bool FilterOn() const { return m_filterOn; }
    int FilterList() const { return m_filterList; }
    bool IsVisible(int row) const { return !m_filterOn || At(row).realCallType == m_filterList; }
    int VisibleCount() const {
        int n = 0;
        for (int r = 0; r < Count(); ++r) n += IsVisible(r) ? 1 : 0;
        return n;
    }

private:
    bool m_filterOn = false;
    int m_filterList = 0;
};

}  // namespace hd::organizer
