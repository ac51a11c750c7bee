/*
 * Builds, sends and parses the organizer (schedule, task, anniversary) and call-log commands of a
 * handset. Each public command runs inside RunCommand under its own name; the list readers also
 * pass a second lambda that clears the list. Commands go out through Exchange, and an answer is
 * taken only when it holds the final "OK" and, for most commands, the echo of the command. Item
 * texts pass through TextToPhone before sending and TextFromPhone after reading. The older
 * organizer returns its whole list in one answer. The newer one first gives used and total counts,
 * then is read slot by slot with retries, as is the newer call log.
 */
#include "phone/OrganizerCommands.h"

#include "base/ResultText.h"
#include "phone/AnswerParsing.h"
#include "phone/PhoneText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// Answer bound for the call log list, which arrives whole in one answer.
constexpr std::size_t kListBuffer = 20001;
// The task and anniversary answers carry the item's text; 200 bytes, enough for 8-bit texts,
// would cut a long Cyrillic text of a UTF-8 handset (two bytes a letter) before its "OK".
constexpr std::size_t kItemBuffer = 1024;
// Answer bounds for the "?" count queries, the delete commands and one call-log entry.
constexpr std::size_t kCountBuffer = 100;
constexpr std::size_t kDeleteBuffer = 50;
constexpr std::size_t kEntryBuffer = 200;
// Reads of one organizer slot before it counts as broken.
constexpr int kAttempts = 3;
// A slot the handset refuses ends its answer with "ERROR" instead of "OK"; without the stop
// text each of the three attempts would wait out the read time-out.
constexpr const char* kStopError = "ERROR";
// Pause in milliseconds between two attempts, so a busy handset is not asked again at once.
constexpr int kPauseMs = 100;
// Reads of one call-log entry before it is given up and listed as skipped.
constexpr int kEntryAttempts = 3;
// The older organizer answers with its whole list at once. Handsets keep a few hundred items of
// at most 255 bytes, far below this bound; it only keeps a runaway answer from taking the memory.
constexpr std::size_t kScheduleListLimit = std::size_t{1} << 20;

bool Contains(const std::string& answer, const char* text) { return answer.find(text) != std::string::npos; }

// True when AfterEcho finds the command's own echo in the answer, so the answer belongs to this
// command.
bool HasEcho(const std::string& answer, const std::string& command) {
    return AfterEcho(answer.c_str(), command.c_str()) != nullptr;
}

// An answer counts as accepted only with both the final "OK" line and the echo; either one alone
// is not enough.
bool OkWithEcho(const std::string& answer, const std::string& command) {
    return Contains(answer, "\r\nOK\r") && HasEcho(answer, command);
}

// A number kept within a range every field type holds, so "+ 1" and the casts stay defined.
int ReadInt(const char* text) { return static_cast<int>(std::clamp(ReadNumber(text), -1000000000L, 1000000000L)); }

// Moves `p` past the next comma; false when there is none (a missing field).
bool NextField(const char*& p) {
    // On failure `p` is left where it was, so the caller's position stays on the last field read.
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) return false;
    p = comma + 1;
    return true;
}

// Reads the number at `p` into `value` and moves past the comma that follows.
template <typename T>
bool Field(const char*& p, T& value) {
    // The number is stored even when no comma follows, but the call then fails. The last field of
    // a line must therefore be read with ReadInt. Example: at "3,5" value becomes 3 and p moves to
    // "5".
    value = static_cast<T>(ReadInt(p));
    return NextField(p);
}

// Copies at most `limit` bytes of the span; for a 60-byte span and a limit of 50 only the first 50
// are kept.
std::string Bounded(const char* begin, const char* end, std::size_t limit) {
    const auto n = static_cast<std::size_t>(end - begin);
    return std::string(begin, std::min(n, limit));
}

// The text between the next two double quotes at or after `p`; `p` is left on the closing one.
bool QuotedText(const char*& p, std::string& text, std::size_t limit) {
    // Opening quote is searched from p, and the closing one right after it; a text cannot hold a
    // quote.
    const char* open = std::strchr(p, '"');
    if (open == nullptr) return false;
    ++open;
    const char* close = std::strchr(open, '"');
    if (close == nullptr) return false;
    text = Bounded(open, close, limit);
    // Leaving p on the closing quote lets callers test p[1] for a following comma or step over it
    // with ++p.
    p = close;
    return true;
}

