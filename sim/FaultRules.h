#pragma once

#include "sim/HandsetSim.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hd::sim {

// Faults tied to one command name, for tests that need the handset to misbehave at a chosen point
// of an exchange rather than from the start:
//   --silent-on CMD[@K]         from the K-th CMD on, nothing at all comes back (no echo either)
//   --cut-on CMD[@K]            the K-th CMD's answer breaks off half-way, then nothing comes back
//   --garbage-on CMD[@K[-L]]    the K-th CMD (each of the K-th to L-th) is answered with noise and
//                               no final line
//   --refuse CMD[@K[-L]]=STATUS from the K-th CMD on (up to the L-th when given), CMD is refused
//                               and not carried out; STATUS is ERROR, CME:n or CMS:n
// CMD is the command's name as the handset parses it ("+CPBW", "+FSFW", "I3"); K counts from 1.
class FaultRules {
public:
    // Takes one command-line option; false when it is not one of these or its value is malformed.
    bool Add(const std::string& option, const std::string& value);
    bool Empty() const { return m_rules.empty(); }
    // Answers the command through `execute`, or in its place when a rule says so.
    Reply Answer(HandsetSim& sim, const AtCommand& command, const std::function<Reply(const AtCommand&)>& execute);

private:
    enum class Action { Silent, Cut, Garbage, Refuse };
    struct Rule {
        Action action = Action::Silent;
        std::string command;
        int from = 1;
        int to = 0;  // last command the rule applies to; 0: no end
        std::string status;
    };

    std::vector<Rule> m_rules;
    std::map<std::string, int> m_seen;
    unsigned m_noise = 4242;
};

}  // namespace hd::sim
