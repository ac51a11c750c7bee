/*
 * Phonebook commands for the handset's SIM and phone memories: selecting a memory (AT+CPBS),
 * reading its fill state and index and length limits, reading cells one at a time or as a range
 * (AT+CPBR), writing single-number and multi-number cells, testing whether a cell is empty and
 * deleting one (AT+CPBW). Each public command runs its body inside RunCommand, and several also
 * pass a handler that clears the output and writes a failure record. SelectMedia must come first:
 * it sets session.link.memorySelected and session.selectedMemory, which the other commands check,
 * and writes also need the selected memory to match their target. The readers record in
 * session.numberTypesSupported whether cells carry a kind, and SetEntryInfo chooses its command
 * shape from that record. Texts pass through the PhoneText helpers between the handset's encoding
 * and UTF-8.
 */
#include "phone/PhonebookCommands.h"

#include "base/ResultText.h"
#include "phone/AnswerParsing.h"
#include "phone/PhoneText.h"

#include <cstdio>
#include <cstring>

namespace hd::phone {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// Capacity for single-cell reads. Also the bound for a name's wire form and for a whole
// multi-number write command; either one reaching it gives kBadParameter.
constexpr std::size_t kCommandBufferSize = 2048;
// Reading a cell only to learn whether it is occupied: the answer of a multi-number cell runs
// far past 100 or 200 bytes, and a cut answer without its "OK" would count as a bad answer.
constexpr std::size_t kCellReadBufferSize = kCommandBufferSize;

// Every command that requires an echo treats an answer that fails this test as kBadAnswer.
bool HasEcho(const std::string& answer, const std::string& command) {
    return AfterEcho(answer.c_str(), command.c_str()) != nullptr;
}

bool Contains(const std::string& answer, const char* text) { return answer.find(text) != std::string::npos; }

// n + 19 for an answer holding "ERROR:" n; -1 otherwise.
ResultCode HandsetError(const std::string& answer) { return base::ErrorCodeFromAnswer(answer); }

// Only spaces are removed; tabs and other padding stay.
void TrimTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// `end` must not come before `begin`. Example: five bytes with a limit of 3 give the first three
// bytes.
std::string Bounded(const char* begin, const char* end, std::size_t limit = kTextLimit) {
    const std::size_t n = static_cast<std::size_t>(end - begin);
    return std::string(begin, n < limit ? n : limit);
}

// Common first checks of the commands on a selected memory.
ResultCode CheckSelected(const Session& session) {
    if (!session.link.IsLinkOpen()) return rc::kNotOpen;
    // Within this file, only a confirmed SelectMedia sets this flag.
    if (!session.link.memorySelected) return rc::kNoMediaSelected;
    return rc::kOk;
}

// A write meant for `memory` goes only to that memory: 6 unless it is the one selected last.
ResultCode CheckSelected(const Session& session, int memory) {
    if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
    // SelectMedia sets selectedMemory to -1 while its exchange is pending and leaves it there if
    // the select fails, so every write is refused until a select succeeds.
    return session.selectedMemory == memory ? rc::kOk : rc::kNoMediaSelected;
}

// The exchange with the read time-out raised for its duration.
ResultCode ExchangeWithReadTimeout(Session& session, const std::string& command, std::size_t capacity,
                                   std::string& answer, int readTimeoutMs) {
    auto& state = session.link.State();
    // Only the read time-out is raised; the write time-out stays at the common value.
    session.link.SetLinkTimeouts(readTimeoutMs, state.commonWriteTimeout);
    const ResultCode result = Exchange(session, command, capacity, answer);
    // Restores the common read time-out rather than whatever was set before the call, so any other
    // read time-out set earlier is replaced.
    session.link.SetLinkTimeouts(state.commonReadTimeout, state.commonWriteTimeout);
    return result;
}

// The failure record of GetEntryInfo and SetEntryInfo, written whether logging is on or not.
void LogParseFailure(Session& session, const char* name, const std::string& what, const std::string& command,
                     const std::string& answer, int step) {
    auto& log = session.link.Log();
    // The header line with the command name and the failure text is written only when comDebug is
    // off; the command, answer and step are always written.
    if (!session.link.State().comDebug) {
        log.LogWrite(name);
        log.LogWrite(":\r\n");
        log.LogWrite(what);
        log.LogWrite("\r\n");
    }
    log.LogWrite("CMD\r\n");
    log.LogWrite(command);
    log.LogWrite("END\r\n");
    log.LogWrite("ANSW\r\n");
    log.LogWrite(answer);
    log.LogWrite("END\r\n");
    char line[32];
    // snprintf bounds the line to 32 bytes, which is more than "LinePos=", any int and the line
    // end need.
    std::snprintf(line, sizeof line, "LinePos=%d\r\n", step);
    log.LogWrite(line);
}

// The UTF-8 name as it goes to the handset; with the model's fitting rule the name is shortened a
// character at a time until its wire form fits the memory's text limit.
ResultCode PrepareName(Session& session, int memory, std::string& name, std::string& wire) {
    // Fitting applies only to UTF-8 handsets whose model has a nonzero phonebookWriteVariant. The
    // limit is the maxTextLength stored for SIM (slot 0) or for the other memory (slot 1).
    const bool fit = session.Model().phonebookWriteVariant != 0 && session.Model().textEncoding == kEncodingUtf8;
    const int limit = session.phonebookInfo[memory == kMemorySim ? 0 : 1].maxTextLength;
    for (;;) {
        TextToPhone(session, name, wire);
        // TextToPhone's lossless flag is ignored here; callers check characters first with
        // UnreadableCharacter. The name is shortened in place, so the caller's entry keeps the
        // shortened name. Example: a limit of 20 bytes and 19 ASCII bytes followed by a two-byte
        // "é" give a 21-byte wire. One drop removes both bytes of "é", leaving 19 bytes, which
        // fits.
        if (!fit || limit <= 0 || wire.size() <= static_cast<std::size_t>(limit) || name.empty()) break;
        DropLastCharacter(name);
    }
    // This check applies even when no fitting was done, so a name of 2048 bytes or more is
    // refused.
    if (wire.size() >= kCommandBufferSize) return rc::kBadParameter;
    return rc::kOk;
}

// Cells of this kind hold several numbers and use ParseEntry1 and SetEntryInfo1; all other cells
// use the single-number forms.
bool MultiNumberCell(const Session& session, int memory) {
    return session.handsetGeneration == 2 && memory == kMemoryPhone;
}

// Index into the two per-memory arrays: SIM maps to 0, and any other value, including the -1 of a
// pending select, maps to 1.
int MemorySlot(int memory) { return memory == kMemorySim ? 0 : 1; }

}  // namespace