// The text after the next double quote up to the last double quote of its line.
bool TextToLastQuote(const char* p, std::string& text) {
    // Item texts may hold quotes themselves, so the text runs to the last quote before the line
    // end. Example: "a "b" c" on one line gives a "b" c.
    const char* open = std::strchr(p, '"');
    if (open == nullptr) return false;
    ++open;
    // The search stops at CR or LF, so a quote in a following line, such as one of another item,
    // is never taken.
    const char* end = open + std::strcspn(open, "\r\n");
    const char* close = nullptr;
    for (const char* q = open; q < end; ++q) {
        if (*q == '"') close = q;
    }
    if (close == nullptr) return false;
    text.assign(open, close);
    return true;
}

// Points into answer's own buffer, at the first occurrence of prefix with following spaces
// skipped. The pointer is valid only while answer lives unchanged.
const char* AfterPrefix(const std::string& answer, const char* prefix) {
    const char* p = std::strstr(answer.c_str(), prefix);
    if (p == nullptr) return nullptr;
    p += std::strlen(prefix);
    while (*p == ' ') ++p;
    return p;
}

template <typename F>
ResultCode Attempts(Session& session, F&& command) {
    ResultCode result = rc::kOk;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result = command();
        if (result == rc::kOk) return result;
        if (attempt + 1 < kAttempts) session.link.Sleep(kPauseMs);
    }
    return result;
}

// All sixteen slots are zero-filled and always passed; printf ignores arguments the format does
// not use. Output longer than 255 bytes is cut by snprintf.
std::string Numbers(const char* format, std::initializer_list<int> values) {
    // Every format used here takes at most sixteen numbers.
    int v[16] = {};
    std::copy(values.begin(), values.end(), v);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                  v[11], v[12], v[13], v[14], v[15]);
    return buffer;
}

// Shared by the three organizer writers. The text is converted to the phone's encoding, then made
// safe for a quoted field and built into the command. The command is sent with "ERROR" as stop
// text and the written index is read after prefix.
ResultCode WriteItem(Session& session, OrganizerItem& item, bool quotesAllowed, const char* prefix, int indexShift,
                     std::string (*build)(const OrganizerItem&, const std::string&)) {
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    std::string wire;
    TextToPhone(session, item.text, wire);
    wire = OrganizerWireText(wire, quotesAllowed);
    const std::string command = build(item, wire);
    std::string answer;
    // The echo holds the whole command with its text.
    const ResultCode result = Exchange(session, command, command.size() + 400, answer, "ERROR");
    if (result != rc::kOk) return result;
    if (!OkWithEcho(answer, command)) {
        // A refusal the handset numbers ("memory full") is told as such.
        const ResultCode refused = base::ErrorCodeFromAnswer(answer);
        return refused > 0 ? refused : rc::kBadAnswer;
    }
    int index = 0;
    if (ParseWrittenIndex(answer, prefix, index) != rc::kOk) return rc::kBadAnswer;
    // indexShift turns the handset's index into the one the readers give: 1 for the older list,
    // which ParseScheduleList also stores plus one.
    item.index = index + indexShift;
    // The item keeps the text as the handset stored it: control bytes as spaces and, where
    // refused, quotes as apostrophes.
    item.text = TextFromPhone(session, wire);
    return rc::kOk;
}

}  // namespace

// Each byte below 0x20 becomes a space, since a CR would end the command line inside the text. A
// double quote would close the quoted field, so it becomes an apostrophe when not allowed.
// Example: a"b followed by CR gives a'b and a space with quotes refused.
std::string OrganizerWireText(const std::string& wire, bool quotesAllowed) {
    std::string out = wire;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        else if (c == '"' && !quotesAllowed) c = '\'';
    }
    return out;
}

// --- Parsers ---------------------------------------------------------------------------------

ResultCode ParseScheduleList(const std::string& answer, std::vector<OrganizerItem>& list) {
    list.clear();
    const char* p = AfterPrefix(answer, "+SCHL:");
    // A missing prefix or an answer shorter than 35 bytes means an empty list, not an error.
    if (p == nullptr || answer.size() < 35) return rc::kOk;
    for (;;) {
        OrganizerItem item;
        int index = 0;
        // Eight comma-ended fields in this order: index, value, day, month, year, extra, alarm
        // minute, alarm hour; then the alarm flag and the quoted text.
        if (!Field(p, index) || !Field(p, item.itemValue) || !Field(p, item.day) || !Field(p, item.month) ||
            !Field(p, item.year) || !Field(p, item.extraValue) || !Field(p, item.alarmMinute) ||
            !Field(p, item.alarmHour)) {
            return rc::kBadAnswer;
        }
        // The wire index starts at 0; the stored one starts at 1.
        item.index = index + 1;
        // Any nonzero alarm field becomes 1.
        item.alarm = static_cast<std::uint8_t>(ReadInt(p) != 0 ? 1 : 0);
        if (!QuotedText(p, item.text, std::string::npos)) return rc::kBadAnswer;
        // The older list keeps one date and one time, so the second date copies the first and the
        // item's time is the alarm's.
        item.kind = kKindNote;
        item.minute = item.alarmMinute;
        item.hour = item.alarmHour;
        item.secondDay = item.day;
        item.secondMonth = item.month;
        item.secondYear = item.year;
        list.push_back(std::move(item));
        // p sits on the closing quote; a comma right after means another item follows, anything
        // else ends the list.
        if (p[1] != ',') return rc::kOk;
        p += 2;
        while (*p == ' ') ++p;
    }
}

