// The simulated handset's phonebook: a SIM and a phone memory, answering "+CPBS", "+CPBR" and
// "+CPBW" in the layouts of the model's row. Classic cells hold one number; the phone memory of
// newer handsets holds up to seven typed numbers and texts per cell.
#include "phone/PhonebookTypes.h"
#include "sim/HandsetSim.h"
#include "text/CodePage.h"

#include <iterator>
#include <map>
#include <memory>

namespace hd::sim {
namespace {

// One stored number: "kind" picks its slot in the multi-number layout by matching
// phone::kSlotKinds, and kinds 3 and 6 hold text that passes through the wire encoding and skips
// the number length check.
struct SimNumber {
    int kind = 0;
    std::string number;
    int type = 129;
};

// The classic layout shows only the front entry of "numbers"; the multi layout places every entry
// by its kind.
struct SimCell {
    std::string name;  // UTF-8
    std::vector<SimNumber> numbers;
};

// Valid cells run from "first" to first + size - 1, so first 1 and size 250 give 1..250; a cell
// absent from "cells" reads as empty.
struct SimMemory {
    std::string code;
    int first = 1;
    int size = 100;
    int numberLength = 40;
    int textLength = 20;
    bool multi = false;      // cells of up to seven numbers
    bool kindField = true;   // classic answers carry the kind after the name
    bool full = false;       // writes into empty cells fail with "memory full"
    int reportedUsed = -1;   // when set, "+CPBS?" claims this many used cells (a miscounting handset)
    std::map<int, SimCell> cells;
};

// "selected" stays null until a "+CPBS" set succeeds, and until then reads and writes answer "+CME
// ERROR: 3".
struct SimPhonebook {
    SimMemory sm;
    SimMemory me;
    SimMemory* selected = nullptr;
    // Writes that carry data (deletes do not count), numbered from 1 since the start. From the
    // write numbered as a key on, every such write is answered "+CME ERROR: <value>" (the
    // latest key reached wins) and changes nothing, so the program's retries meet it too.
    int writes = 0;
    // Maps a write number to its error. With keys {3: 100, 5: 20}, writes 1 and 2 pass, writes 3
    // and 4 get 100, and write 5 and every later one get 20.
    std::map<int, int> refusedWrites;
};

// Splits "+CPBW" arguments at commas outside double quotes; quoted fields keep no quotes.
std::vector<std::string> SplitArgs(const std::string& args, std::vector<bool>& quoted) {
    // Starts with one empty field, so even empty arguments give a field 0 that callers can index.
    // For 5,"+1",129,"Ann" the fields are 5, +1, 129, Ann and the flags are false, true, false,
    // true.
    std::vector<std::string> fields(1);
    quoted.assign(1, false);
    bool inQuotes = false;
    for (const char c : args) {
        if (c == '"') {
            inQuotes = !inQuotes;
            // Any quote marks the field, so "" gives an empty field still flagged as quoted; Write
            // relies on this flag to tell its two five-field forms apart.
            quoted.back() = true;
        } else if (c == ',' && !inQuotes) {
            fields.emplace_back();
            quoted.push_back(false);
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// std::stoi reads the leading number, so "5,7" gives 5; empty, non-numeric or out-of-range text
// gives the fallback.
int ToInt(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

// Each key overrides only when present, so the defaults the constructor set survive; "multi" is
// never read here.
void LoadMemory(SimMemory& memory, const nlohmann::json& data) {
    if (!data.is_object()) return;
    memory.first = data.value("first", memory.first);
    memory.size = data.value("size", memory.size);
    memory.numberLength = data.value("numberLength", memory.numberLength);
    memory.textLength = data.value("textLength", memory.textLength);
    memory.kindField = data.value("kindField", memory.kindField);
    memory.full = data.value("full", memory.full);
    memory.reportedUsed = data.value("reportedUsed", memory.reportedUsed);
    for (const auto& cell : data.value("cells", nlohmann::json::array())) {
        SimCell c;
        c.name = cell.value("name", "");
        // A cell with a "numbers" array takes each entry; otherwise the cell object itself
        // supplies its single number. A later cell with the same "index" replaces an earlier one.
        if (cell.contains("numbers")) {
            for (const auto& n : cell["numbers"]) {
                c.numbers.push_back({n.value("kind", 0), n.value("number", ""), n.value("type", 129)});
            }
        } else {
            c.numbers.push_back({cell.value("kind", 0), cell.value("number", ""), cell.value("type", 129)});
        }
        memory.cells[cell.value("index", 0)] = std::move(c);
    }
}

class PhonebookHandlers {
public:
    // Defaults are set before LoadMemory so the data only overrides them: SM has 250 cells, 14
    // bytes of text and no kind field, and ME has 1000 cells and 30 bytes, holding several numbers
    // only when the model's generation is 1.
    explicit PhonebookHandlers(HandsetSim& sim) : m_sim(sim) {
        const bool newer = sim.Model().generation == 1;
        m_book.sm.code = "SM";
        m_book.sm.size = 250;
        m_book.sm.textLength = 14;
        m_book.sm.kindField = false;
        m_book.me.code = "ME";
        m_book.me.size = 1000;
        m_book.me.textLength = 30;
        m_book.me.multi = newer;
        const auto& data = sim.Data();
        if (data.contains("phonebook")) {
            LoadMemory(m_book.sm, data["phonebook"].value("SM", nlohmann::json::object()));
            LoadMemory(m_book.me, data["phonebook"].value("ME", nlohmann::json::object()));
            // An entry without "write" becomes key 0, which refuses from the first counted write
            // on, because the count is already 1 when it is first compared.
            for (const auto& refusal : data["phonebook"].value("refuseWrites", nlohmann::json::array()))
                m_book.refusedWrites[refusal.value("write", 0)] = refusal.value("error", 100);
        }
    }

    // A query reports the memory's code, its used count (reportedUsed when it is 0 or more,
    // otherwise the real count) and its size. A set accepts only the exact quoted "SM" or "ME";
    // anything else answers "+CME ERROR: 3" and keeps the earlier selection.
    Reply Select(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Query) {
            if (m_book.selected == nullptr) return Reply::Cme(3);
            return Reply::Line("+CPBS: \"" + m_book.selected->code + "\"," +
                               std::to_string(m_book.selected->reportedUsed >= 0
                                                  ? static_cast<std::size_t>(m_book.selected->reportedUsed)
                                                  : m_book.selected->cells.size()) +
                               "," +
                               std::to_string(m_book.selected->size));
        }
        if (c.kind == AtCommand::Kind::Test) return Reply::Line("+CPBS: (\"ME\",\"SM\")");
        if (c.args == "\"SM\"") m_book.selected = &m_book.sm;
        else if (c.args == "\"ME\"") m_book.selected = &m_book.me;
        else return Reply::Cme(3);
        return Reply::Ok();
    }

    // The test form reports the cell range and lengths, e.g. "+CPBR: (1-250),40,14" for the
    // default SM. A set reads one cell, and an empty cell in range answers a bare OK.
    Reply Read(const AtCommand& c) {
        if (m_book.selected == nullptr) return Reply::Cme(3);
        SimMemory& memory = *m_book.selected;
        if (c.kind == AtCommand::Kind::Test) {
            Reply reply = Reply::Line("+CPBR: (" + std::to_string(memory.first) + "-" +
                                      std::to_string(memory.first + memory.size - 1) + ")," +
                                      std::to_string(memory.numberLength) + "," + std::to_string(memory.textLength));
            // These handsets close this answer with a second "OK" line, all but one family.
            if (m_sim.Model().picture != 1) reply.raw = "\r\nOK\r\n";
            return reply;
        }
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // ToInt ignores trailing text, so arguments "5,7" read cell 5 alone.
        const int index = ToInt(c.args, -1);
        if (index < memory.first || index >= memory.first + memory.size) return Reply::Cme(21);
        const auto it = memory.cells.find(index);
        if (it == memory.cells.end()) return Reply::Ok();
        return Reply::Line(memory.multi ? MultiLine(index, it->second) : ClassicLine(memory, index, it->second));
    }

    // Steps run in order: selection, test form, splitting, index check, delete, refusal count,
    // full check, layout parsing, length checks and store. Because the refusal check comes before
    // parsing, a malformed write still takes up a write number.
    Reply Write(const AtCommand& c) {
        if (m_book.selected == nullptr) return Reply::Cme(3);
        SimMemory& memory = *m_book.selected;
        if (c.kind == AtCommand::Kind::Test) return Reply::Line("+CPBW: (1-" + std::to_string(memory.size) + ")");
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        std::vector<bool> quoted;
        const auto f = SplitArgs(c.args, quoted);
        const int index = ToInt(f[0], -1);
        if (index < memory.first || index >= memory.first + memory.size) return Reply::Cme(21);
        // An index alone deletes the cell. Deleting an empty cell also answers OK, and deletes
        // never reach the write counter.
        if (f.size() == 1) {
            memory.cells.erase(index);
            return Reply::Ok();
        }
        // The pre-increment counts this write, and upper_bound finds the first key above that
        // count, so prev is the largest key not above it. With keys {3, 5}, write 4 finds 5, and
        // prev gives 3.
        if (const auto refusal = m_book.refusedWrites.upper_bound(++m_book.writes);
            refusal != m_book.refusedWrites.begin())
            return Reply::Cme(std::prev(refusal)->second);
        // A full memory refuses only new cells; overwriting an occupied cell still works.
        if (memory.full && memory.cells.count(index) == 0) return Reply::Cme(20);
        SimCell cell;
        // Fourteen fields: index, five number and type pairs plus the name, then two texts.
        // Variant 2 sends the name at 1 and type-then-number pairs at 2..11. Others send number 1,
        // type 2, name 3, then number-then-type pairs at 4..11.
        if (memory.multi && f.size() == 14) {
            const bool nameFirst = m_sim.Model().phonebookVariant == 2;
            cell.name = FromWire(nameFirst ? f[1] : f[3]);
            for (int s = 0; s < 5; ++s) {
                std::string number;
                int type = 255;
                if (nameFirst) {
                    type = ToInt(f[static_cast<std::size_t>(2 + 2 * s)], 255);
                    number = f[static_cast<std::size_t>(3 + 2 * s)];
                } else if (s == 0) {
                    number = f[1];
                    type = ToInt(f[2], 255);
                } else {
                    number = f[static_cast<std::size_t>(2 + 2 * s)];
                    type = ToInt(f[static_cast<std::size_t>(3 + 2 * s)], 255);
                }
                // Empty numbers leave their slot unused; each stored number takes the kind of its
                // slot position.
                if (!number.empty()) cell.numbers.push_back({phone::kSlotKinds[static_cast<std::size_t>(s)], number, type});
            }
            const std::string text5 = FromWire(f[12]);
            // A single space in the last field stands for an empty text.
            const std::string text6 = f[13] == " " ? "" : FromWire(f[13]);
            if (!text5.empty()) cell.numbers.push_back({3, text5, 255});
            if (!text6.empty()) cell.numbers.push_back({6, text6, 255});
        } else if (f.size() == 5 && !quoted[1]) {
            // Without kinds: index, 1, number, type, name.
            cell.name = FromWire(f[4]);
            // Kind is 0; field 1 (the unquoted "1") is not used.
            cell.numbers.push_back({0, f[2], ToInt(f[3], 129)});
        } else if (f.size() == 5 || f.size() == 4) {
            const bool nameFirst = m_sim.Model().phonebookVariant == 2;
            cell.name = FromWire(nameFirst ? f[1] : f[3]);
            const int kind = f.size() == 5 ? ToInt(f[4], 0) : 0;
            std::string number = nameFirst ? f[3] : f[1];
            if (kind == phone::kKindText3) number = FromWire(number);
            cell.numbers.push_back({kind, number, ToInt(f[2], 129)});
        } else {
            // Any other field count is refused with "+CME ERROR: 50".
            return Reply::Cme(50);
        }
        // The name is measured after ToWire, so the limit counts wire bytes; in UTF-8 a letter of
        // several bytes counts each byte.
        if (ToWire(cell.name).size() > static_cast<std::size_t>(memory.textLength)) return Reply::Cme(24);
        // Text entries of kinds 3 and 6 are exempt from numberLength.
        for (const auto& n : cell.numbers) {
            if (n.kind != 3 && n.kind != 6 && n.number.size() > static_cast<std::size_t>(memory.numberLength))
                return Reply::Cme(26);
        }
        // The new cell replaces every number the old one held.
        memory.cells[index] = std::move(cell);
        return Reply::Ok();
    }

private:
    // UTF-8 models pass text through unchanged; others are converted with media::Utf8ToCodePage
    // using 1251.
    std::string ToWire(const std::string& utf8) const {
        if (m_sim.Model().textEncoding == phone::kEncodingUtf8) return utf8;
        std::string bytes;
        media::Utf8ToCodePage(utf8, bytes, 1251);
        return bytes;
    }

    std::string FromWire(const std::string& wire) const {
        if (m_sim.Model().textEncoding == phone::kEncodingUtf8) return wire;
        return media::CodePageToUtf8(wire, 1251);
    }

    // With no numbers, a default SimNumber is used (kind 0, empty number, type 129). Outside
    // variant 2 a cell reads as +CPBR: 7,"+1",145,"Ann",0; variant 2 puts the name before the
    // number, and the trailing kind appears only when kindField is set.
    std::string ClassicLine(const SimMemory& memory, int index, const SimCell& cell) const {
        const SimNumber n = cell.numbers.empty() ? SimNumber{} : cell.numbers.front();
        const std::string number = n.kind == 3 ? ToWire(n.number) : n.number;
        const std::string name = ToWire(cell.name);
        const bool nameFirst = m_sim.Model().phonebookVariant == 2;
        std::string line = "+CPBR: " + std::to_string(index) + ",\"" + (nameFirst ? name : number) + "\"," +
                           std::to_string(n.type) + ",\"" + (nameFirst ? number : name) + "\"";
        if (memory.kindField) line += "," + std::to_string(n.kind);
        return line;
    }

    // Seven slots are filled by matching each number's kind to phone::kSlotKinds; kinds with no
    // slot are dropped, a repeated kind keeps its last entry, and empty slots report type 255. The
    // field order matches the fourteen-field write, so a read-back cell parses the same way.
    std::string MultiLine(int index, const SimCell& cell) const {
        std::array<std::string, 7> text;
        std::array<int, 7> type{};
        type.fill(255);
        for (const auto& n : cell.numbers) {
            for (std::size_t s = 0; s < phone::kSlotKinds.size(); ++s) {
                if (phone::kSlotKinds[s] == n.kind) {
                    text[s] = n.kind == 3 || n.kind == 6 ? ToWire(n.number) : n.number;
                    type[s] = n.type;
                }
            }
        }
        auto q = [](const std::string& t) { return "\"" + t + "\""; };
        const std::string name = ToWire(cell.name);
        std::string line = "+CPBR: " + std::to_string(index) + ",";
        if (m_sim.Model().phonebookVariant == 2) {
            line += q(name);
            for (int s = 0; s < 5; ++s) line += "," + std::to_string(type[static_cast<std::size_t>(s)]) + "," + q(text[static_cast<std::size_t>(s)]);
        } else {
            line += q(text[0]) + "," + std::to_string(type[0]) + "," + q(name);
            for (int s = 1; s < 5; ++s) line += "," + q(text[static_cast<std::size_t>(s)]) + "," + std::to_string(type[static_cast<std::size_t>(s)]);
        }
        line += "," + q(text[5]) + "," + q(text[6]);
        return line;
    }

    HandsetSim& m_sim;
    SimPhonebook m_book;
};

}  // namespace

// One shared instance serves all three commands, so the selected memory and the write count are
// shared by "+CPBS", "+CPBR" and "+CPBW".
void RegisterPhonebookHandlers(HandsetSim& sim) {
    auto handlers = std::make_shared<PhonebookHandlers>(sim);
    sim.Register("+CPBS", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Select(c); });
    sim.Register("+CPBR", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Read(c); });
    sim.Register("+CPBW", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Write(c); });
}

}  // namespace hd::sim