// Joins the session's text for kUnreadableText with the offending character in double quotes.
std::string UnreadableTextMessage(const Session& session, const std::string& character) {
    return base::ResultText(kUnreadableText, {}, session.texts) + ": \"" + character + "\"";
}

// Returns the first character that could not be written and read back unchanged, or an empty
// string when there is none. The text is walked one UTF-8 character at a time, as a lead byte plus
// its continuation bytes. A comma in the name of a variant-2 multi-number cell counts because
// ParseEntry1 finds the name's end by searching back from the first comma after the opening quote.
// With a name such as a,b that search reaches the opening position without meeting a quote, and
// the read fails.
std::string UnreadableCharacter(const Session& session, int memory, std::string_view text, bool isName) {
    const bool commaEndsName = isName && MultiNumberCell(session, memory) && session.Model().phonebookVariant == 2;
    const bool eightBit = session.Model().textEncoding != kEncodingUtf8;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        const std::string_view character = text.substr(at, next - at);
        if (commaEndsName && character == ",") return std::string(character);
        // A double quote would end the text inside the command (it is sent as an apostrophe) and
        // a control character cannot be sent at all: either would come back changed.
        if (character == "\"" || static_cast<unsigned char>(character.front()) < 0x20) return std::string(character);
        std::string wire;
        // On 8-bit handsets each character is converted on its own, so one without a byte in the
        // table is reported. UTF-8 handsets skip this test.
        if (eightBit && !TextToPhone(session, character, wire)) return std::string(character);
        at = next;
    }
    return {};
}

// Makes a text fit between the double quotes of a command: each double quote becomes an apostrophe
// and each byte below 0x20 is dropped. Bytes from 0x80 up, including UTF-8 multi-byte sequences,
// pass through. Example: a"b followed by a line feed becomes a'b.
std::string QuotedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '"') {
            out.push_back('\'');
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out.push_back(c);
        }
    }
    return out;
}

ResultCode SelectMedia(Session& session, int memory) {
    return RunCommand(session, "SelectMedia", [&]() -> ResultCode {
        if (!session.link.IsLinkOpen()) return rc::kNotOpen;
        // Only the two memory constants are accepted; any other value is refused before anything
        // is sent.
        if (memory != kMemorySim && memory != kMemoryPhone) return rc::kBadParameter;
        const std::string command = memory == kMemorySim ? "AT+CPBS=\"SM\"\r" : "AT+CPBS=\"ME\"\r";
        // Until this one is confirmed the handset may be on either memory: writes wait for it.
        session.selectedMemory = -1;
        std::string answer;
        const ResultCode result = Exchange(session, command, 100, answer);
        if (result != rc::kOk) return result;
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        // An answer without "OK" yields the handset's error code when it holds one, and
        // kSendFailed otherwise. In both cases the flags below stay untouched, so selectedMemory
        // stays at -1.
        if (!Contains(answer, "OK")) {
            const ResultCode error = HandsetError(answer);
            return error >= 0 ? error : rc::kSendFailed;
        }
        session.link.memorySelected = true;
        session.selectedMemory = memory;
        return rc::kOk;
    });
}

// Example: +CPBS: "SM",12,250 gives memory "SM", used 12 and total 250. The memory name keeps at
// most five bytes up to its closing quote. Both counts are found by searching for commas after the
// opening quote.
ResultCode ParseMemoryState(const std::string& answer, PhonebookMemoryState& state) {
    const char* p = std::strstr(answer.c_str(), "+CPBS:");
    if (p == nullptr) return rc::kBadAnswer;
    p += 6;
    while (*p == ' ') ++p;
    if (*p == 0) return rc::kBadAnswer;
    const char* open = std::strchr(p, '"');
    if (open == nullptr) return rc::kBadAnswer;
    ++open;
    std::size_t n = 0;
    while (n < 5 && open[n] != 0 && open[n] != '"') ++n;
    state.memory.assign(open, n);
    const char* comma = std::strchr(open, ',');
    if (comma == nullptr) return rc::kBadAnswer;
    state.used = static_cast<std::int32_t>(ReadNumber(comma + 1));
    comma = std::strchr(comma + 1, ',');
    if (comma == nullptr) return rc::kBadAnswer;
    state.total = static_cast<std::int32_t>(ReadNumber(comma + 1));
    return rc::kOk;
}