// Sixteen numeric fields, of which two are read into `skipped` and dropped; the quoted text
// follows.
ResultCode ParseTask(const std::string& answer, OrganizerItem& item) {
    const char* p = AfterPrefix(answer, "+SCXR:");
    if (p == nullptr) return rc::kBadAnswer;
    int skipped = 0;
    std::uint8_t alarm = 0;
    if (!Field(p, item.index) || !Field(p, item.itemValue) || !Field(p, item.day) || !Field(p, item.month) ||
        !Field(p, item.year) || !Field(p, item.extraValue) || !Field(p, item.alarmMinute) ||
        !Field(p, item.alarmHour) || !Field(p, alarm) || !Field(p, skipped) || !Field(p, item.secondDay) ||
        !Field(p, item.secondMonth) || !Field(p, item.secondYear) || !Field(p, skipped) || !Field(p, item.minute) ||
        !Field(p, item.hour)) {
        return rc::kBadAnswer;
    }
    // Any nonzero alarm field becomes 1.
    item.alarm = alarm != 0 ? 1 : 0;
    if (!TextToLastQuote(p, item.text)) return rc::kBadAnswer;
    item.kind = kKindNote;
    return rc::kOk;
}

// Thirteen numeric fields, one of them dropped. An anniversary has no time of its own, so its time
// is the alarm's.
ResultCode ParseAnniversary(const std::string& answer, OrganizerItem& item) {
    const char* p = AfterPrefix(answer, "+ANXR:");
    if (p == nullptr) return rc::kBadAnswer;
    int skipped = 0;
    std::uint8_t alarm = 0;
    if (!Field(p, item.index) || !Field(p, item.itemValue) || !Field(p, item.day) || !Field(p, item.month) ||
        !Field(p, item.year) || !Field(p, item.extraValue) || !Field(p, alarm) || !Field(p, item.secondDay) ||
        !Field(p, item.secondMonth) || !Field(p, item.secondYear) || !Field(p, skipped) ||
        !Field(p, item.alarmMinute) || !Field(p, item.alarmHour)) {
        return rc::kBadAnswer;
    }
    item.alarm = alarm != 0 ? 1 : 0;
    item.minute = item.alarmMinute;
    item.hour = item.alarmHour;
    if (!TextToLastQuote(p, item.text)) return rc::kBadAnswer;
    item.kind = kKindBirthday;
    return rc::kOk;
}

// Reads "used,total". A missing prefix gives kNoCountLine, so callers can tell an absent count
// from a malformed one.
ResultCode ParseScheduleCount(const std::string& answer, const char* prefix, int& used, int& total) {
    const char* p = AfterPrefix(answer, prefix);
    if (p == nullptr) return kNoCountLine;
    if (!Field(p, used)) return rc::kBadAnswer;
    total = ReadInt(p);
    return rc::kOk;
}

// The number right after prefix; a missing prefix is a bad answer.
ResultCode ParseWrittenIndex(const std::string& answer, const char* prefix, int& index) {
    const char* p = AfterPrefix(answer, prefix);
    if (p == nullptr) return rc::kBadAnswer;
    index = ReadInt(p);
    return rc::kOk;
}

