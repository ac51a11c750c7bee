#include "archive/ArchivePrompter.h"

namespace hd::archive {

base::Answer ArchivePrompter::Show(const base::Message& message) {
    shown.push_back(message.text);
    const bool failure = message.icon == base::MessageIcon::Error;
    const bool yes = failure && m_failureYes[message.text]++ < 1;
    switch (message.buttons) {
        case base::Buttons::Ok:
            return base::Answer::Ok;
        case base::Buttons::OkCancel:
            return yes ? base::Answer::Ok : base::Answer::Cancel;
        case base::Buttons::YesNo:
        case base::Buttons::YesNoCancel:
            return yes ? base::Answer::Yes : base::Answer::No;
    }
    return base::Answer::Ok;
}

std::vector<std::string> ArchivePrompter::Take() {
    std::vector<std::string> taken;
    taken.swap(shown);
    return taken;
}

}  // namespace hd::archive
