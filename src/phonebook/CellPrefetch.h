#pragma once

#include <cstddef>
#include <vector>

#include "base/Prompter.h"
#include "phone/PhonebookTypes.h"
#include "phone/Session.h"

namespace hd::phonebook {

// The occupied cells of one memory read ahead in ranges ("AT+CPBR=first,last"), for the loader
// to take in cell order instead of reading each cell with its own command.
//
// Windows start at 20 cells and double while their answers come whole, bounded so an answer stays
// well inside the answer buffer. A window whose answer is refused, cut or malformed is read again
// cell by cell with the same reads the loader makes; after a refusal the rest of the memory is read
// cell by cell too. Reading stops once the memory's used count has been found. A covered part of
// the memory is known exactly: the loader gets its cells from here and reads by cells only past it.
//
// A handset whose range answer leaves out an occupied cell is found out by the count: when the end
// of the memory is reached with fewer cells than the memory reports used, nothing read in ranges is
// trusted and the loader reads the whole memory cell by cell, as in ReadMode cell.
class CellPrefetch {
  public:
    // Reads ahead in the selected memory `memory` (SelectMedia done) that reports `used` cells.
    // Does nothing in ReadMode cell or when the memory's cell range is unknown. Progress shows the
    // cells found so far against `used`; an abort stops reading ahead.
    void Read(phone::Session& session, int memory, int used, base::Progress& progress);

    // The next occupied cell at or after `next` when it lies in the covered part; `next` is moved
    // past the covered part once it holds no more cells. False: read from `next` cell by cell.
    bool Take(int& next, std::vector<phone::PhonebookEntry>& list);

    // Cells read ahead and not taken yet: an abort keeps them, as it keeps a record in progress.
    bool Pending() const { return m_taken < m_cells.size(); }

    // What reading ahead cost, for benchmarks and tests.
    int RangeCommands() const { return m_rangeCommands; }
    int CellReads() const { return m_cellReads; }
    // Windows whose answer was refused, cut or malformed and were read cell by cell.
    int FallbackWindows() const { return m_fallbackWindows; }
    // True when a range answer missed a cell and everything was dropped.
    bool Distrusted() const { return m_distrusted; }

  private:
    std::vector<std::vector<phone::PhonebookEntry>> m_cells;
    std::size_t m_taken = 0;
    int m_coveredEnd = 0;
    int m_rangeCommands = 0;
    int m_cellReads = 0;
    int m_fallbackWindows = 0;
    bool m_distrusted = false;
};

}  // namespace hd::phonebook
