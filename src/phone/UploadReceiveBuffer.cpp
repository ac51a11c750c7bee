/*
 * Appends handset bytes, keeping only the last kKeep when nearly full.
 */
#include "phone/UploadReceiveBuffer.h"

namespace hd::phone {

void UploadReceiveBuffer::Add(char c, std::size_t margin) {
    if (m_text.size() + margin >= kCapacity) m_text.erase(0, m_text.size() - kKeep);
    m_text.push_back(c);
}

}  // namespace hd::phone
