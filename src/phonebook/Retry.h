#pragma once

#include "link/ResultCode.h"
#include "link/ResultText.h"
#include "phone/Session.h"

namespace hd::phonebook {

// Runs a phone command up to `attempts` times while it fails, pausing `pauseMs` after a failure.
template <typename F>
link::ResultCode Retry(phone::Session& session, int attempts, int pauseMs, F&& command) {
    link::ResultCode result = link::rc::kOk;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        result = command();
        if (result == link::rc::kOk) return result;
        if (pauseMs > 0 && attempt + 1 < attempts) session.link.Sleep(pauseMs);
    }
    return result;
}

inline constexpr link::ResultCode kCellOccupied = -1;

// IsEntryEmpty retried only while it gives an error: 0 empty, -1 occupied, else the error.
link::ResultCode RetryIsEntryEmpty(phone::Session& session, int index);

// The code's message in an error box with OK.
inline link::Answer ShowFailure(phone::Session& session, link::ResultCode code,
                                link::Buttons buttons = link::Buttons::Ok) {
    return link::ShowResult(code, buttons, {}, session.prompter, session.texts);
}

// "TextNotConnected" in an error box.
void ShowNotConnected(link::Prompter& prompter, const link::TextSource& texts);

// The text of resource n as a QString-ready UTF-8 string with "%d" / "%s" filled in order.
std::string Format(const link::TextSource& texts, int resource, int a, int b = 0);
std::string FormatText(const link::TextSource& texts, int resource, const std::string& s);

}  // namespace hd::phonebook