// Each entry is index, call type, service, quoted date, quoted number. How entries are separated
// depends on callLogVariant.
ResultCode ParseCallLogList(const std::string& answer, int callLogVariant, std::vector<CallLogEntry>& list) {
    list.clear();
    const char* p = AfterPrefix(answer, "+LOGL:");
    // No prefix means an empty list.
    if (p == nullptr) return rc::kOk;
    for (;;) {
        CallLogEntry entry;
        int index = 0;
        if (!Field(p, index) || !Field(p, entry.callType)) return rc::kBadAnswer;
        // The wire index starts at 0, the stored one at 1.
        entry.index = index + 1;
        entry.service = static_cast<std::uint8_t>(ReadInt(p));
        if (!QuotedText(p, entry.date, kCallLogTextLimit)) return rc::kBadAnswer;
        // Steps over the date's closing quote, so the next search finds the number's opening quote
        // and not the same quote again.
        ++p;
        if (!QuotedText(p, entry.number, kCallLogTextLimit)) return rc::kBadAnswer;
        // Place in the list, counted from 1.
        entry.position = static_cast<std::int32_t>(list.size()) + 1;
        list.push_back(std::move(entry));
        const char* after = p + 1;
        // Variant 4 puts each entry on its own line. The list ends when no quote remains after the
        // line end, which leaves only the final "OK".
        if (callLogVariant == 4) {
            // One entry a line, each line with its own prefix; the closing "OK" holds no quote.
            const char* lineEnd = std::strchr(after, '\n');
            if (lineEnd == nullptr || std::strchr(lineEnd + 1, '"') == nullptr) return rc::kOk;
            p = lineEnd + 1;
            while (*p == '\r' || *p == '\n') ++p;
            if (std::strncmp(p, "+LOGL:", 6) == 0) p += 6;
        } else {
            if (callLogVariant == 5 && *after == '\r') {
                // Skips the CR and the byte after it (LF), or only the CR when the string ends
                // there.
                p = after[1] == 0 ? after + 1 : after + 2;
            } else {
                const char* comma = std::strchr(after, ',');
                if (comma == nullptr) return rc::kOk;
                p = comma + 1;
            }
            // Without a further comma no further entry can follow.
            if (std::strchr(p, ',') == nullptr) return rc::kOk;
        }
        while (*p == ' ') ++p;
    }
}

// Counts come in pairs of fields, one pair per call type in order, so type t skips t-1 pairs.
// Example: "2,10,5,10,7,10" with type 2 skips "2,10," and reads 5.
ResultCode ParseCallLogCount(const std::string& answer, int callType, int& count) {
    const char* p = AfterPrefix(answer, "+LOXR:");
    if (p == nullptr) return kNoCountLine;
    for (int pair = 1; pair < callType; ++pair) {
        if (!NextField(p) || !NextField(p)) return rc::kBadAnswer;
    }
    count = ReadInt(p);
    return rc::kOk;
}

// Collects the starts of the first eight comma-separated fields; an answer with fewer fields is
// bad.
ResultCode ParseCallLogEntry(const std::string& answer, int callLogVariant, CallLogEntry& entry) {
    const char* p = AfterPrefix(answer, "+LOXR:");
    if (p == nullptr || *p == 0 || *p == '\r' || *p == '\n') return rc::kBadAnswer;
    // Starts of the fields 1 to 8.
    const char* field[9] = {};
    field[1] = p;
    for (int k = 2; k <= 8; ++k) {
        const char* q = field[k - 1];
        if (!NextField(q)) return rc::kBadAnswer;
        field[k] = q;
    }
    // The day is field 2 for variant 2 and field 3 for variant 3, and 0 for every other variant.
    // The month is field 4 for variant 3, else field 3.
    const int day = callLogVariant == 2 ? ReadInt(field[2]) : callLogVariant == 3 ? ReadInt(field[3]) : 0;
    const int month = callLogVariant == 3 ? ReadInt(field[4]) : ReadInt(field[3]);
    const int minute = ReadInt(field[6]);
    const int hour = ReadInt(field[7]);
    char date[64];
    // %.2d pads to two digits: day 5, month 3, hour 9, minute 7 give "05.03 09:07".
    std::snprintf(date, sizeof date, "%.2d.%.2d %.2d:%.2d", day, month, hour, minute);
    const char* q = field[8];
    std::string number;
    if (!QuotedText(q, number, kCallLogTextLimit)) return rc::kBadAnswer;
    entry.date = Bounded(date, date + std::strlen(date), kCallLogTextLimit);
    entry.number = Utf8FromPhone(number);
    return rc::kOk;
}

// --- Command texts ---------------------------------------------------------------------------

std::string ScheduleAddCommand(const OrganizerItem& item, const std::string& wireText) {
    // %.2d pads day, month and times to two digits and %.4d the year to four: day 5 becomes "05",
    // year 7 "0007".
    return "AT+SCHW=" +
           Numbers("%d,%.2d,%.2d,%.4d,%.2d,%.2d,%.2d,%d",
                   {item.itemValue, item.day, item.month, item.year, item.extraValue, item.alarmMinute,
                    item.alarmHour, item.alarm}) +
           ",\"" + wireText + "\"\r";
}

