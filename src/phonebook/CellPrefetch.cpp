#include "phonebook/CellPrefetch.h"

#include <algorithm>

#include "base/UserDialogs.h"
#include "phone/PhonebookCommands.h"
#include "phone/SessionDialogs.h"

namespace hd::phonebook {

using base::ResultCode;
namespace rc = base::rc;

namespace {

constexpr int kFirstWindow = 20;
constexpr int kCodeInvalidIndex = 40;
// Answers are kept to half the answer buffer: a window's cells may be longer than those before.
constexpr std::size_t kAnswerBudget = phone::kRangeAnswerCapacity / 2;

bool MultiNumberCells(const phone::Session& session, int memory) {
    return session.handsetGeneration == 2 && memory == phone::kMemoryPhone;
}

// The first occupied cell at or after `start`, read as the loader reads a cell.
ResultCode ReadCell(phone::Session& session, int memory, int start,
                    std::vector<phone::PhonebookEntry>& list) {
    const auto& info = session.phonebookInfo[phone::kMemoryPhone];
    return phone::Retry(session, 3, 100, [&] {
        list.clear();
        return MultiNumberCells(session, memory)
                   ? phone::GetEntryInfo1(session, start, list, info.maxNumberLength, info.maxTextLength)
                   : phone::GetEntryInfo(session, start, list);
    });
}

}  // namespace

void CellPrefetch::Read(phone::Session& session, int memory, int used, base::Progress& progress) {
    *this = CellPrefetch();
    if (session.link.State().readMode != link::ReadMode::Auto || used <= 0) return;
    const auto& range = session.phonebookInfo[memory == phone::kMemorySim ? 0 : 1];
    const int first = std::max(1, range.firstIndex);
    const int last = range.lastIndex;
    if (last < first) return;
    const auto& limits = session.phonebookInfo[phone::kMemoryPhone];

    int window = kFirstWindow;
    // Lowered when a handset cuts its answer; kept for the session, so the cut is met once.
    int ceiling = session.rangeWindowCeiling > 0 ? session.rangeWindowCeiling : last - first + 1;
    bool byCells = session.rangeReadsRefused;
    bool anyRange = false;
    int found = 0;
    int cursor = first;
    auto covered = [&](std::vector<phone::PhonebookEntry>&& cell) {
        m_cells.push_back(std::move(cell));
        ++found;
    };
    // Cell by cell from `cursor` through `end` (or on to the memory's end); false when a cell read
    // failed: the loader meets that failure itself, with its question, from the covered end on.
    auto readCells = [&](int end) {
        while (cursor <= end && found < used) {
            std::vector<phone::PhonebookEntry> list;
            const ResultCode result = ReadCell(session, memory, cursor, list);
            ++m_cellReads;
            if (result == kCodeInvalidIndex) {
                m_coveredEnd = last;
                cursor = last + 1;
                return true;
            }
            if (result != rc::kOk || list.empty()) return false;
            const int index = list.front().index;
            covered(std::move(list));
            m_coveredEnd = index;
            cursor = index + 1;
        }
        return true;
    };

    while (found < used && cursor <= last) {
        if (progress.AbortRequested()) break;
        progress.SetLabels({}, base::Format(session.texts, 76, found, used));
        progress.SetBar(used, found);
        if (byCells) {
            if (!readCells(last)) break;
            continue;
        }
        const int end = std::min(last, cursor + std::min(window, ceiling) - 1);
        phone::RangeCells cells;
        phone::RangeAnswer outcome = phone::RangeAnswer::Malformed;
        std::size_t answerBytes = 0;
        const ResultCode result = phone::GetEntryRange(
            session, cursor, end, cells, outcome, limits.maxNumberLength, limits.maxTextLength, answerBytes);
        ++m_rangeCommands;
        if (result == rc::kOk && outcome == phone::RangeAnswer::Whole) {
            anyRange = true;
            for (auto& cell : cells) covered(std::move(cell));
            m_coveredEnd = end;
            cursor = end + 1;
            // Grow while answers come whole, as far as the longest cells seen so far allow.
            const std::size_t perCell = cells.empty() ? 0 : answerBytes / cells.size() + 1;
            const int fits = perCell == 0 ? window * 2 : static_cast<int>(kAnswerBudget / perCell);
            window = std::max(1, std::min(window * 2, fits));
            continue;
        }
        ++m_fallbackWindows;
        if (result == rc::kOk && outcome == phone::RangeAnswer::Refused) {
            // This handset does not take ranges: the rest goes cell by cell, and so do later reads.
            session.rangeReadsRefused = true;
            byCells = true;
        } else if (outcome == phone::RangeAnswer::Cut || result != rc::kOk) {
            ceiling = std::max(1, (end - cursor + 1) / 2);
            window = ceiling;
            session.rangeWindowCeiling = ceiling;
        }
        if (!readCells(end)) break;
    }
    progress.SetBar(used, found);

    if (found < used && cursor > last && anyRange) {
        // The memory ended short of its used count: a range answer may have left out a cell.
        m_distrusted = true;
        m_cells.clear();
        m_coveredEnd = 0;
    }
}

bool CellPrefetch::Take(int& next, std::vector<phone::PhonebookEntry>& list) {
    while (m_taken < m_cells.size() && m_cells[m_taken].front().index < next) ++m_taken;
    if (m_taken < m_cells.size()) {
        list = m_cells[m_taken++];
        return true;
    }
    if (next <= m_coveredEnd) next = m_coveredEnd + 1;
    return false;
}

}  // namespace hd::phonebook
