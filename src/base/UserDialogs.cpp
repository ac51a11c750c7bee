#include "base/UserDialogs.h"

namespace hd::base {

bool AskYesNo(Prompter& prompter, const TextSource& texts, const std::string& text) {
    return prompter.Show({CaptionQuestion(texts), text, MessageIcon::Question, Buttons::YesNo, Answer::No}) ==
           Answer::Yes;
}

void TellError(Prompter& prompter, const TextSource& texts, const std::string& text) {
    prompter.Show({CaptionError(texts), text, MessageIcon::Error, Buttons::Ok, Answer::Ok});
}

}  // namespace hd::base