// Fifteen numbers: the first is always 0, the eighth 1 and the thirteenth 0. The task's time goes
// out twice, as fields 6-7 and again as 14-15.
std::string TaskSetCommand(const OrganizerItem& item, const std::string& wireText) {
    return "AT+SCXW=" +
           Numbers("%d,%.2d,%.2d,%.4d,%d,%.2d,%.2d,%d,%d,%.2d,%.2d,%.4d,%d,%.2d,%.2d",
                   {0, item.day, item.month, item.year, item.extraValue, item.minute, item.hour, 1, item.alarm,
                    item.secondDay, item.secondMonth, item.secondYear, 0, item.minute, item.hour}) +
           ",\"" + wireText + "\"\r";
}

// Twelve numbers, with 0 in the first and tenth places and the alarm time last.
std::string AnniversarySetCommand(const OrganizerItem& item, const std::string& wireText) {
    return "AT+ANXW=" +
           Numbers("%d,%.2d,%.2d,%.4d,%d,%d,%.2d,%.2d,%.4d,%d,%.2d,%.2d",
                   {0, item.day, item.month, item.year, item.extraValue, item.alarm, item.secondDay, item.secondMonth,
                    item.secondYear, 0, item.alarmMinute, item.alarmHour}) +
           ",\"" + wireText + "\"\r";
}

// Positions count from 1 here and from 0 on the wire: type 2, position 1 gives "AT+LOXD=2,0\r".
std::string CallLogDeleteCommand1(int callType, int position) {
    return "AT+LOXD=" + std::to_string(callType) + "," + std::to_string(position - 1) + "\r";
}

// --- Commands --------------------------------------------------------------------------------

ResultCode ScheduleGetItems(Session& session, std::vector<OrganizerItem>& list) {
    // Older organizer: the whole list in one answer, parsed with ParseScheduleList.
    return RunCommand(
        session, "ScheduleGetItems",
        [&]() -> ResultCode {
            list.clear();
            if (!session.link.IsLinkOpen()) return rc::kNotOpen;
            const std::string command = "AT+SCHL=0\r";
            std::string answer;
            const ResultCode result = Exchange(session, command, kScheduleListLimit, answer);
            if (result != rc::kOk) return result;
            if (!OkWithEcho(answer, command)) return rc::kBadAnswer;
            const ResultCode parsed = ParseScheduleList(answer, list);
            // Texts are converted after parsing, for whatever items the parse produced.
            for (auto& item : list) item.text = TextFromPhone(session, item.text);
            return parsed;
        },
        [&](const std::string&) { list.clear(); });
}

namespace {

// The two slot lists of the newer organizer differ only in their command and their layout.
struct SlotList {
    const char* name;     // as the command logs itself
    const char* command;  // "AT+SCXR" / "AT+ANXR"
    const char* prefix;   // "+SCXR:" / "+ANXR:"
    ResultCode (*parse)(const std::string&, OrganizerItem&);
};

// The two slot kinds read by the newer organizer: tasks and anniversaries.
constexpr SlotList kTaskSlots{"ScheduleGetTask", "AT+SCXR", "+SCXR:", &ParseTask};
constexpr SlotList kAnniversarySlots{"ScheduleGetAnniversary", "AT+ANXR", "+ANXR:", &ParseAnniversary};

// What one read of a slot gave.
enum class SlotRead { Item, Empty, Broken, Silent };

// One read of a slot. A slot the handset answers with its final line but without an item ("OK"
// alone, or "ERROR" for a slot it has no item in) is empty: asking again gives the same answer.
// An answer without its final line, or an item that does not parse, is broken.
SlotRead ReadSlotOnce(Session& session, const SlotList& slots, int index, OrganizerItem& item, ResultCode& result) {
    // Slot index as given: index 5 gives "AT+SCXR=5\r".
    const std::string command = std::string(slots.command) + "=" + std::to_string(index) + "\r";
    std::string answer;
    result = Exchange(session, command, kItemBuffer, answer, kStopError);
    // A failed exchange is broken, so the caller may try again.
    if (result != rc::kOk) return SlotRead::Broken;
    if (answer.empty()) {
        result = rc::kRead;  // not even the echo: nobody is listening
        return SlotRead::Silent;
    }
    // Every return below that does not set the result reports a bad answer.
    result = rc::kBadAnswer;
    if (!HasEcho(answer, command)) return SlotRead::Broken;
    const bool ok = Contains(answer, "\r\nOK\r");
    // No item prefix: a final "OK" or "ERROR" means the slot is empty, neither means the answer
    // was cut off.
    if (!Contains(answer, slots.prefix)) {
        const bool refused = Contains(answer, "ERROR");
        return ok || refused ? SlotRead::Empty : SlotRead::Broken;
    }
    // An item without the final "OK" may be cut short, so it is broken, not parsed.
    if (!ok) return SlotRead::Broken;
    OrganizerItem read;
    if (const ResultCode parsed = slots.parse(answer, read); parsed != rc::kOk) {
        result = parsed;
        return SlotRead::Broken;
    }
    // `item` is only replaced when a whole item was read.
    read.text = TextFromPhone(session, read.text);
    item = std::move(read);
    result = rc::kOk;
    return SlotRead::Item;
}

// One read with no retries. An empty slot also returns kBadAnswer, because ReadSlotOnce leaves
// that result for Empty; silence returns kRead.
ResultCode GetSlot(Session& session, const SlotList& slots, int index, OrganizerItem& item) {
    return RunCommand(session, slots.name, [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        ResultCode result = rc::kOk;
        ReadSlotOnce(session, slots, index, item, result);
        return result;
    });
}

}  // namespace