ResultCode GetSelectedMediaState(Session& session, PhonebookMemoryState& state) {
    return RunCommand(session, "GetSelectedMediaState", [&]() -> ResultCode {
        if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
        const std::string command = "AT+CPBS?\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, 100, answer);
        if (result != rc::kOk) return result;
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        // An answer holding a handset error is reported as that error even when a state line is
        // present.
        if (const ResultCode error = HandsetError(answer); error >= 0) return error;
        return ParseMemoryState(answer, state);
    });
}

// Example: +CPBR: (1-250),40,18 gives indexes 1 to 250, numbers up to 40 and texts up to 18. The
// form without parentheses, +CPBR: 250,40,18, gives the same limits with first index 1. In the
// bracketed form the comma search starts after the dash, so it skips the range.
ResultCode ParseMediaInfo(const std::string& answer, PhonebookMemoryInfo& info) {
    const char* p = std::strstr(answer.c_str(), "+CPBR:");
    if (p == nullptr) return rc::kBadAnswer;
    p += 6;
    while (*p == ' ') ++p;
    if (*p == '(') {
        info.firstIndex = static_cast<std::int32_t>(ReadNumber(p + 1));
        const char* dash = std::strchr(p, '-');
        if (dash == nullptr) return rc::kBadAnswer;
        info.lastIndex = static_cast<std::int32_t>(ReadNumber(dash + 1));
        p = dash + 1;
    } else {
        info.firstIndex = 1;
        info.lastIndex = static_cast<std::int32_t>(ReadNumber(p));
    }
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) return rc::kBadAnswer;
    info.maxNumberLength = static_cast<std::int32_t>(ReadNumber(comma + 1));
    // Reported number lengths below 20 are replaced by 40, and text lengths below 10 (next step)
    // by 20. For example, a reported 18 is kept while a reported 8 becomes 20.
    if (info.maxNumberLength < 20) info.maxNumberLength = 40;
    comma = std::strchr(comma + 1, ',');
    if (comma == nullptr) return rc::kBadAnswer;
    info.maxTextLength = static_cast<std::int32_t>(ReadNumber(comma + 1));
    if (info.maxTextLength < 10) info.maxTextLength = 20;
    return rc::kOk;
}

ResultCode GetMediaInfo(Session& session, PhonebookMemoryInfo& info) {
    return RunCommand(session, "GetMediaInfo", [&]() -> ResultCode {
        if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
        const std::string command = "AT+CPBR=?\r";
        // Most handsets end this answer with two "OK" lines; those with picture 1 with one.
        const std::uint8_t okLines = session.Model().picture == 1 ? 1 : 2;
        std::string answer;
        // okLines tells Exchange how many "OK" lines this answer ends with.
        const ResultCode result = Exchange(session, command, 100, answer, {}, false, okLines);
        if (result != rc::kOk) return result;
        const char* after = AfterEcho(answer.c_str(), command.c_str());
        if (after == nullptr) return rc::kBadAnswer;
        const std::string rest(after);
        // Both the error check and the "OK" check run only on the text after the echo.
        if (const ResultCode error = HandsetError(rest); error >= 0) return error;
        if (!Contains(rest, "OK")) return rc::kSendFailed;
        return ParseMediaInfo(rest, info);
    });
}

// Parses a single-number cell and updates `step` as it goes, so a failure record shows how far it
// got. Example: +CPBR: 3,"0123",129,"Anna",1 on a model other than variant 2 gives index 3, number
// 0123, type 129, name Anna, hasKind true and kind 1. An answer without any +CPBR: line means the
// cell is empty.
ResultCode ParseEntry(const std::string& answer, int phonebookVariant, RawEntry& raw, int& step) {
    step = 1;
    const char* p = std::strstr(answer.c_str(), "+CPBR:");
    if (p == nullptr) return kCellEmpty;
    p += 6;
    while (*p == ' ') ++p;
    raw.entry.index = static_cast<std::int32_t>(ReadNumber(p));

    step = 2;
    const char* first = std::strchr(p, '"');
    if (first == nullptr) return rc::kBadAnswer;
    ++first;
    while (*first == ' ') ++first;
    const char* firstEnd = std::strstr(first, "\",");
    if (firstEnd == nullptr) return rc::kBadAnswer;
    std::string firstText = Bounded(first, firstEnd);

    step = 3;
    raw.entry.numberType = static_cast<std::uint16_t>(ReadNumber(firstEnd + 2));

    step = 4;
    const char* second = std::strchr(firstEnd + 2, '"');
    if (second == nullptr) return rc::kBadAnswer;
    ++second;
    const char* secondEnd = std::strstr(second, "\",");
    // Without a kind after it, the second text has no "\"," to end it, so it runs to the last
    // double quote of the whole answer. That quote must not come before the text's start.
    if (secondEnd == nullptr) {
        secondEnd = std::strrchr(answer.c_str(), '"');
        if (secondEnd == nullptr || secondEnd < second) return rc::kBadAnswer;
    }
    std::string secondText = Bounded(second, secondEnd);

    step = 5;
    if (phonebookVariant == 2) {
        // On variant 2 the first text is the name, and a 0xFF byte ends it.
        const auto cut = firstText.find('\xff');
        if (cut != std::string::npos) firstText.resize(cut);
        raw.entry.name = std::move(firstText);
        raw.entry.number = std::move(secondText);
    } else {
        raw.entry.number = std::move(firstText);
        raw.entry.name = std::move(secondText);
    }
    TrimTrailingBlanks(raw.entry.name);

    step = 6;
    // hasKind is true only when a comma follows the second text's closing quote.
    raw.hasKind = secondEnd[1] == ',';
    raw.entry.kind = raw.hasKind ? static_cast<std::int8_t>(ReadNumber(secondEnd + 2)) : 0;
    return rc::kOk;
}

