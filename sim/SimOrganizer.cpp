// The simulated handset's organizer. Older organizers keep one list of items ("+SCHL", "+SCHW",
// "+SCHD"); newer ones keep tasks ("+SCX*") and anniversaries ("+ANX*") apart, each in numbered
// slots, and delete two further kinds with "+TOXD" and "+RCXD". Items keep their slot when
// others are deleted; a new item takes the first free slot.
#include "sim/HandsetSim.h"
#include "text/CodePage.h"

#include <cstdio>
#include <map>
#include <memory>

namespace hd::sim {
namespace {

// Every field has a default, so an item read from the data file with missing keys still has a
// valid date of 1.1.2000 and time 00:00.
struct SimItem {
    int itemValue = 0;
    int day = 1, month = 1, year = 2000;
    int extra = 0;
    int hour = 0, minute = 0;
    bool alarm = false;
    int alarmHour = 0, alarmMinute = 0;
    int secondDay = 1, secondMonth = 1, secondYear = 2000;
    std::string text;  // UTF-8
};

struct SimList {
    // Total is the slot capacity. The constructor lowers it to 50 for the anniversary list and for
    // the lists of kinds 3 and 4, and the data file may change it for tasks and anniversaries.
    int total = 100;
    std::map<int, SimItem> slots;

