#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "messages/MessageStore.h"
#include "phone/Session.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace hd::messages {

// True when a character lies outside space..'~', carriage return and line feed.
bool NeedsUCS2(const QString& text);
// The composer's counter: characters, a line break counting as two.
int CountCharacters(const QString& text);
// Parts the sending gives for the text: 1 up to the limit of its coding (an empty text too),
// beyond it as many as the long parts need. With `septets` (PDU mode) 7-bit text is measured in
// GSM septets, where characters of the extension table take two.
int CountParts(const QString& text, int maxLenUcs2, int maxLenAnsi, bool septets = false);

// The recipient as it is dialled: blanks, dashes, dots, slashes and parentheses taken out.
QString NormaliseNumber(const QString& number);
// Digits, with '*', '#' and a leading '+': what a destination address can carry.
bool IsDialableNumber(const QString& number);

// What to do with the message ("Что сделать:").
enum class SendKind { Send, SendAndStore, Store };
// Validity items of the list, 1 hour .. maximum, and their octets.
inline constexpr int kValidityOctets[6] = {11, 71, 143, 167, 173, 255};
inline constexpr int kDefaultValidityItem = 3;

struct SendRequest {
    QString number;
    QString text;
    int validityItem = kDefaultValidityItem;
    bool replyPath = false;
    SendKind kind = SendKind::Send;
    int storeMemory = 1;  // 1 phone memory, 0 SIM
};

// One part ready for the handset: the payload SMSSend writes and the number the command announces.
struct PreparedPart {
    std::string payload;
    int pduLength = 0;
    bool refused = false;  // BuildSubmitPdu refused the destination: nothing may be sent
    // Text mode only: the "+CSMP" values.
    int firstOctet = 0;
    int validity = 0;
    int protocolId = 0;
    int dcs = 0;
};

// The pieces the sending algorithm builds, before anything talks to the handset.
struct PreparedMessage {
    bool pduMode = true;
    std::vector<PreparedPart> parts;
    int destinationType = 129;
};

// Builds the parts of a new message or a reply: coding, splitting, the concatenation header with
// `reference`, and per part the PDU (PDU mode, BuildSubmitPdu) or the text-mode payload.
// 8 when the limits leave no room for text in a part.
base::ResultCode PrepareMessage(const SendRequest& request, const MessageStore& store, const phone::ModelInfo& model,
                                int reference, PreparedMessage& out);

// Builds the parts of a forward: the stored parts of `row`'s message, their user data as they are.
// 16 when the row no longer exists.
base::ResultCode PrepareForward(const SendRequest& request, const MessageStore& store, const phone::ModelInfo& model,
                                int row, PreparedMessage& out);

// Runs the sending of prepared parts: the service-centre check, the memory for storing, per part
// SMSSetFlags (text mode) and the store/send commands with their retry questions, the 2-second
// pause after each send, progress, and the final message. Returns 0 when every part went through.
base::ResultCode SendPrepared(const PreparedMessage& message, const SendRequest& request, const MessageStore& store,
                              phone::Session& session, base::Progress& progress);

// Everything before the handset is asked to send: the recipient normalised (an undiallable one
// shown and refused), the parts built, and a text-mode payload that would hold Ctrl-Z or Esc
// rebuilt for PDU mode when the handset takes it, else refused naming the character. 0, or the
// code already shown. `request` is the normalised request. `reference` < 0 draws one.
base::ResultCode PrepareForSending(const SendRequest& original, const MessageStore& store, phone::Session& session,
                                   int reference, SendRequest& request, PreparedMessage& message);

// The composer's send button: prepare (new/reply) and send. `reference` < 0 draws one.
base::ResultCode SendMessage(const SendRequest& request, const MessageStore& store, phone::Session& session,
                             base::Progress& progress, int reference = -1);
// The composer's send button in forward mode.
base::ResultCode ForwardMessage(const SendRequest& request, const MessageStore& store, phone::Session& session,
                                base::Progress& progress, int row);

// Cyrillic letters to their Latin strings; every other character is kept.
QString Transliterate(const QString& text);

// A concatenation reference drawn once per sending, 0..254; in text mode never a byte that
// would end (Ctrl-Z) or cancel (Esc) the data early.
int DrawReference(bool textMode);

}  // namespace hd::messages