// Reads cells upward from `start` and returns the first occupied one as a list of one entry. Empty
// cells are skipped, and `reached` follows each index tried. The loop has no upper bound of its
// own: it ends at the first occupied cell or at the first failing result, exchange error, handset
// error or answer without "OK".
ResultCode GetEntryInfo(Session& session, int start, std::vector<PhonebookEntry>& list, int* reached) {
    std::string command;
    std::string answer;
    int step = 0;
    return RunCommand(
        session, "GetEntryInfo",
        [&]() -> ResultCode {
            list.clear();
            if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
            for (int index = start;; ++index) {
                if (reached != nullptr) *reached = index;
                command = "AT+CPBR=" + std::to_string(index) + "\r";
                // A failure record must not pair this command with the previous cell's answer.
                answer.clear();
                const ResultCode result = Exchange(session, command, kCommandBufferSize, answer);
                if (result != rc::kOk) return result;
                if (const ResultCode error = HandsetError(answer); error >= 0) return error;
                if (!Contains(answer, "\r\nOK\r")) return rc::kBadAnswer;
                RawEntry raw;
                const ResultCode parsed = ParseEntry(answer, session.Model().phonebookVariant, raw, step);
                if (parsed == kCellEmpty) continue;
                if (parsed != rc::kOk) return parsed;
                // The cell just read decides whether this memory's writes include a kind.
                session.numberTypesSupported[MemorySlot(session.selectedMemory)] = raw.hasKind;
                raw.entry.name = TextFromPhone(session, raw.entry.name);
                // Only a number of kind kKindText3 holds text; other numbers are kept as the
                // handset sent them.
                if (raw.entry.kind == kKindText3) raw.entry.number = TextFromPhone(session, raw.entry.number);
                list.push_back(std::move(raw.entry));
                return rc::kOk;
            }
        },
        [&](const std::string& what) {
            // On a reported failure the list is emptied, so the caller never sees a partly filled
            // result.
            list.clear();
            LogParseFailure(session, "GetEntryInfo", what, command, answer, step);
        });
}

namespace {

// Whether only blanks are left before the line end (or the end of the answer).
bool LineEndsAt(const char* p) {
    while (*p == ' ') ++p;
    return *p == '\0' || *p == '\r' || *p == '\n';
}

}  // namespace

