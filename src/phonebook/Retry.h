#pragma once

#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/Session.h"

namespace hd::phonebook {

// Runs a phone command up to `attempts` times while it fails, pausing `pauseMs` after a failure.
template <typename F>
base::ResultCode Retry(phone::Session& session, int attempts, int pauseMs, F&& command) {
    return base::Retry(session.link, attempts, pauseMs, std::forward<F>(command));
}

// Retry, then the remaining failure shown with ShowResult; returns the last code.
template <typename F>
base::ResultCode RetryOrShow(phone::Session& session, int attempts, int pauseMs, F&& command) {
    return base::RetryOrShow(session.link, session.prompter, session.texts, attempts, pauseMs,
                             std::forward<F>(command));
}

inline constexpr base::ResultCode kCellOccupied = -1;

// IsEntryEmpty retried only while it gives an error: 0 empty, -1 occupied, else the error.
base::ResultCode RetryIsEntryEmpty(phone::Session& session, int index);

// The code's message in an error box with OK.
inline base::Answer ShowFailure(phone::Session& session, base::ResultCode code,
                                base::Buttons buttons = base::Buttons::Ok) {
    return base::ShowResult(code, buttons, {}, session.prompter, session.texts);
}

// "TextNotConnected" in an error box.
void ShowNotConnected(base::Prompter& prompter, const base::TextSource& texts);

// The text of resource n as a QString-ready UTF-8 string with "%d" / "%s" filled in order.
std::string Format(const base::TextSource& texts, int resource, int a, int b = 0);
std::string FormatText(const base::TextSource& texts, int resource, const std::string& s);

}  // namespace hd::phonebook
