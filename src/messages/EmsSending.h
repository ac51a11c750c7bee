#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "messages/EmsBuilder.h"
#include "messages/MessageStore.h"
#include "phone/Session.h"

namespace hd::messages {

// What the picture loader sends: an EMS element stored unsent in the phone's memory, or an
// operator logo sent to `number`.
struct EmsSendRequest {
    bool logo = false;
    EmsPicture picture;  // its kind and, for an animation, the GIF
    // The preview the message is built from (for an animation: its first frame in black and
    // white, what a logo takes).
    media::Bitmap blackAndWhite;
    int countryCode = 0;
    int networkCode = 0;
    std::string number;  // the logo's recipient, as typed
};

inline constexpr int kEmsFirstOctet = 17 + 64;  // SMS-SUBMIT with a user data header
inline constexpr int kEmsValidity = 255;
inline constexpr int kEmsProtocolId = 94;
inline constexpr int kEmsCoding = 8;
inline constexpr int kLogoCoding = 245;
// The user declined to send data longer than the plain-text limit.
inline constexpr base::ResultCode kEmsSendDeclined = -2;

// The user data of the request: an animation gives EMS animation frames (EMS) or a logo from its
// first frame; a picture an EMS picture or a logo.
base::ResultCode BuildEmsUserData(const EmsSendRequest& request, std::vector<std::uint8_t>& userData);

// The loader's "Загрузить" after the recipient was asked: the number checks, the memory choice
// (three attempts), the user data, the PDU or the text-mode flags, the length question, the
// progress window and the store/send command, each failure shown through the session's prompter.
// 0 when the phone took the message.
base::ResultCode SendEmsPicture(const EmsSendRequest& request, const MessageStore& store,
                                phone::Session& session, base::Progress& progress,
                                const std::function<void(bool show)>& showProgress = {});

}  // namespace hd::messages