// Parses a multi-number cell into one entry per kSlotKinds slot, all with the cell's index and
// name. The answer is taken by value because zero bytes are turned into blanks first; otherwise
// the C string searches below would stop at them. Numbers are cut to maxNumberLength only when it
// lies between 1 and 99, and text slots are never cut that way.
ResultCode ParseEntry1(std::string answer, int phonebookVariant, int maxNumberLength, int maxTextLength,
                       std::vector<PhonebookEntry>& list) {
    list.clear();
    for (char& c : answer) {
        if (c == 0) c = ' ';
    }
    const char* p = std::strstr(answer.c_str(), "+CPBR:");
    if (p == nullptr) return kCellEmpty;
    p += 6;
    const auto index = static_cast<std::int32_t>(ReadNumber(p));
    const bool cutNumbers = maxNumberLength >= 1 && maxNumberLength <= 99;
    std::string name;
    bool nameFilled = false;

    // Takes the text between the next double quote and the following "\","; `at` is left on that
    // comma, so the number-type search that follows finds it.
    auto quotedToQuoteComma = [&](const char*& at, std::string& text) {
        const char* open = std::strchr(at, '"');
        if (open == nullptr) return false;
        ++open;
        const char* close = std::strstr(open, "\",");
        if (close == nullptr) return false;
        text = Bounded(open, close);
        at = close + 1;
        return true;
    };

    for (std::size_t slot = 0; slot < kSlotKinds.size(); ++slot) {
        const int kind = kSlotKinds[slot];
        PhonebookEntry entry;
        entry.index = index;
        entry.kind = static_cast<std::int8_t>(kind);
        // On variant 2 the name comes first and each number's type comes before the number. Text
        // slots have no type and get kNoNumberType.
        if (phonebookVariant == 2) {
            if (slot == 0) {
                const char* open = std::strchr(p, '"');
                if (open == nullptr) return rc::kBadAnswer;
                ++open;
                const char* comma = std::strchr(open, ',');
                if (comma == nullptr) return rc::kBadAnswer;
                // The name's end is the last double quote before the first comma after the opening
                // quote.
                const char* close = comma;
                while (close > open && *close != '"') --close;
                if (*close != '"') return rc::kBadAnswer;
                name = Bounded(open, close);
                // Bounded keeps at most kTextLimit bytes, so reaching that size marks a name that
                // may have been cut.
                nameFilled = static_cast<std::size_t>(close - open) >= kTextLimit;
                p = close + 1;
            }
            if (kind == kKindText3 || kind == kKindText6) {
                entry.numberType = kNoNumberType;
            } else {
                const char* comma = std::strchr(p, ',');
                if (comma == nullptr) return rc::kBadAnswer;
                entry.numberType = static_cast<std::uint16_t>(ReadNumber(comma + 1));
                p = comma + 1;
            }
            const char* open = std::strchr(p, '"');
            if (open == nullptr) return rc::kBadAnswer;
            ++open;
            const char* close = std::strchr(open, '"');
            if (close == nullptr) return rc::kBadAnswer;
            entry.number = Bounded(open, close);
            p = close + 1;
            // The web address closes the line; a double quote inside it would end it early.
            if (kind == kKindText6 && !LineEndsAt(p)) return rc::kBadAnswer;
            if (cutNumbers && kind != kKindText3 && kind != kKindText6 &&
                entry.number.size() > static_cast<std::size_t>(maxNumberLength)) {
                entry.number.resize(static_cast<std::size_t>(maxNumberLength));
            }
        } else if (kind == kKindText6) {
            // The web address closes the line: its text runs to the next double quote. An empty
            // one is written as a single blank (the handset wants something there).
            const char* open = std::strchr(p, '"');
            if (open == nullptr) return rc::kBadAnswer;
            ++open;
            const char* close = std::strchr(open, '"');
            if (close == nullptr) return rc::kBadAnswer;
            entry.number = Bounded(open, close);
            entry.numberType = kNoNumberType;
            // A blank-only address is cleared; SetEntryInfo1 writes an empty one as a single
            // blank.
            if (entry.number.find_first_not_of(' ') == std::string::npos) entry.number.clear();
            p = close + 1;
            // A double quote inside the address would end it early: the rest is not lost unseen.
            if (!LineEndsAt(p)) return rc::kBadAnswer;
        } else {
            if (!quotedToQuoteComma(p, entry.number)) return rc::kBadAnswer;
            if (kind != kKindText3 && cutNumbers && entry.number.size() > static_cast<std::size_t>(maxNumberLength)) {
                entry.number.resize(static_cast<std::size_t>(maxNumberLength));
            }
            const char* comma = std::strchr(p, ',');
            if (comma == nullptr) return rc::kBadAnswer;
            entry.numberType = static_cast<std::uint16_t>(ReadNumber(comma + 1));
            if (slot == 0) {
                if (!quotedToQuoteComma(p, name)) return rc::kBadAnswer;
                nameFilled = name.size() >= kTextLimit;
            }
        }
        list.push_back(std::move(entry));
    }
    // Only a name that filled kTextLimit is cut further, to maxTextLength. Shorter names keep
    // their full length even when it exceeds that limit.
    if (nameFilled && maxTextLength > 0 && name.size() > static_cast<std::size_t>(maxTextLength)) {
        name.resize(static_cast<std::size_t>(maxTextLength));
    }
    TrimTrailingBlanks(name);
    // The name is read once, from slot 0, and copied into every slot's entry.
    for (auto& entry : list) entry.name = name;
    return rc::kOk;
}

// Works like GetEntryInfo, but for multi-number cells. Names and text slots are read as UTF-8
// whatever the model's text encoding, and the memory is always marked as carrying kinds.
ResultCode GetEntryInfo1(Session& session, int start, std::vector<PhonebookEntry>& list, int maxNumberLength,
                         int maxTextLength, int* reached) {
    return RunCommand(
        session, "GetEntryInfo1",
        [&]() -> ResultCode {
            list.clear();
            if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
            std::string answer;
            for (int index = start;; ++index) {
                if (reached != nullptr) *reached = index;
                const std::string command = "AT+CPBR=" + std::to_string(index) + "\r";
                const ResultCode result = Exchange(session, command, kCommandBufferSize, answer);
                if (result != rc::kOk) return result;
                if (const ResultCode error = HandsetError(answer); error >= 0) return error;
                if (!Contains(answer, "\r\nOK\r")) return rc::kBadAnswer;
                const ResultCode parsed =
                    ParseEntry1(answer, session.Model().phonebookVariant, maxNumberLength, maxTextLength, list);
                if (parsed == kCellEmpty) continue;
                if (parsed != rc::kOk) {
                    // The list is emptied here because ParseEntry1 may have filled some slots
                    // before it failed.
                    list.clear();
                    return parsed;
                }
                for (auto& entry : list) {
                    entry.name = Utf8FromPhone(entry.name);
                    if ((entry.kind == kKindText3 || entry.kind == kKindText6) && !entry.number.empty())
                        entry.number = Utf8FromPhone(entry.number);
                }
                session.numberTypesSupported[MemorySlot(session.selectedMemory)] = true;
                return rc::kOk;
            }
        },
        [&](const std::string&) { list.clear(); });
}

