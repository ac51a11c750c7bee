#include "phonebook/Retry.h"

#include "phone/PhonebookCommands.h"

namespace hd::phonebook {

link::ResultCode RetryIsEntryEmpty(phone::Session& session, int index) {
    link::ResultCode result = link::rc::kOk;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = phone::IsEntryEmpty(session, index);
        if (result == 0 || result == kCellOccupied) return result;
        if (attempt + 1 < 3) session.link.Sleep(100);
    }
    return result;
}

void ShowNotConnected(link::Prompter& prompter, const link::TextSource& texts) {
    prompter.Show({link::CaptionError(texts), link::TextNotConnected(texts), link::MessageIcon::Error,
                   link::Buttons::Ok, link::Answer::Ok});
}

namespace {

// Replaces the first occurrence of `marker` in `text` by `value`.
void Fill(std::string& text, const std::string& marker, const std::string& value) {
    const auto at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string Format(const link::TextSource& texts, int resource, int a, int b) {
    std::string text = texts.Text(resource);
    Fill(text, "%d", std::to_string(a));
    Fill(text, "%d", std::to_string(b));
    return text;
}

std::string FormatText(const link::TextSource& texts, int resource, const std::string& s) {
    std::string text = texts.Text(resource);
    Fill(text, "%s", s);
    return text;
}

}  // namespace hd::phonebook
