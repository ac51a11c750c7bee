/*
 * Parses fault options into per-command rules and, for each command line, decides whether the
 * handset answers normally or misbehaves. Add turns one option and its value into a Rule,
 * upper-casing the command name so it matches the names Parse produces. Answer has the shape of
 * HandsetSim's commandFaults hook: it counts every command by name and lets the first matching
 * rule, in the order added, replace or cut the answer. Commands that no rule matches go through
 * `execute` unchanged.
 */
#include "sim/FaultRules.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace hd::sim {
namespace {

// Accepts one to six decimal digits with a value of at least 1, so "" and "0" fail and "007" gives
// 7; the length cap keeps atoi well inside int.
bool ParseCount(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::atoi(text.c_str());
    return value >= 1;
}

// "ERROR", "CME:n" or "CMS:n" as the final line the handset sends.
bool ParseStatus(const std::string& text, std::string& status) {
    if (text == "ERROR") {
        status = text;
        return true;
    }
    // Apart from "ERROR", only "CME:" or "CMS:" followed by digits is accepted: "CMS:500" becomes
    // "+CMS ERROR: 500". Zero is allowed here even though ParseCount rejects it, and numbers above
    // 999 fail.
    if (text.size() < 5 || text[3] != ':' || (text.compare(0, 3, "CME") != 0 && text.compare(0, 3, "CMS") != 0)) return false;
    int number = 0;
    const std::string digits = text.substr(4);
    if (digits == "0") {
        number = 0;
    } else if (!ParseCount(digits, number) || number > 999) {
        return false;
    }
    status = "+" + text.substr(0, 3) + " ERROR: " + std::to_string(number);
    return true;
}

}  // namespace

bool FaultRules::Add(const std::string& option, const std::string& value) {
    Rule rule;
    std::string target = value;
    if (option == "--silent-on") rule.action = Action::Silent;
    else if (option == "--cut-on") rule.action = Action::Cut;
    else if (option == "--garbage-on") rule.action = Action::Garbage;
    else if (option == "--refuse") {
        rule.action = Action::Refuse;
        const auto equals = value.find('=');
        // The value is split at its first '='. The part after it is the status, and the part
        // before it is the CMD@K-L target parsed below.
        if (equals == std::string::npos || !ParseStatus(value.substr(equals + 1), rule.status)) return false;
        target = value.substr(0, equals);
    } else {
        return false;
    }
    const auto at = target.find('@');
    if (at != std::string::npos) {
        std::string from = target.substr(at + 1);
        const auto dash = from.find('-');
        if (dash != std::string::npos) {
            // A range end is accepted only for Refuse and Garbage, so "--cut-on X@2-4" fails.
            if ((rule.action != Action::Refuse && rule.action != Action::Garbage) ||
                !ParseCount(from.substr(dash + 1), rule.to))
                return false;
            from.resize(dash);
        }
        // K must be at least 1, and an end, when given, must not be below it. Without '@' the rule
        // keeps from 1 and has no end.
        if (!ParseCount(from, rule.from) || (rule.to != 0 && rule.to < rule.from)) return false;
    }
    // With no '@', `at` is npos, so the whole target becomes the name.
    rule.command = target.substr(0, at);
    if (rule.command.empty()) return false;
    for (char& c : rule.command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_rules.push_back(std::move(rule));
    return true;
}

Reply FaultRules::Answer(HandsetSim& sim, const AtCommand& command, const std::function<Reply(const AtCommand&)>& execute) {
    // The count rises for every command of this name whether or not a rule fires, so "@3" means
    // the third such command since the rules were built.
    const int seen = ++m_seen[command.name];
    for (const Rule& rule : m_rules) {
        if (rule.command != command.name) continue;
        // Cut, and Garbage without a range, fire only on exactly the K-th command. The other rules
        // fire on every command from the K-th on, up to the end when one is set.
        const bool once = rule.action == Action::Cut || (rule.action == Action::Garbage && rule.to == 0);
        if (once ? seen != rule.from : seen < rule.from) continue;
        if (rule.to != 0 && seen > rule.to) continue;
        switch (rule.action) {
            case Action::Silent:
                sim.muted = true;
                return Reply{{}, "", {}};
            case Action::Refuse:
                return Reply{{}, rule.status, {}};
            case Action::Garbage: {
                std::string noise;
                for (int i = 0; i < 48; ++i) {
                    // The generator state carries over between hits, so each garbage answer
                    // differs. Every byte has its top bit set (0x80 to 0xFF), so it can never form
                    // CR, LF or a result line.
                    m_noise = m_noise * 1103515245u + 12345u;
                    const char c = static_cast<char>(0x80 | ((m_noise >> 16) & 0x7f));
                    noise.push_back(c);
                }
                return Reply{{}, "", noise};
            }
            case Action::Cut: {
                // The command is carried out; only its answer is lost on the way.
                const std::string whole = HandsetSim::Frame(execute(command));
                // Muting comes after execute so the command's effects still happen. From here on,
                // Feed discards the rest of the input.
                sim.muted = true;
                // Half the framed bytes, rounded down: "\r\nOK\r\n" (6 bytes) leaves "\r\nO".
                return Reply{{}, "", whole.substr(0, whole.size() / 2)};
            }
        }
    }
    return execute(command);
}

}  // namespace hd::sim
