#pragma once

#include "link/ExchangeLog.h"
#include "link/Link.h"
#include "base/Prompter.h"
#include "base/TextSource.h"
#include "phone/Session.h"

namespace hd::test {

// The program's side of the cable with no log, scripted answers and the built-in texts: open
// `link` on a port for a handset, or leave it closed for offline work (phonebook files). With
// `sayYes` every question is answered Yes.
struct ClientSession {
    ClientSession() = default;
    explicit ClientSession(bool sayYes) : prompter(sayYes) {}

    link::ExchangeLog log{"", "1.0.0.0"};
    link::Link link{log};
    base::ScriptedPrompter prompter;
    base::BuiltInTexts texts;
    phone::Session session{link, prompter, texts};
};

}  // namespace hd::test
