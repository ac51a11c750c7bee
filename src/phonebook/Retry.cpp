#include "phonebook/Retry.h"

#include "phone/PhonebookCommands.h"

namespace hd::phonebook {

base::ResultCode RetryIsEntryEmpty(phone::Session& session, int index) {
    base::ResultCode result = base::rc::kOk;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = phone::IsEntryEmpty(session, index);
        if (result == 0 || result == kCellOccupied) return result;
        if (attempt + 1 < 3) session.link.Sleep(100);
    }
    return result;
}

void ShowNotConnected(base::Prompter& prompter, const base::TextSource& texts) {
    prompter.Show({base::CaptionError(texts), base::TextNotConnected(texts), base::MessageIcon::Error,
                   base::Buttons::Ok, base::Answer::Ok});
}

namespace {

// Replaces the first occurrence of `marker` in `text` by `value`.
void Fill(std::string& text, const std::string& marker, const std::string& value) {
    const auto at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string Format(const base::TextSource& texts, int resource, int a, int b) {
    std::string text = texts.Text(resource);
    Fill(text, "%d", std::to_string(a));
    Fill(text, "%d", std::to_string(b));
    return text;
}

std::string FormatText(const base::TextSource& texts, int resource, const std::string& s) {
    std::string text = texts.Text(resource);
    Fill(text, "%s", s);
    return text;
}

}  // namespace hd::phonebook
