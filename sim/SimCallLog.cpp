// The simulated handset's call log: missed, received and dialled calls, newest first, at most
// twenty a list. Older handsets list one call type with "+LOGL" in the layout of the model's
// call-log variant and delete with "+LOGD" by the entry's place in the whole log (missed, then
// received, then dialled); newer ones report counts with "AT+LOXR?", read one entry with
// "+LOXR=type,position" and delete with "+LOXD=type,position-1". A delete closes the gap, as
// handsets do, so the entries after it move up one place.
#include "sim/HandsetSim.h"
#include "text/CodePage.h"

#include <array>
#include <cstdio>
#include <memory>

namespace hd::sim {
namespace {

// Lists are cut to this many entries when loaded, and +LOXR? reports this number as each list's
// capacity.
constexpr std::size_t kListLimit = 20;

struct SimCall {
    std::string number;  // UTF-8; a name when the handset shows one
    int service = 1;
    int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Falls back on empty or non-numeric text. std::stoi reads a leading number, so "2,5" gives 2.
int ToInt(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

class CallLogHandlers {
public:
    explicit CallLogHandlers(HandsetSim& sim) : m_sim(sim) {
        const auto& data = sim.Data();
        // Without a "calls" object, all three lists stay empty.
        if (!data.contains("calls") || !data["calls"].is_object()) return;
        // List index t holds call type t+1: 1 is missed, 2 is received, 3 is dialled.
        const char* names[3] = {"missed", "received", "dialled"};
        for (std::size_t t = 0; t < 3; ++t) {
            for (const auto& entry : data["calls"].value(names[t], nlohmann::json::array())) {
                if (m_lists[t].size() >= kListLimit) break;
                SimCall call;
                call.number = entry.value("number", "");
                call.service = entry.value("service", 1);
                const std::string when = entry.value("date", "");
                // sscanf fills the fields in order until the text stops matching. Unmatched fields
                // keep the SimCall defaults, so "2026-03-05" alone gives 00:00:00.
                std::sscanf(when.c_str(), "%d-%d-%d %d:%d:%d", &call.year, &call.month, &call.day, &call.hour,
                            &call.minute, &call.second);
                m_lists[t].push_back(std::move(call));
            }
        }
    }

    // Generation 1.
    Reply List(const AtCommand& c) {
        // A missing or unparsable type gives 0, which is answered with ERROR.
        const int type = ToInt(c.args, 0);
        if (c.kind != AtCommand::Kind::Set || type < 1 || type > 3) return Reply::Error();
        const auto& list = m_lists[static_cast<std::size_t>(type - 1)];
        if (list.empty()) return Reply::Ok();
        int base = 0;
        // Indexes run through the whole log so they match +LOGD. With 2 missed calls, the received
        // entries are numbered 2, 3 and so on.
        for (int t = 1; t < type; ++t) base += static_cast<int>(m_lists[static_cast<std::size_t>(t - 1)].size());
        const int variant = m_sim.Model().callLogVariant;
        Reply reply;
        std::string line = "+LOGL: ";
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string entry = OldEntry(base + static_cast<int>(i), type, list[i]);
            if (i == 0) {
                line += entry;
            } else if (variant == 4) {
                reply.lines.push_back(line);
                line = "+LOGL: " + entry;
            } else if (variant == 5) {
                line += "\r\n" + entry;
            } else {
                line += "," + entry;
            }
        }
        reply.lines.push_back(line);
        return reply;
    }

    Reply DeleteOld(const AtCommand& c) {
        // The index runs over missed, then received, then dialled. With 2 missed and 3 received
        // calls, index 3 deletes the second received call, and the calls after it move up.
        int index = ToInt(c.args, -1);
        if (c.kind != AtCommand::Kind::Set || index < 0) return Reply::Error();
        for (auto& list : m_lists) {
            if (index < static_cast<int>(list.size())) {
                list.erase(list.begin() + index);
                return Reply::Ok();
            }
            index -= static_cast<int>(list.size());
        }
        // An index at or past the combined size of all lists is refused.
        return Reply::Error();
    }

    // Generation 2.
    Reply Read(const AtCommand& c) {
        // The query reports the used and total places of each list in turn, for example "+LOXR:
        // 2,20,3,20,0,20".
        if (c.kind == AtCommand::Kind::Query) {
            std::string line = "+LOXR: ";
            for (std::size_t t = 0; t < 3; ++t)
                line += (t ? "," : "") + std::to_string(m_lists[t].size()) + "," + std::to_string(kListLimit);
            return Reply::Line(line);
        }
        int type = 0;
        int position = 0;
        if (c.kind != AtCommand::Kind::Set || std::sscanf(c.args.c_str(), "%d,%d", &type, &position) != 2 ||
            type < 1 || type > 3) {
            return Reply::Error();
        }
        const auto& list = m_lists[static_cast<std::size_t>(type - 1)];
        // Positions for reading count from 1.
        if (position < 1 || position > static_cast<int>(list.size())) return Reply::Error();
        const SimCall& call = list[static_cast<std::size_t>(position - 1)];
        char fields[96];
        // Variant 3 orders the date as year, day, month; the other variants as day, month, year.
        // Both then give second, minute, hour, zero-padded so that "%.2d" turns 5 into "05".
        if (m_sim.Model().callLogVariant == 3) {
            std::snprintf(fields, sizeof fields, "%d,%.4d,%.2d,%.2d,%.2d,%.2d,%.2d", position, call.year, call.day,
                          call.month, call.second, call.minute, call.hour);
        } else {
            std::snprintf(fields, sizeof fields, "%d,%.2d,%.2d,%.4d,%.2d,%.2d,%.2d", position, call.day, call.month,
                          call.year, call.second, call.minute, call.hour);
        }
        return Reply::Line("+LOXR: " + std::string(fields) + ",\"" + call.number + "\",0");
    }

    Reply DeleteNew(const AtCommand& c) {
        int type = 0;
        int position = -1;
        if (c.kind != AtCommand::Kind::Set || std::sscanf(c.args.c_str(), "%d,%d", &type, &position) != 2 ||
            type < 1 || type > 3) {
            return Reply::Error();
        }
        auto& list = m_lists[static_cast<std::size_t>(type - 1)];
        // Positions for deleting count from 0, one less than for +LOXR. So +LOXD=1,0 deletes the
        // entry that +LOXR=1,1 shows, and the rest move up.
        if (position < 0 || position >= static_cast<int>(list.size())) return Reply::Error();
        list.erase(list.begin() + position);
        return Reply::Ok();
    }

private:
    std::string OldEntry(int index, int type, const SimCall& call) const {
        char date[48];
        // Only two digits of the year are sent: 2026-03-05 14:07 gives "05.03.26 14:07".
        std::snprintf(date, sizeof date, "%.2d.%.2d.%.2d %.2d:%.2d", call.day, call.month, call.year % 100, call.hour,
                      call.minute);
        return std::to_string(index) + "," + std::to_string(type) + "," + std::to_string(call.service) + ",\"" +
               date + "\",\"" + ToWire(call.number) + "\"";
    }

    std::string ToWire(const std::string& utf8) const {
        // UTF-8 models get the text as stored; every other model gets it converted to code page
        // 1251.
        if (m_sim.Model().textEncoding == phone::kEncodingUtf8) return utf8;
        std::string bytes;
        media::Utf8ToCodePage(utf8, bytes, 1251);
        return bytes;
    }

    HandsetSim& m_sim;
    std::array<std::vector<SimCall>, 3> m_lists;
};

}  // namespace

void RegisterCallLogHandlers(HandsetSim& sim) {
    // All registered lambdas share one CallLogHandlers through a shared_ptr, which keeps it alive
    // as long as any of them exists.
    auto h = std::make_shared<CallLogHandlers>(sim);
    // A model of generation 1 gets the +LOXR/+LOXD pair, and every other generation gets
    // +LOGL/+LOGD, so each model answers only one of the two pairs.
    if (sim.Model().generation == 1) {
        sim.Register("+LOXR", [h](HandsetSim&, const AtCommand& c) { return h->Read(c); });
        sim.Register("+LOXD", [h](HandsetSim&, const AtCommand& c) { return h->DeleteNew(c); });
    } else {
        sim.Register("+LOGL", [h](HandsetSim&, const AtCommand& c) { return h->List(c); });
        sim.Register("+LOGD", [h](HandsetSim&, const AtCommand& c) { return h->DeleteOld(c); });
    }
}

}  // namespace hd::sim
