/*
 * Opens a link of its own on the port, sends a reset and an identification, and returns the model
 * only when the upper-cased maker text is SAMSUNG; once opened, the link is closed before
 * returning.
 */
#include "phone/PortProbe.h"

#include <algorithm>
#include <cctype>

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/IdentifyCommands.h"

namespace hd::phone {

std::optional<std::string> ProbeSamsungPort(const std::string& port, int speed,
                                            const link::LinkSettings& settings) {
    link::ExchangeLog log("", "");
    link::Link link(log);
    settings.ApplyTo(link.State());
    // Logging off and a COM connection, whatever the settings applied above held.
    link.State().comDebug = false;
    link.State().connectionType = link::kConnectionCom;
    if (link.OpenLink(port, speed) != base::rc::kOk) return std::nullopt;
    // Failures of the commands are answers here, never boxes.
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    Session session(link, prompter, texts);
    std::optional<std::string> model;
    if (ResetPhone(session) == base::rc::kOk && GetPhoneInfo(session, session.phoneInfo) == base::rc::kOk) {
        std::string maker = PhoneInfo::Text(session.phoneInfo.manufacturer);
        // Upper-casing makes "Samsung" and "samsung" match as well.
        std::transform(maker.begin(), maker.end(), maker.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (maker == "SAMSUNG") model = PhoneInfo::Text(session.phoneInfo.model);
    }
    link.CloseLink();
    return model;
}

}  // namespace hd::phone