ResultCode ScheduleGetTask(Session& session, int index, OrganizerItem& item) {
    return GetSlot(session, kTaskSlots, index, item);
}

ResultCode ScheduleGetAnniversary(Session& session, int index, OrganizerItem& item) {
    return GetSlot(session, kAnniversarySlots, index, item);
}

// `*complete` starts true and turns false when the scan is cancelled, stops at silence or misses
// used items.
ResultCode ScheduleGetItems1(Session& session, std::vector<OrganizerItem>& list, bool* complete,
                             const SlotScanCallback& onSlot) {
    if (complete != nullptr) *complete = true;
    auto incomplete = [&] {
        if (complete != nullptr) *complete = false;
    };
    return RunCommand(
        session, "ScheduleGetItems1",
        [&]() -> ResultCode {
            list.clear();
            if (!session.link.IsLinkOpen()) return rc::kNotOpen;
            // Tasks first, then anniversaries; the items of both go into one list.
            for (const SlotList* slots : {&kTaskSlots, &kAnniversarySlots}) {
                const std::string command = std::string(slots->command) + "?\r";
                std::string answer;
                const ResultCode result = Exchange(session, command, kCountBuffer, answer);
                // A failed count query drops everything, including tasks already read.
                if (result != rc::kOk || !OkWithEcho(answer, command)) {
                    list.clear();
                    return result != rc::kOk ? result : rc::kBadAnswer;
                }
                int used = 0;
                int total = 0;
                const ResultCode counted = ParseScheduleCount(answer, slots->prefix, used, total);
                // A kind without a count line is passed over and does not make the list
                // incomplete.
                if (counted == kNoCountLine) continue;
                if (counted != rc::kOk) {
                    list.clear();
                    return counted;
                }
                // Items need not sit in the first slots (a deleted item leaves its slot empty), so
                // slots are read until every used one is accounted for: found, or broken three
                // times (it may hold an item, so the list is then incomplete). Empty slots are
                // passed at once.
                int found = 0;
                int broken = 0;
                // Example: used 2, total 100, items in slots 0 and 7: slots 0 to 7 are read, eight
                // reads, and the rest are never asked for.
                for (int index = 0; index < total && found + broken < used; ++index) {
                    // onSlot gets progress (found plus broken, of used); returning true stops with
                    // the items so far and kOk.
                    if (onSlot && onSlot(found + broken, used)) {
                        incomplete();
                        return rc::kOk;
                    }
                    OrganizerItem item;
                    SlotRead read = SlotRead::Broken;
                    // Only Broken and Silent reads are retried; an item or an empty slot ends the
                    // attempts at once.
                    for (int attempt = 0; attempt < kAttempts; ++attempt) {
                        ResultCode code = rc::kOk;
                        read = ReadSlotOnce(session, *slots, index, item, code);
                        if (read == SlotRead::Item || read == SlotRead::Empty) break;
                        if (attempt + 1 < kAttempts) session.link.Sleep(kPauseMs);
                    }
                    // A silent handset would otherwise cost every remaining slot its attempts,
                    // minutes on a large organizer: what was read stands, marked incomplete.
                    if (read == SlotRead::Silent) {
                        incomplete();
                        return rc::kOk;
                    }
                    // A slot counts as broken only after all its attempts failed.
                    if (read == SlotRead::Broken) ++broken;
                    if (read != SlotRead::Item) continue;
                    list.push_back(std::move(item));
                    ++found;
                }
                if (found < used) incomplete();
            }
            return rc::kOk;
        },
        [&](const std::string&) { list.clear(); });
}

