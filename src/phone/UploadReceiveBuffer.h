#pragma once

#include <string>
#include <string_view>

namespace hd::phone {

// What the handset says during a block upload. Only the latest bytes matter, so the buffer
// holds 2000 bytes and, when writing comes within `margin` bytes of its end, keeps only its
// last 1000 bytes.
class UploadReceiveBuffer {
public:
    static constexpr std::size_t kCapacity = 2000;
    static constexpr std::size_t kKeep = 1000;

    void Add(char c, std::size_t margin);
    void Clear() { m_text.clear(); }
    std::string_view Text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace hd::phone