    // Returns the lowest unused slot below total, or -1 when every slot is taken. For example,
    // with slots {0,1,3} used it returns 2, so a deleted slot is reused before higher ones.
    int FreeSlot() const {
        for (int slot = 0; slot < total; ++slot)
            if (slots.count(slot) == 0) return slot;
        return -1;
    }
};

// An empty string, non-numeric text or a value out of int range yields the fallback. std::stoi
// also accepts leading digits, so "12abc" gives 12.
int ToInt(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

// "YYYY-MM-DD" and "HH:MM" of the data file.
void ReadDate(const std::string& text, int& year, int& month, int& day) {
    // On a partial match, sscanf may already have written some fields, so all three are reset
    // together rather than leaving a mixed date.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) year = 2000, month = 1, day = 1;
}
void ReadTime(const std::string& text, int& hour, int& minute) {
    if (std::sscanf(text.c_str(), "%d:%d", &hour, &minute) != 2) hour = 0, minute = 0;
}

// Numbers before the text, and the text between the first and the last double quote.
bool SplitWrite(const std::string& args, std::vector<int>& numbers, std::string& text) {
    // Because the text runs from the first to the last quote, quotes inside the text are kept as
    // they are. At least two quotes are needed, or the command is rejected.
    const auto open = args.find('"');
    const auto close = args.rfind('"');
    if (open == std::string::npos || close == open) return false;
    text = args.substr(open + 1, close - open - 1);
    std::string field;
    // A number is pushed only when a comma ends it. The command is therefore expected to put a
    // comma directly before the opening quote: "1,2,\"x\"" gives {1,2}. The numbers are appended
    // to the caller's vector, so it must start empty.
    for (std::size_t i = 0; i < open; ++i) {
        if (args[i] == ',') {
            numbers.push_back(ToInt(field, 0));
            field.clear();
        } else {
            field.push_back(args[i]);
        }
    }
    return true;
}

std::string Two(int n) {
    char buffer[16];
    // %.2d pads to at least two digits: 5 becomes "05" and 123 stays "123".
    std::snprintf(buffer, sizeof buffer, "%.2d", n);
    return buffer;
}

class OrganizerHandlers {
public:
    explicit OrganizerHandlers(HandsetSim& sim) : m_sim(sim) {
        // These capacities are set before the data file is read, so the file's "tasks" and
        // "anniversaries" values can override them.
        m_anniversaries.total = 50;
        m_kind3.total = m_kind4.total = 50;
        const auto& data = sim.Data();
        if (!data.contains("organizer") || !data["organizer"].is_object()) return;
        const auto& organizer = data["organizer"];
        m_tasks.total = organizer.value("tasks", m_tasks.total);
        m_anniversaries.total = organizer.value("anniversaries", m_anniversaries.total);
        for (const auto& entry : organizer.value("items", nlohmann::json::array())) {
            SimItem item;
            ReadDate(entry.value("date", ""), item.year, item.month, item.day);
            ReadTime(entry.value("time", ""), item.hour, item.minute);
            item.alarm = entry.value("alarm", false);
            ReadTime(entry.value("alarmTime", entry.value("time", "")), item.alarmHour, item.alarmMinute);
            ReadDate(entry.value("created", entry.value("date", "")), item.secondYear, item.secondMonth,
                     item.secondDay);
            item.text = entry.value("text", "");
            const int kind = entry.value("kind", 1);
            // The older list has one time, the alarm's.
            if (Older()) item.hour = item.alarmHour, item.minute = item.alarmMinute;
            SimList& list = ListOf(kind);
            // Without a "slot" key the item takes the first free slot at this point in reading.
            // Later entries with an explicit slot can overwrite it, and out-of-range slots,
            // including -1 from a full list, are silently skipped.
            const int slot = entry.value("slot", list.FreeSlot());
            if (slot >= 0 && slot < list.total) list.slots[slot] = std::move(item);
        }
    }

    // This decides both the list layout and which commands RegisterOrganizerHandlers installs.
    bool Older() const { return m_sim.Model().organizerVariant == 1; }

    // Older organizer.
    Reply ListAll(const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // An empty list answers with a bare OK and no +SCHL line.
        if (m_tasks.slots.empty()) return Reply::Ok();
        std::string line = "+SCHL: ";
        bool first = true;
        // All items go into a single reply line in ascending slot order, since std::map iterates
        // sorted keys. The alarm minute comes before the hour.
        for (const auto& [slot, item] : m_tasks.slots) {
            if (!first) line += ",";
            first = false;
            line += std::to_string(slot) + "," + std::to_string(item.itemValue) + "," + Two(item.day) + "," +
                    Two(item.month) + "," + std::to_string(item.year) + "," + Two(item.extra) + "," +
                    Two(item.alarmMinute) + "," + Two(item.alarmHour) + "," + (item.alarm ? "1" : "0") + ",\"" +
                    ToWire(item.text) + "\"";
        }
        return Reply::Line(line);
    }

    Reply AddOld(const AtCommand& c) {
        std::vector<int> n;
        std::string text;
        // The command needs exactly eight numbers plus quoted text; anything else gives error 50.
        if (c.kind != AtCommand::Kind::Set || !SplitWrite(c.args, n, text) || n.size() != 8) return Reply::Cme(50);
        SimItem item;
        item.itemValue = n[0];
        item.day = n[1], item.month = n[2], item.year = n[3];
        item.extra = n[4];
        item.alarmMinute = item.minute = n[5];
        item.alarmHour = item.hour = n[6];
        item.alarm = n[7] != 0;
        // The old format has no second date, so it copies the item's own date.
        item.secondDay = item.day, item.secondMonth = item.month, item.secondYear = item.year;
        item.text = FromWire(text);
        return Store(m_tasks, std::move(item), "+SCHW: ");
    }

    // Newer organizer.
    Reply Tasks(const AtCommand& c) {
        // A query reports used slots and capacity, for example "+SCXR: 3,100".
        if (c.kind == AtCommand::Kind::Query) return Count(m_tasks, "+SCXR: ");
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // An empty slot answers without an item.
        const auto it = m_tasks.slots.find(ToInt(c.args, -1));
        if (it == m_tasks.slots.end()) return Reply::Ok();
        const SimItem& item = it->second;
        // The text is sent as stored UTF-8, without the ToWire conversion that the older list
        // applies.
        return Reply::Line("+SCXR: " + std::to_string(it->first) + "," + std::to_string(item.itemValue) + "," +
                           Two(item.day) + "," + Two(item.month) + "," + std::to_string(item.year) + "," +
                           std::to_string(item.extra) + "," + Two(item.minute) + "," + Two(item.hour) + "," +
                           (item.alarm ? "1" : "0") + ",1," + Two(item.secondDay) + "," + Two(item.secondMonth) + "," +
                           std::to_string(item.secondYear) + ",0," + Two(item.minute) + "," + Two(item.hour) + ",\"" +
                           item.text + "\"");
    }

    Reply Anniversaries(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Query) return Count(m_anniversaries, "+ANXR: ");
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        const auto it = m_anniversaries.slots.find(ToInt(c.args, -1));
        if (it == m_anniversaries.slots.end()) return Reply::Ok();
        const SimItem& item = it->second;
        return Reply::Line("+ANXR: " + std::to_string(it->first) + "," + std::to_string(item.itemValue) + "," +
                           Two(item.day) + "," + Two(item.month) + "," + std::to_string(item.year) + "," +
                           std::to_string(item.extra) + "," + (item.alarm ? "1" : "0") + "," + Two(item.secondDay) +
                           "," + Two(item.secondMonth) + "," + std::to_string(item.secondYear) + ",0," +
                           Two(item.alarmMinute) + "," + Two(item.alarmHour) + ",\"" + item.text + "\"");
    }

    Reply WriteTask(const AtCommand& c) {
        std::vector<int> n;
        std::string text;
        // Fifteen numbers are required, but n[7] and n[12] to n[14] are not stored.
        if (c.kind != AtCommand::Kind::Set || !SplitWrite(c.args, n, text) || n.size() != 15) return Reply::Cme(50);
        SimItem item;
        item.itemValue = n[0];
        item.day = n[1], item.month = n[2], item.year = n[3];
        item.extra = n[4];
        item.alarmMinute = item.minute = n[5];
        item.alarmHour = item.hour = n[6];
        item.alarm = n[8] != 0;
        item.secondDay = n[9], item.secondMonth = n[10], item.secondYear = n[11];
        item.text = text;
        return Store(m_tasks, std::move(item), "+SCXW: ");
    }

    Reply WriteAnniversary(const AtCommand& c) {
        std::vector<int> n;
        std::string text;
        // Twelve numbers are required, and n[9] is not stored. Unlike tasks, the alarm flag comes
        // before the second date and the time comes last.
        if (c.kind != AtCommand::Kind::Set || !SplitWrite(c.args, n, text) || n.size() != 12) return Reply::Cme(50);
        SimItem item;
        item.itemValue = n[0];
        item.day = n[1], item.month = n[2], item.year = n[3];
        item.extra = n[4];
        item.alarm = n[5] != 0;
        item.secondDay = n[6], item.secondMonth = n[7], item.secondYear = n[8];
        item.alarmMinute = item.minute = n[10];
        item.alarmHour = item.hour = n[11];
        item.text = text;
        return Store(m_anniversaries, std::move(item), "+ANXW: ");
    }

    Reply Delete(SimList& list, const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // Erasing leaves the other items in their slots. A slot that is absent or unparsable gives
        // error 21.
        if (list.slots.erase(ToInt(c.args, -1)) == 0) return Reply::Cme(21);
        return Reply::Ok();
    }

    SimList& ListOf(int kind) {
        // The older organizer has only one list, so every kind maps to it. On newer ones, kinds
        // other than 2 to 4 fall back to tasks.
        if (Older()) return m_tasks;
        switch (kind) {
            case 2: return m_anniversaries;
            case 3: return m_kind3;
            case 4: return m_kind4;
            default: return m_tasks;
        }
    }

private:
    Reply Count(const SimList& list, const char* prefix) const {
        // Reports the number of used slots followed by capacity.
        return Reply::Line(prefix + std::to_string(list.slots.size()) + "," + std::to_string(list.total));
    }

    Reply Store(SimList& list, SimItem item, const char* prefix) {
        const int slot = list.FreeSlot();
        // Error 20 means every slot is full. On success the reply names the slot the item
        // received.
        if (slot < 0) return Reply::Cme(20);
        list.slots[slot] = std::move(item);
        return Reply::Line(prefix + std::to_string(slot));
    }

    std::string ToWire(const std::string& utf8) const {
        // UTF-8 models get the text unchanged; other models get it converted to code page 1251
        // bytes.
        if (m_sim.Model().textEncoding == phone::kEncodingUtf8) return utf8;
        std::string bytes;
        media::Utf8ToCodePage(utf8, bytes, 1251);
        return bytes;
    }

    std::string FromWire(const std::string& wire) const {
        if (m_sim.Model().textEncoding == phone::kEncodingUtf8) return wire;
        return media::CodePageToUtf8(wire, 1251);
    }

    // The handlers keep a reference to the simulator that owns their registered callbacks.
    HandsetSim& m_sim;
    SimList m_tasks;  // the older organizer's one list
    SimList m_anniversaries;
    SimList m_kind3;
    SimList m_kind4;
};

}  // namespace

void RegisterOrganizerHandlers(HandsetSim& sim) {
    // A shared_ptr lets every registered lambda share one set of lists, so a write seen by one
    // command is visible to the others.
    auto h = std::make_shared<OrganizerHandlers>(sim);
    if (h->Older()) {
        sim.Register("+SCHL", [h](HandsetSim&, const AtCommand& c) { return h->ListAll(c); });
        sim.Register("+SCHW", [h](HandsetSim&, const AtCommand& c) { return h->AddOld(c); });
        sim.Register("+SCHD", [h](HandsetSim&, const AtCommand& c) { return h->Delete(h->ListOf(1), c); });
        return;
    }
    sim.Register("+SCXR", [h](HandsetSim&, const AtCommand& c) { return h->Tasks(c); });
    sim.Register("+ANXR", [h](HandsetSim&, const AtCommand& c) { return h->Anniversaries(c); });
    sim.Register("+SCXW", [h](HandsetSim&, const AtCommand& c) { return h->WriteTask(c); });
    sim.Register("+ANXW", [h](HandsetSim&, const AtCommand& c) { return h->WriteAnniversary(c); });
    // The array index kind-1 lines up each delete command with the list ListOf(kind) returns: 1
    // tasks, 2 anniversaries, 3 and 4 the unnamed lists.
    const char* deletes[] = {"+SCXD", "+ANXD", "+TOXD", "+RCXD"};
    for (int kind = 1; kind <= 4; ++kind) {
        sim.Register(deletes[kind - 1], [h, kind](HandsetSim&, const AtCommand& c) { return h->Delete(h->ListOf(kind), c); });
    }
}

}  // namespace hd::sim
