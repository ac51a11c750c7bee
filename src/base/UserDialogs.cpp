/*
 * Builds the common message boxes on a Prompter and fills resource texts with numbers or a string.
 * The caption and icon come from the kind of box, and each wording is read through the TextSource,
 * so a loaded language replaces the built-in text.
 */
#include "base/UserDialogs.h"

#include <string>

namespace hd::base {

bool AskYesNo(Prompter& prompter, const TextSource& texts, const std::string& text) {
    // Any answer other than Yes gives false, and No is also the default button.
    return prompter.Show({CaptionQuestion(texts), text, MessageIcon::Question, Buttons::YesNo, Answer::No}) ==
           Answer::Yes;
}

void TellError(Prompter& prompter, const TextSource& texts, const std::string& text) {
    prompter.Show({CaptionError(texts), text, MessageIcon::Error, Buttons::Ok, Answer::Ok});
}

void ShowNotConnected(Prompter& prompter, const TextSource& texts) {
    prompter.Show(
        {CaptionError(texts), TextNotConnected(texts), MessageIcon::Error, Buttons::Ok, Answer::Ok});
}

namespace {

// Replaces the first occurrence of `marker` in `text` by `value`.
void Fill(std::string& text, const std::string& marker, const std::string& value) {
    const auto at = text.find(marker);
    // Only the first marker is replaced, and a text without the marker is left unchanged.
    if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string Format(const TextSource& texts, int resource, int a, int b) {
    std::string text = texts.Text(resource);
    // Two calls fill the two markers in order: with the text "%d of %d", a=3 and b=7, the first
    // gives "3 of %d" and the second "3 of 7". A text with one "%d" ignores b.
    Fill(text, "%d", std::to_string(a));
    Fill(text, "%d", std::to_string(b));
    return text;
}

std::string FormatText(const TextSource& texts, int resource, const std::string& s) {
    std::string text = texts.Text(resource);
    Fill(text, "%s", s);
    return text;
}

}  // namespace hd::base
