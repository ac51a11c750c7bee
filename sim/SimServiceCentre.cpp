// The simulated handset's message service centre address ("+CSCA"), kept in the data's top-level
// "smsc" object ({"number": "+7...", "type": 145}); a handset without one reports an empty number.
#include "sim/HandsetSim.h"

namespace hd::sim {
namespace {

// A query reads the "smsc" object; a missing "type" defaults to 145 when the number holds a '+'
// and to 129 otherwise, and without the object it reports an empty number with type 129. A set
// stores the number, a test answers OK, and an exec is an error.
Reply ServiceCentre(HandsetSim& sim, const AtCommand& c) {
    nlohmann::json& data = sim.Data();
    switch (c.kind) {
        case AtCommand::Kind::Query: {
            std::string number;
            int type = 129;
            if (const auto it = data.find("smsc"); it != data.end() && it->is_object()) {
                number = it->value("number", std::string());
                type = it->value("type", number.find('+') != std::string::npos ? 145 : 129);
            }
            return Reply::Line("+CSCA: \"" + number + "\"," + std::to_string(type));
        }
        case AtCommand::Kind::Test: return Reply::Ok();
        case AtCommand::Kind::Set: {
            // "number"[,type]: the number quoted, the type a plain integer.
            const std::string& args = c.args;
            // The arguments must open with a quote and contain a closing one.
            if (args.size() < 2 || args.front() != '"') return Reply::Error();
            const auto close = args.find('"', 1);
            if (close == std::string::npos) return Reply::Error();
            const std::string number = args.substr(1, close - 1);
            // At most 20 characters from "+0123456789*#", else "+CME ERROR: 3"; a quoted empty
            // number passes.
            if (number.size() > 20 || number.find_first_not_of("+0123456789*#") != std::string::npos) {
                return Reply::Cme(3);
            }
            int type = number.find('+') != std::string::npos ? 145 : 129;
            const std::string rest = args.substr(close + 1);
            if (!rest.empty()) {
                if (rest.front() != ',' || rest.size() < 2) return Reply::Error();
                try {
                    std::size_t used = 0;
                    type = std::stoi(rest.substr(1), &used);
                    // The type must take up all text after the comma and lie in 0..255: "+1",145
                    // stores type 145, while "+1",145x or "+1", is an error.
                    if (used != rest.size() - 1 || type < 0 || type > 255) return Reply::Error();
                } catch (...) {
                    return Reply::Error();
                }
            }
            // Replaces the whole "smsc" object, so any other keys it held are lost.
            data["smsc"] = {{"number", number}, {"type", type}};
            return Reply::Ok();
        }
        case AtCommand::Kind::Exec: break;
    }
    return Reply::Error();
}

}  // namespace

void RegisterServiceCentreHandlers(HandsetSim& sim) { sim.Register("+CSCA", ServiceCentre); }

}  // namespace hd::sim
