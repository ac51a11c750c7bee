/*
 * Maps the block-size index to a byte count and back, and builds the Yes/No question that
 * subclasses ask before a phone file is deleted to make room for its replacement.
 */
#include "phonefs/TFileSystemBase.h"

#include "base/TextSource.h"

namespace hd::phonefs {

// Any index outside 0..2, negative ones included, gives 1024.
void TFileSystemBase::SetBlockSizeIndex(int index) {
    switch (index) {
    case 0: m_blockSize = 128; break;
    case 1: m_blockSize = 256; break;
    case 2: m_blockSize = 512; break;
    default: m_blockSize = 1024; break;
    }
}

int TFileSystemBase::BlockSizeIndex() const {
    switch (m_blockSize) {
    case 128: return 0;
    case 256: return 1;
    case 512: return 2;
    default: return 3;
    }
}

// Only the first "%s" is replaced by the name. The answer counts as Yes only when the user picks
// Yes.
bool TFileSystemBase::AskDeleteFirst(std::string russian, std::string english, const std::string& name) {
    std::string text = m_session.texts.LanguageLoaded() ? std::move(english) : std::move(russian);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, name);
    base::Message message;
    message.caption = base::CaptionQuestion(m_session.texts);
    message.text = text;
    message.icon = base::MessageIcon::Warning;
    message.buttons = base::Buttons::YesNo;
    message.defaultAnswer = base::Answer::No;
    return m_session.prompter.Show(message) == base::Answer::Yes;
}

}  // namespace hd::phonefs