ResultCode ScheduleAddItem(Session& session, OrganizerItem& item) {
    return RunCommand(session, "ScheduleAddItem", [&]() -> ResultCode {
        // Quotes are refused here, so the text's quotes go out as apostrophes; the written index
        // is shifted by 1.
        const ResultCode result = WriteItem(session, item, false, "+SCHW:", 1, &ScheduleAddCommand);
        if (result != rc::kOk) return result;
        // The older list keeps one time (the alarm's) and no second date.
        item.minute = item.alarmMinute;
        item.hour = item.alarmHour;
        item.secondDay = item.day;
        item.secondMonth = item.month;
        item.secondYear = item.year;
        return rc::kOk;
    });
}

ResultCode ScheduleSetTask(Session& session, OrganizerItem& item) {
    return RunCommand(session, "ScheduleSetTask", [&]() -> ResultCode {
        // Quotes are allowed: ParseTask reads the text up to the last quote of its line, so inner
        // quotes come back whole.
        const ResultCode result = WriteItem(session, item, true, "+SCXW:", 0, &TaskSetCommand);
        if (result != rc::kOk) return result;
        // A task's alarm rings at its own time.
        item.alarmMinute = item.minute;
        item.alarmHour = item.hour;
        item.kind = kKindNote;
        return rc::kOk;
    });
}

ResultCode ScheduleSetAnniversary(Session& session, OrganizerItem& item) {
    return RunCommand(session, "ScheduleSetAnniversary", [&]() -> ResultCode {
        const ResultCode result = WriteItem(session, item, true, "+ANXW:", 0, &AnniversarySetCommand);
        if (result != rc::kOk) return result;
        item.minute = item.alarmMinute;
        item.hour = item.alarmHour;
        item.kind = kKindBirthday;
        return rc::kOk;
    });
}

ResultCode ScheduleDeleteItem(Session& session, int kind, int index) {
    return RunCommand(session, "ScheduleDeleteItem", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        std::string name;
        // Organizer variant 1 has one delete command whatever the kind. Other variants choose by
        // kind 1 to 4, and any other kind is a bad parameter.
        if (session.Model().organizerVariant == 1) {
            name = "+SCHD";
        } else {
            switch (kind) {
                case 1: name = "+SCXD"; break;
                case 2: name = "+ANXD"; break;
                case 3: name = "+TOXD"; break;
                case 4: name = "+RCXD"; break;
                default: return rc::kBadParameter;
            }
        }
        // The index is sent as given, with no shift.
        const std::string command = "AT" + name + "=" + std::to_string(index) + "\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, kDeleteBuffer, answer);
        if (result != rc::kOk) return result;
        return OkWithEcho(answer, command) ? rc::kOk : rc::kBadAnswer;
    });
}

ResultCode CallHistoryGetItems(Session& session, int callType, std::vector<CallLogEntry>& list) {
    return RunCommand(
        session, "CallHistoryGetItems",
        [&]() -> ResultCode {
            list.clear();
            if (!session.link.IsLinkOpen()) return rc::kNotOpen;
            const std::string command = "AT+LOGL=" + std::to_string(callType) + "\r";
            std::string answer;
            const ResultCode result = Exchange(session, command, kListBuffer, answer, "ERROR");
            if (result != rc::kOk) return result;
            if (!OkWithEcho(answer, command)) return rc::kBadAnswer;
            // The entry layout comes from the model's callLogVariant.
            const ResultCode parsed = ParseCallLogList(answer, session.Model().callLogVariant, list);
            for (auto& entry : list) {
                entry.date = TextFromPhone(session, entry.date);
                entry.number = TextFromPhone(session, entry.number);
            }
            return parsed;
        },
        [&](const std::string&) { list.clear(); });
}

