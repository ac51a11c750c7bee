#pragma once

#include <string>
#include <utility>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/ResultText.h"
#include "base/TextSource.h"

namespace hd::base {

// The two boxes the editing commands use: a Yes/No question with No as the default button
// (true for Yes), and an error message with OK.
bool AskYesNo(Prompter& prompter, const TextSource& texts, const std::string& text);
void TellError(Prompter& prompter, const TextSource& texts, const std::string& text);

// "TextNotConnected" in an error box.
void ShowNotConnected(Prompter& prompter, const TextSource& texts);

// The text of resource n as a QString-ready UTF-8 string with "%d" / "%s" filled in order.
std::string Format(const TextSource& texts, int resource, int a, int b = 0);
std::string FormatText(const TextSource& texts, int resource, const std::string& s);

// Runs a phone command up to `attempts` times while it fails, pausing `pauseMs` after a failed
// attempt that is not the last. `sleeper` is anything with Sleep(int ms) (the link), so tests
// with a scripted link do not wait.
template <typename Sleeper, typename F>
ResultCode Retry(const Sleeper& sleeper, int attempts, int pauseMs, F&& command) {
    ResultCode result = rc::kOk;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        result = command();
        if (result == rc::kOk) return result;
        if (pauseMs > 0 && attempt + 1 < attempts) sleeper.Sleep(pauseMs);
    }
    return result;
}

// Retry, then the remaining failure's message in an error box (ShowResult with OK). Returns
// the last code.
template <typename Sleeper, typename F>
ResultCode RetryOrShow(const Sleeper& sleeper, Prompter& prompter, const TextSource& texts, int attempts,
                       int pauseMs, F&& command) {
    const ResultCode result = Retry(sleeper, attempts, pauseMs, std::forward<F>(command));
    if (result != rc::kOk) ShowResult(result, Buttons::Ok, {}, prompter, texts);
    return result;
}

}  // namespace hd::base