// Writes the first entry of `list` to cell `index` of `memory`; any later entries are ignored. The
// command takes one of two shapes. When kinds are supported the kind is included, and variant 2
// puts the name first. Example: index 5, number 0123, type 129, name Anna, kind 0, variant 1 gives
// AT+CPBW=5,"0123",129,"Anna",0. Without kind support it gives AT+CPBW=5,1,"0123",129,"Anna".
ResultCode SetEntryInfo(Session& session, int memory, int index, std::vector<PhonebookEntry>& list) {
    std::string command;
    std::string answer;
    return RunCommand(
        session, "SetEntryInfo",
        [&]() -> ResultCode {
            if (const ResultCode check = CheckSelected(session, memory); check != rc::kOk) return check;
            if (list.empty()) return rc::kBadParameter;
            PhonebookEntry& entry = list.front();
            // Checking before any conversion lets the caller name the character through
            // UnreadableTextMessage instead of having it written as '?'.
            if (!UnreadableCharacter(session, memory, entry.name, true).empty() ||
                ((entry.kind == kKindText3 || entry.kind == kKindText6) &&
                 !UnreadableCharacter(session, memory, entry.number, false).empty()))
                return kUnreadableText;
            std::string name;
            if (const ResultCode prepared = PrepareName(session, memory, entry.name, name); prepared != rc::kOk)
                return prepared;
            std::string number = entry.number;
            if (entry.kind == kKindText3) TextToPhone(session, entry.number, number);
            // The cut counts bytes of the handset's encoding and is applied before quoting.
            if (number.size() > kTextLimit) number.resize(kTextLimit);
            name = QuotedText(name);
            number = QuotedText(number);
            const std::string type = std::to_string(entry.numberType);
            if (session.numberTypesSupported[MemorySlot(memory)]) {
                const bool nameFirst = session.Model().phonebookVariant == 2;
                command = "AT+CPBW=" + std::to_string(index) + ",\"" + (nameFirst ? name : number) + "\"," + type +
                          ",\"" + (nameFirst ? number : name) + "\"," + std::to_string(entry.kind) + "\r";
            } else {
                command = "AT+CPBW=" + std::to_string(index) + ",1,\"" + number + "\"," + type + ",\"" + name + "\"\r";
            }
            const ResultCode result = Exchange(session, command, 150, answer);
            if (result != rc::kOk) return result;
            if (const ResultCode error = HandsetError(answer); error >= 0) return error;
            return Contains(answer, "\r\nOK\r") ? rc::kOk : rc::kBadAnswer;
        },
        [&](const std::string& what) { LogParseFailure(session, "SetEntryInfo", what, command, answer, 0); });
}

// Writes a multi-number cell in one AT+CPBW. Up to seven entries are placed into the slot whose
// kSlotKinds value matches their kind; a later entry of the same kind overwrites an earlier one.
// Unfilled slots stay empty with kNoNumberType. Example on variant 2:
// AT+CPBW=idx,"name",t0,"n0",…,t4,"n4","n5","n6". Other variants write "n0",t0,"name" first, then
// "n1",t1 through "n4",t4, then "n5","n6".
ResultCode SetEntryInfo1(Session& session, int memory, int index, std::vector<PhonebookEntry>& list) {
    return RunCommand(session, "SetEntryInfo1", [&]() -> ResultCode {
        if (const ResultCode check = CheckSelected(session, memory); check != rc::kOk) return check;
        if (list.empty()) return rc::kBadParameter;
        if (!UnreadableCharacter(session, memory, list.front().name, true).empty()) return kUnreadableText;
        for (const PhonebookEntry& entry : list)
            if ((entry.kind == kKindText3 || entry.kind == kKindText6) &&
                !UnreadableCharacter(session, memory, entry.number, false).empty())
                return kUnreadableText;
        struct Slot {
            std::string text;
            int type = kNoNumberType;
        };
        std::array<Slot, 7> slots;
        for (std::size_t i = 0; i < list.size() && i < 7; ++i) {
            const PhonebookEntry& entry = list[i];
            for (std::size_t s = 0; s < kSlotKinds.size(); ++s) {
                if (kSlotKinds[s] != entry.kind) continue;
                slots[s].text = entry.number;
                slots[s].type = entry.numberType;
                // A text cut at kTextLimit bytes may end inside a UTF-8 character; Utf8FromPhone
                // keeps only the text up to its first bad sequence, so a partial character at the
                // end is dropped.
                if (entry.kind == kKindText3 && slots[s].text.size() > kTextLimit) {
                    slots[s].text.resize(kTextLimit);
                    Utf8FromPhone(slots[s].text).swap(slots[s].text);
                }
            }
        }
        const int variant = session.Model().phonebookVariant;
        // Handsets other than variant 2 get a single blank for an empty address, which ParseEntry1
        // clears again on reading.
        if (variant != 2 && slots[6].text.empty()) slots[6].text = " ";
        std::string name;
        if (const ResultCode prepared = PrepareName(session, memory, list.front().name, name); prepared != rc::kOk)
            return prepared;
        // The name is quoted once here, which is why it is later wrapped in plain double quotes
        // and not passed through q.
        name = QuotedText(name);
        // Built by appending: "\"" + text + "\"" trips a false -Wrestrict of GCC 12 (mingw build).
        auto q = [](const std::string& text) {
            std::string quoted(1, '"');
            quoted += QuotedText(text);
            quoted += '"';
            return quoted;
        };
        auto n = [](int type) { return std::to_string(type); };
        std::string command = "AT+CPBW=" + std::to_string(index) + ",";
        if (variant == 2) {
            command += "\"" + name + "\"";
            for (int s = 0; s < 5; ++s) command += "," + n(slots[s].type) + "," + q(slots[s].text);
        } else {
            command += q(slots[0].text) + "," + n(slots[0].type) + ",\"" + name + "\"";
            for (int s = 1; s < 5; ++s) command += "," + q(slots[s].text) + "," + n(slots[s].type);
        }
        command += "," + q(slots[5].text) + "," + q(slots[6].text) + "\r";
        // The whole command, not just the name, must stay under the single-cell buffer size.
        if (command.size() >= kCommandBufferSize) return rc::kBadParameter;
        std::string answer;
        // An answer capacity of 500 and a 5-second read time-out cover the slower write of a full
        // cell.
        const ResultCode result = ExchangeWithReadTimeout(session, command, 500, answer, 5000);
        if (result != rc::kOk) return result;
        if (const ResultCode error = HandsetError(answer); error >= 0) return error;
        return Contains(answer, "\r\nOK\r") ? rc::kOk : rc::kBadAnswer;
    });
}