namespace {

// One "AT+LOXR=t,p" with its attempts: an entry that does not come back whole is asked for again
// before it is given up. kOk with `read` false: the handset answered, but not with the entry.
ResultCode ReadCallEntry(Session& session, int callType, int position, CallLogEntry& entry, bool& read) {
    // The same command is sent on every attempt; `answer` is overwritten each time.
    const std::string command = "AT+LOXR=" + std::to_string(callType) + "," + std::to_string(position) + "\r";
    read = false;
    std::string answer;
    for (int attempt = 0; attempt < kEntryAttempts && !read; ++attempt) {
        const ResultCode result = Exchange(session, command, kEntryBuffer, answer, "ERROR");
        // An exchange failure ends the read at once with its code.
        if (result != rc::kOk) return result;
        // An entry counts only when the final "OK" is there and all eight fields parse.
        read = Contains(answer, "\r\nOK\r") && ParseCallLogEntry(answer, session.Model().callLogVariant, entry) == rc::kOk;
        if (answer.empty()) break;  // silence: asking again only waits out more time-outs
    }
    // The handset answered but never with a whole entry: kOk with `read` false.
    if (!read) return rc::kOk;
    // The entry is named by its list and position; a single number built from both
    // (type x 10 - 9 + position) would make the eleventh entry of a list collide with the first
    // of the next.
    entry.index = position;
    entry.position = position;
    entry.callType = static_cast<std::uint8_t>(callType);
    // Service is always 1 for entries read this way.
    entry.service = 1;
    return rc::kOk;
}

}  // namespace

ResultCode CallHistoryGetItems1(Session& session, int callType, std::vector<CallLogEntry>& list,
                                std::vector<int>* skipped, const SlotScanCallback& onEntry) {
    return RunCommand(
        session, "CallHistoryGetItems1",
        [&]() -> ResultCode {
            list.clear();
            if (skipped != nullptr) skipped->clear();
            if (!session.link.IsLinkOpen()) return rc::kNotOpen;
            // Only the call types from kCallsMissed to kCallsDialled are accepted.
            if (callType < kCallsMissed || callType > kCallsDialled) return rc::kBadParameter;
            std::string answer;
            const ResultCode result = Exchange(session, "AT+LOXR?\r", kEntryBuffer, answer, "ERROR");
            if (result != rc::kOk) return result;
            if (!Contains(answer, "\r\nOK\r")) return rc::kBadAnswer;
            int count = 0;
            const ResultCode counted = ParseCallLogCount(answer, callType, count);
            // No count line means an empty list.
            if (counted == kNoCountLine) return rc::kOk;
            if (counted != rc::kOk) return counted;
            for (int i = 0; i < count; ++i) {
                // A cancel keeps the entries read so far and returns kOk.
                if (onEntry && onEntry(i, count)) return rc::kOk;
                CallLogEntry entry;
                bool read = false;
                // Positions count from 1. An exchange failure drops the whole list, while an entry
                // that never came back whole is listed in `skipped`.
                if (const ResultCode r = ReadCallEntry(session, callType, i + 1, entry, read); r != rc::kOk) {
                    list.clear();
                    return r;
                }
                if (!read) {
                    if (skipped != nullptr) skipped->push_back(i + 1);
                    continue;
                }
                list.push_back(std::move(entry));
            }
            return rc::kOk;
        },
        [&](const std::string&) { list.clear(); });
}

ResultCode CallHistoryGetItem1(Session& session, int callType, int position, CallLogEntry& entry) {
    return RunCommand(session, "CallHistoryGetItem1", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        // Positions start at 1; entry is replaced only when a whole entry was read, otherwise the
        // result is kBadAnswer.
        if (position <= 0 || callType < kCallsMissed || callType > kCallsDialled) return rc::kBadParameter;
        CallLogEntry read;
        bool whole = false;
        if (const ResultCode r = ReadCallEntry(session, callType, position, read, whole); r != rc::kOk) return r;
        if (!whole) return rc::kBadAnswer;
        entry = std::move(read);
        return rc::kOk;
    });
}

ResultCode CallHistoryDeleteItem(Session& session, int index) {
    return RunCommand(session, "CallHistoryDeleteItem", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        if (index <= 0) return rc::kBadParameter;
        // The index counts from 1 here and from 0 on the wire: 1 gives "AT+LOGD=0\r".
        const std::string command = "AT+LOGD=" + std::to_string(index - 1) + "\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, kDeleteBuffer, answer, "ERROR");
        if (result != rc::kOk) return result;
        return OkWithEcho(answer, command) ? rc::kOk : rc::kBadAnswer;
    });
}

ResultCode CallHistoryDeleteItem1(Session& session, int callType, int position) {
    return RunCommand(session, "CallHistoryDeleteItem1", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        if (position <= 0 || callType < kCallsMissed || callType > kCallsDialled) return rc::kBadParameter;
        const std::string command = CallLogDeleteCommand1(callType, position);
        std::string answer;
        const ResultCode result = Exchange(session, command, kDeleteBuffer, answer, "ERROR");
        if (result != rc::kOk) return result;
        // Any answer holding the final "OK" line is taken; the echo is not required here.
        return Contains(answer, "\r\nOK\r") ? rc::kOk : rc::kBadAnswer;
    });
}

}  // namespace hd::phone
