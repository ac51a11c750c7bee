#pragma once

#include <utility>

#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/Session.h"

namespace hd::phone {

// The retry and message-box helpers of base/UserDialogs.h bound to a session: its link sleeps
// between attempts, its prompter and texts show what failed. Every area's commands use them.

// Runs a phone command up to `attempts` times while it fails, pausing `pauseMs` after a failure.
template <typename F>
base::ResultCode Retry(Session& session, int attempts, int pauseMs, F&& command) {
    return base::Retry(session.link, attempts, pauseMs, std::forward<F>(command));
}

// Retry, then the remaining failure shown with ShowResult; returns the last code.
template <typename F>
base::ResultCode RetryOrShow(Session& session, int attempts, int pauseMs, F&& command) {
    return base::RetryOrShow(session.link, session.prompter, session.texts, attempts, pauseMs,
                             std::forward<F>(command));
}

// The code's message in an error box with OK.
inline base::Answer ShowFailure(Session& session, base::ResultCode code,
                                base::Buttons buttons = base::Buttons::Ok) {
    return base::ShowResult(code, buttons, {}, session.prompter, session.texts);
}

}  // namespace hd::phone