namespace {

// Sorts a range answer into four outcomes. Refused means an error line. Cut means a broken-off
// answer or an echo alone. Malformed means a line that is neither a cell line nor "OK". Whole
// means an answer whose cell lines are each turned into a single-cell answer. Example: for 1 to
// 10, lines "+CPBR: 2,…", "+CPBR: 7,…" and "OK" give two cell answers; cells left out are simply
// absent.
RangeAnswer SplitRangeLines(const std::string& answer, int first, int last, std::vector<std::string>& cellAnswers) {
    if (answer.empty()) return RangeAnswer::Cut;
    const std::string command = "AT+CPBR=" + std::to_string(first) + "," + std::to_string(last) + "\r";
    // With echo off the answer starts at once with its first line end.
    const std::string_view whole(answer);
    const char* after = AfterEcho(answer.c_str(), command.c_str());
    std::string_view body = whole;
    if (after != nullptr) {
        body.remove_prefix(static_cast<std::size_t>(after - answer.c_str()));
    } else if (whole.find(command) != std::string_view::npos) {
        return RangeAnswer::Cut;  // the echo and nothing after it
    } else if (whole.substr(0, 2) != "\r\n") {
        return RangeAnswer::Malformed;
    }
    std::vector<std::string_view> lines;
    // Any run of CR and LF bytes separates lines, so blank lines produce nothing.
    for (std::size_t at = 0; at < body.size();) {
        if (body[at] == '\r' || body[at] == '\n') {
            ++at;
            continue;
        }
        std::size_t end = body.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = body.size();
        lines.push_back(body.substr(at, end - at));
        at = end;
    }
    // Error lines are looked for before the end check, so an error answer that ends without "OK"
    // still counts as refused.
    for (const std::string_view line : lines) {
        if (line.substr(0, 5) == "ERROR" || line.substr(0, 10) == "+CME ERROR" || line.substr(0, 10) == "+CMS ERROR")
            return RangeAnswer::Refused;
    }
    // The exchange ends at the carriage return after "OK"; without it the answer broke off.
    static constexpr std::string_view kEnd = "\r\nOK\r";
    if (whole.size() < kEnd.size() || whole.substr(whole.size() - kEnd.size()) != kEnd || lines.empty() ||
        lines.back() != "OK")
        return RangeAnswer::Cut;
    lines.pop_back();
    int previous = first - 1;
    for (const std::string_view line : lines) {
        if (line.substr(0, 6) != "+CPBR:" || line.find('\0') != std::string_view::npos) return RangeAnswer::Malformed;
        std::size_t digits = 6;
        while (digits < line.size() && line[digits] == ' ') ++digits;
        const std::size_t numberStart = digits;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        // A cell line needs one to six digits followed by a comma. The six-digit cap keeps stoi
        // within int range.
        if (digits == numberStart || digits - numberStart > 6 || digits >= line.size() || line[digits] != ',')
            return RangeAnswer::Malformed;
        const int index = std::stoi(std::string(line.substr(numberStart, digits - numberStart)));
        // Indexes must rise strictly and stay within first to last, so a repeated or out-of-order
        // line makes the whole answer malformed.
        if (index <= previous || index > last) return RangeAnswer::Malformed;
        previous = index;
        // Each line is wrapped as a single-cell read would have returned it, so it passes the
        // "\r\nOK\r" tests and the parsers used for single reads.
        std::string cell = "\r\n";
        cell.append(line);
        cell += "\r\n\r\nOK\r";
        cellAnswers.push_back(std::move(cell));
    }
    return RangeAnswer::Whole;
}

}  // namespace

RangeAnswer SplitRangeAnswer(const std::string& answer, int first, int last, std::vector<std::string>& cellAnswers) {
    cellAnswers.clear();
    const RangeAnswer outcome = SplitRangeLines(answer, first, last, cellAnswers);
    // Callers never get a partial list; anything but Whole leaves the list empty.
    if (outcome != RangeAnswer::Whole) cellAnswers.clear();
    return outcome;
}

