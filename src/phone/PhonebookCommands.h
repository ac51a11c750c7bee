#pragma once

#include "base/ResultCode.h"
#include "phone/PhonebookTypes.h"
#include "phone/Session.h"

#include <string>
#include <string_view>
#include <vector>

namespace hd::phone {

// The phonebook commands ("+CPBS", "+CPBR", "+CPBW"). All but SelectMedia give 6 until a memory
// was selected on this link. Texts in the entries are UTF-8; they are converted to and from the
// handset's encoding here.

base::ResultCode SelectMedia(Session& session, int memory);
base::ResultCode GetSelectedMediaState(Session& session, PhonebookMemoryState& state);
base::ResultCode GetMediaInfo(Session& session, PhonebookMemoryInfo& info);
// Classic cells (one number): reads from `start` upwards and returns the first occupied cell.
// `reached`, when given, receives the cell the read ended at (the one returned, or the one that
// failed), so that a caller can pass a cell that cannot be read instead of asking it again.
base::ResultCode GetEntryInfo(Session& session, int start, std::vector<PhonebookEntry>& list,
                              int* reached = nullptr);
// Newer handsets: the first occupied cell from `start` upwards, one entry per slot.
base::ResultCode GetEntryInfo1(Session& session, int start, std::vector<PhonebookEntry>& list, int maxNumberLength,
                               int maxTextLength, int* reached = nullptr);
// The first element is written; its name may be shortened to fit the memory's text limit.
base::ResultCode SetEntryInfo(Session& session, int memory, int index, std::vector<PhonebookEntry>& list);
base::ResultCode SetEntryInfo1(Session& session, int memory, int index, std::vector<PhonebookEntry>& list);
// 0 = empty, -1 = occupied, other = error code.
base::ResultCode IsEntryEmpty(Session& session, int index);
base::ResultCode DeleteEntry(Session& session, int index);

// A text about to be written that the handset could not give back as it is: a double quote or a
// control character (the command cannot carry them), on an 8-bit
// handset a character without a byte there (it would be stored as '?'); in the name of a
// multi-number cell of the name-first layout a comma (reading that layout ends the name at the
// first comma, and the cell could no longer be read at all); anywhere a double quote or a control
// character (a line break), which a quoted text of a command line cannot hold. Returns the first
// such character (UTF-8), empty when the text reads back whole. `memory` is the memory written to.
std::string UnreadableCharacter(const Session& session, int memory, std::string_view text, bool isName);
// What the writes give for such a text, before anything is sent: the handset's own "invalid
// characters in text string".
inline constexpr base::ResultCode kUnreadableText = base::rc::kCmeBase + 25;
// Such a text is refused before anything is written, with this message: the text of
// kUnreadableText followed by the character in quotes.
std::string UnreadableTextMessage(const Session& session, const std::string& character);
// The handset's own "text string too long".
inline constexpr base::ResultCode kTextTooLong = base::rc::kCmeBase + 24;

// Answer parsers, pure, for tests and fuzzing.
base::ResultCode ParseMemoryState(const std::string& answer, PhonebookMemoryState& state);
base::ResultCode ParseMediaInfo(const std::string& answer, PhonebookMemoryInfo& info);

// A classic "+CPBR:" answer as it came from the wire (texts not converted yet).
struct RawEntry {
    PhonebookEntry entry;
    bool hasKind = false;
};
inline constexpr base::ResultCode kCellEmpty = -1;
// 0 with the entry, kCellEmpty when the answer holds no "+CPBR:", 7 when malformed. `step`
// receives the last parse step reached.
base::ResultCode ParseEntry(const std::string& answer, int phonebookVariant, RawEntry& raw, int& step);
// The slots of one newer cell as they came from the wire; names and kind-3 texts not converted.
base::ResultCode ParseEntry1(std::string answer, int phonebookVariant, int maxNumberLength, int maxTextLength,
                             std::vector<PhonebookEntry>& list);

// Range reads: "AT+CPBR=first,last" answers one "+CPBR:" line per occupied cell, each in the
// layout of a single cell read, and "OK". Only an answer that came whole is used: its final line
// "OK", nothing but "+CPBR:" lines before it, their indexes rising within first..last.
enum class RangeAnswer { Whole, Refused, Cut, Malformed };
// Splits a range answer into one single-cell answer per line ("\r\n<line>\r\n\r\nOK\r", as a
// read of that cell alone would bring it), so the cell parsers see exactly what they see there.
RangeAnswer SplitRangeAnswer(const std::string& answer, int first, int last, std::vector<std::string>& cellAnswers);
// One occupied cell of a range: the entries a single cell read gives for it.
using RangeCells = std::vector<std::vector<PhonebookEntry>>;
// Reads the cells first..last of the selected memory in one command. 0 with `outcome` Whole and
// the occupied cells in index order; otherwise `outcome` says why nothing may be taken from the
// answer, and the result is 0 too unless the link failed (the caller reads the window cell by
// cell then). Multi-number cells (generation 2, phone memory) are parsed as GetEntryInfo1 parses
// them, classic ones as GetEntryInfo does, with the same conversions.
// `answerBytes` receives the answer's length (window sizing).
base::ResultCode GetEntryRange(Session& session, int first, int last, RangeCells& cells, RangeAnswer& outcome,
                               int maxNumberLength, int maxTextLength, std::size_t& answerBytes);
// The answer buffer of a range read: windows are sized so their answer stays well inside it.
inline constexpr std::size_t kRangeAnswerCapacity = 20480;

// Text embedded in a command between double quotes: quotes and control characters would end the
// text or the command early, so quotes become apostrophes and control characters are dropped.
std::string QuotedText(const std::string& text);

}  // namespace hd::phone
