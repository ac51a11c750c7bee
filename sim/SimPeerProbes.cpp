// What general-purpose AT clients ask beyond this program's own command set: the character-set
// list, the firmware by "+CGMR", phonebook reads over a range of cells, and the three call lists
// as the phonebook memories "MC", "RC" and "DC". These wrap the handlers the areas registered,
// so a single-cell command is answered exactly as before.
//
// Ranges ("AT+CPBR=first,last") are answered as the data's "phonebook" object says, so one
// simulated model can stand for each kind of handset met in the field:
//   "ranges": "take"    one "+CPBR:" line per occupied cell, in the single-cell layout, then OK
//             "refuse"  "ERROR": the handset knows only the single-cell form
//             "cut"     the answer breaks off after "rangeLimit" bytes (its output buffer), with no
//                       final line; the handset takes the next command as usual
//   "rangeSkip": [cells] a range answer leaves these cells out (the handset cannot read them in a
//             range); read alone they answer as usual
#include "sim/HandsetSim.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace hd::sim {
namespace {

constexpr std::size_t kCallListLimit = 20;

struct CallEntry {
    std::string number;
    std::string date;  // "YYYY-MM-DD HH:MM:SS"
};

bool ParseRange(const std::string& args, int& first, int& last) {
    char tail = 0;
    return std::sscanf(args.c_str(), "%d,%d%c", &first, &last, &tail) == 2 && first >= 0 && last >= first;
}

class PeerProbes {
public:
    explicit PeerProbes(HandsetSim& sim) : m_sim(sim) {
        const auto& data = sim.Data();
        if (data.contains("phonebook") && data["phonebook"].is_object()) {
            const auto& book = data["phonebook"];
            m_ranges = book.value("ranges", std::string("take"));
            m_rangeLimit = book.value("rangeLimit", m_rangeLimit);
            for (const auto& cell : book.value("rangeSkip", nlohmann::json::array()))
                if (cell.is_number_integer()) m_rangeSkip.insert(cell.get<int>());
        }
        if (!data.contains("calls") || !data["calls"].is_object()) return;
        const char* names[3] = {"missed", "received", "dialled"};
        for (std::size_t t = 0; t < 3; ++t) {
            for (const auto& entry : data["calls"].value(names[t], nlohmann::json::array())) {
                if (m_calls[t].size() >= kCallListLimit) break;
                m_calls[t].push_back({entry.value("number", ""), entry.value("date", "")});
            }
        }
    }

    Reply Charsets(const AtCommand& c, const Handler& inner) {
        if (c.kind != AtCommand::Kind::Test) return inner(m_sim, c);
        return Reply::Line(m_sim.Model().textEncoding == phone::kEncodingUtf8 ? "+CSCS: (\"UTF8\",\"GSM\")"
                                                                              : "+CSCS: (\"GSM\")");
    }

    Reply Firmware(const AtCommand& c) {
        return c.kind == AtCommand::Kind::Exec ? Reply::Line(m_sim.Profile().firmware) : Reply::Error();
    }

    Reply SelectMemory(const AtCommand& c, const Handler& inner) {
        if (c.kind == AtCommand::Kind::Test) return Reply::Line("+CPBS: (\"ME\",\"SM\",\"MC\",\"RC\",\"DC\")");
        if (c.kind == AtCommand::Kind::Set) {
            m_callList.reset();
            for (std::size_t t = 0; t < kCallMemories.size(); ++t) {
                if (c.args == std::string("\"") + kCallMemories[t] + "\"") {
                    m_callList = t;
                    return Reply::Ok();
                }
            }
            return inner(m_sim, c);
        }
        if (c.kind == AtCommand::Kind::Query && m_callList) {
            return Reply::Line(std::string("+CPBS: \"") + kCallMemories[*m_callList] + "\"," +
                               std::to_string(m_calls[*m_callList].size()) + "," + std::to_string(kCallListLimit));
        }
        return inner(m_sim, c);
    }

    Reply ReadPhonebook(const AtCommand& c, const Handler& inner) {
        if (m_callList) return ReadCalls(c);
        int first = 0;
        int last = 0;
        if (c.kind != AtCommand::Kind::Set || !ParseRange(c.args, first, last)) return inner(m_sim, c);
        if (m_ranges == "refuse") return Reply::Error();
        // A range gathers the cells one by one, each line as a single read gives it.
        Reply all = Reply::Ok();
        for (int index = first; index <= last && index - first < 1000; ++index) {
            AtCommand one = c;
            one.args = std::to_string(index);
            Reply cell = inner(m_sim, one);
            if (cell.status != "OK") return cell;
            if (m_rangeSkip.count(index) != 0) continue;
            all.lines.insert(all.lines.end(), cell.lines.begin(), cell.lines.end());
        }
        if (m_ranges == "cut") {
            const std::string framed = HandsetSim::Frame(all);
            if (framed.size() > m_rangeLimit) return Reply{{}, "", framed.substr(0, m_rangeLimit)};
        }
        return all;
    }

    Reply Write(const AtCommand& c, const Handler& inner) {
        if (m_callList) return Reply::Cme(3);
        return inner(m_sim, c);
    }

private:
    static constexpr std::array<const char*, 3> kCallMemories = {"MC", "RC", "DC"};

    Reply ReadCalls(const AtCommand& c) {
        const auto& list = m_calls[*m_callList];
        if (c.kind == AtCommand::Kind::Test) return Reply::Line("+CPBR: (1-" + std::to_string(kCallListLimit) + "),40,20");
        int first = 0;
        int last = 0;
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        if (!ParseRange(c.args, first, last)) first = last = std::atoi(c.args.c_str());
        if (first < 1 || last > static_cast<int>(kCallListLimit)) return Reply::Cme(21);
        Reply reply = Reply::Ok();
        for (int index = first; index <= last && index <= static_cast<int>(list.size()); ++index) {
            const CallEntry& call = list[static_cast<std::size_t>(index - 1)];
            const int type = !call.number.empty() && call.number[0] == '+' ? 145 : 129;
            reply.lines.push_back("+CPBR: " + std::to_string(index) + ",\"" + call.number + "\"," + std::to_string(type) +
                                  ",\"\"");
        }
        return reply;
    }

    HandsetSim& m_sim;
    std::array<std::vector<CallEntry>, 3> m_calls;
    std::optional<std::size_t> m_callList;
    std::string m_ranges = "take";
    std::size_t m_rangeLimit = 1024;
    std::set<int> m_rangeSkip;
};

}  // namespace

void RegisterPeerProbeHandlers(HandsetSim& sim) {
    auto probes = std::make_shared<PeerProbes>(sim);
    auto wrap = [&sim, probes](const std::string& name, auto member) {
        Handler inner = sim.HandlerOf(name);
        if (!inner) inner = [](HandsetSim&, const AtCommand&) { return Reply::Error(); };
        sim.Register(name, [probes, inner, member](HandsetSim&, const AtCommand& c) { return ((*probes).*member)(c, inner); });
    };
    wrap("+CSCS", &PeerProbes::Charsets);
    wrap("+CPBS", &PeerProbes::SelectMemory);
    wrap("+CPBR", &PeerProbes::ReadPhonebook);
    wrap("+CPBW", &PeerProbes::Write);
    sim.Register("+CGMR", [probes](HandsetSim&, const AtCommand& c) { return probes->Firmware(c); });
}

}  // namespace hd::sim