// Reads cells first to last with one command. A refused, cut or malformed answer still returns
// kOk, and `outcome` says which it was. `cells` holds one list per occupied cell in rising index
// order. answerBytes records the answer size even when the exchange fails.
ResultCode GetEntryRange(Session& session, int first, int last, RangeCells& cells, RangeAnswer& outcome,
                         int maxNumberLength, int maxTextLength, std::size_t& answerBytes) {
    std::string command;
    std::string answer;
    int step = 0;
    return RunCommand(
        session, "GetEntryRange",
        [&]() -> ResultCode {
            cells.clear();
            // Set before any check, so every early return leaves the outcome Malformed.
            outcome = RangeAnswer::Malformed;
            answerBytes = 0;
            if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
            // A first index below 1 or a range that runs backwards is refused before anything is
            // sent.
            if (first < 1 || last < first) return rc::kBadParameter;
            command = "AT+CPBR=" + std::to_string(first) + "," + std::to_string(last) + "\r";
            // A handset that does not take ranges says "ERROR" at once; the stop text saves the
            // read time-out there.
            const ResultCode result = Exchange(session, command, kRangeAnswerCapacity, answer, "ERROR");
            answerBytes = answer.size();
            if (result != rc::kOk) return result;
            std::vector<std::string> cellAnswers;
            outcome = SplitRangeAnswer(answer, first, last, cellAnswers);
            if (outcome != RangeAnswer::Whole) return rc::kOk;
            const bool multi = MultiNumberCell(session, session.selectedMemory);
            const int variant = session.Model().phonebookVariant;
            bool lastHasKind = true;
            for (const std::string& cellAnswer : cellAnswers) {
                std::vector<PhonebookEntry> list;
                if (multi) {
                    // A single cell that does not parse discards all cells, and the whole answer
                    // is reported as malformed.
                    if (ParseEntry1(cellAnswer, variant, maxNumberLength, maxTextLength, list) != rc::kOk) {
                        cells.clear();
                        outcome = RangeAnswer::Malformed;
                        return rc::kOk;
                    }
                    for (auto& entry : list) {
                        entry.name = Utf8FromPhone(entry.name);
                        // Only kKindText3 numbers are converted here; the address slot is left as
                        // received.
                        if (entry.kind == kKindText3 && !entry.number.empty()) entry.number = Utf8FromPhone(entry.number);
                    }
                } else {
                    RawEntry raw;
                    if (ParseEntry(cellAnswer, variant, raw, step) != rc::kOk) {
                        cells.clear();
                        outcome = RangeAnswer::Malformed;
                        return rc::kOk;
                    }
                    lastHasKind = raw.hasKind;
                    raw.entry.name = TextFromPhone(session, raw.entry.name);
                    if (raw.entry.kind == kKindText3) raw.entry.number = TextFromPhone(session, raw.entry.number);
                    list.push_back(std::move(raw.entry));
                }
                cells.push_back(std::move(list));
            }
            // As cell reads leave it: the last cell read decides.
            if (!cells.empty()) session.numberTypesSupported[MemorySlot(session.selectedMemory)] = multi || lastHasKind;
            return rc::kOk;
        },
        [&](const std::string& what) {
            cells.clear();
            LogParseFailure(session, "GetEntryRange", what, command, answer, step);
        });
}

// Returns kOk for an empty cell, -1 for an occupied one, and an error code otherwise.
ResultCode IsEntryEmpty(Session& session, int index) {
    const ResultCode code = RunCommand(session, "IsEntryEmpty", [&]() -> ResultCode {
        if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
        const std::string command = "AT+CPBR=" + std::to_string(index) + "\r";
        std::string answer;
        const ResultCode result = Exchange(session, command, kCellReadBufferSize, answer);
        if (result != rc::kOk) return result;
        if (!HasEcho(answer, command)) return rc::kBadAnswer;
        if (const ResultCode error = HandsetError(answer); error >= 0) {
            // 40 is what HandsetError makes of "ERROR: 21", and it counts as an empty cell, as it
            // does in DeleteEntry.
            return error == 40 ? rc::kOk : error;
        }
        // On first-generation handsets any answer containing "ERROR" counts as an empty cell.
        if (session.handsetGeneration == 1 && Contains(answer, "ERROR")) return rc::kOk;
        if (!Contains(answer, "\r\nOK\r")) return rc::kBadAnswer;
        const char* after = AfterEcho(answer.c_str(), command.c_str());
        // `after` is never null here because HasEcho already passed; the cell is occupied when a
        // +CPBR: line follows the echo.
        return std::strstr(after, "+CPBR:") != nullptr ? -1 : rc::kOk;
    });
    // An exception counts as occupied, so nothing is written over the cell.
    return code == rc::kUnexpected ? -1 : code;
}

ResultCode DeleteEntry(Session& session, int index) {
    return RunCommand(session, "DeleteEntry", [&]() -> ResultCode {
        if (const ResultCode check = CheckSelected(session); check != rc::kOk) return check;
        // Second-generation handsets read the cell first, and an empty or invalid cell is reported
        // as deleted without sending a write.
        if (session.handsetGeneration == 2) {
            const std::string read = "AT+CPBR=" + std::to_string(index) + "\r";
            std::string answer;
            const ResultCode result = Exchange(session, read, kCellReadBufferSize, answer);
            if (result != rc::kOk) return result;
            // An invalid index is a cell that is already empty.
            if (const ResultCode error = HandsetError(answer); error >= 0) return error == 40 ? rc::kOk : error;
            if (!Contains(answer, "\r\nOK\r")) return rc::kBadAnswer;
            if (!Contains(answer, "+CPBR:")) return rc::kOk;
        }
        const std::string command = "AT+CPBW=" + std::to_string(index) + "\r";
        std::string answer;
        // The delete gets the same 5-second read time-out as a multi-number write.
        const ResultCode result = ExchangeWithReadTimeout(session, command, 100, answer, 5000);
        if (result != rc::kOk) return result;
        const char* after = AfterEcho(answer.c_str(), command.c_str());
        const std::string rest = after != nullptr ? after : "";
        // The error code is taken only from the text after the echo, while the "OK" test looks at
        // the whole answer.
        if (const ResultCode error = HandsetError(rest); error >= 0) return error;
        return Contains(answer, "\r\nOK\r") ? rc::kOk : rc::kBadAnswer;
    });
}

}  // namespace hd::phone
