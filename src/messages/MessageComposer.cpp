/*
 * Turns a send request, or a stored message being forwarded, into prepared parts and then stores
 * or sends them on the handset. PrepareMessage chooses UCS2 or single-byte text, splits long text
 * behind a concatenation header carrying one shared reference, and FinishPart wraps each part as a
 * hex submit PDU, raw bytes or hex user data, depending on the model. PrepareForward rebuilds the
 * parts from stored rows instead. SendMessage and ForwardMessage check the service centre and the
 * recipient, prepare the message, and hand it to AvoidTerminators, which re-prepares in PDU mode
 * when a text-mode payload would hold Ctrl-Z or Esc. SendPrepared then sets flags, stores and
 * sends part by part while advancing the progress bar.
 */
#include "messages/MessageComposer.h"

#include "base/UserDialogs.h"
#include "messages/MessageJoining.h"
#include "phone/MessageCommands.h"
#include "phone/SessionDialogs.h"
#include "text/GsmAlphabet.h"
#include "text/GsmPdu.h"
#include "text/TextRoutines.h"

#include <QDateTime>

#include <functional>

#include <random>

namespace hd::messages {
namespace {

using base::ResultCode;
namespace rc = base::rc;

// Protocol identifier given to every concatenated part and to every forwarded EMS part.
constexpr int kProtocolIdEms = 94;
// First octet of a plain submit; FirstOctet adds 32 for a reply path, and long parts add 64 more,
// so a long message with a reply path uses 17 + 32 + 64 = 113.
constexpr int kFirstOctetSubmit = 17;
constexpr int kFirstOctetReplyPath = 32;
// Pause taken after each part is sent, before the next command.
constexpr int kSendPauseMs = 2000;
// In text mode these two bytes end or cancel the data, so DrawReference and AvoidTerminators keep
// them out of payloads.
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::uint8_t kEsc = 0x1B;

std::string Hex(const std::vector<std::uint8_t>& bytes) { return media::BytesToHex(bytes); }

// Each UTF-16 unit becomes two octets, little-endian for the raw-bytes variant and big-endian
// otherwise: U+0416 gives 04 16 or 16 04. A surrogate pair becomes two units, i.e. four octets.
void AppendUnits(std::vector<std::uint8_t>& out, const QString& text, bool littleEndian) {
    for (const QChar c : text) {
        const auto u = c.unicode();
        const auto hi = static_cast<std::uint8_t>(u >> 8);
        const auto lo = static_cast<std::uint8_t>(u & 0xFF);
        out.push_back(littleEndian ? lo : hi);
        out.push_back(littleEndian ? hi : lo);
    }
}

// Line breaks travel as CR LF, as the counter counts them.
QString WireText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a bare LF gets a CR in front of it, so an existing CR LF stays as it is: "a\nb"
        // becomes "a\r\nb", 4 units.
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) out += QLatin1Char('\r');
        out += text[i];
    }
    return out;
}

// The next piece of at most `count` UTF-16 units, never splitting a surrogate pair.
QString NextPiece(const QString& text, qsizetype& pos, int count) {
    qsizetype end = std::min<qsizetype>(text.size(), pos + count);
    // If the cut would fall just after a high surrogate, step back one unit so the pair stays
    // together in the next piece.
    if (end < text.size() && end > pos && text[end - 1].isHighSurrogate()) --end;
    // When stepping back leaves nothing (count 1 and a pair at pos), the whole pair is taken
    // instead, so a piece can be one unit longer than count; this keeps the splitting loop moving
    // forward.
    if (end == pos && pos < text.size()) end = std::min<qsizetype>(text.size(), pos + 2);
    const QString piece = text.mid(pos, end - pos);
    pos = end;
    return piece;
}

// Only the first `octets` bytes of userData are used; udl is passed on only to the PDU builder,
// where it may count septets rather than octets. pduLength becomes the TPDU length in PDU mode and
// the octet count otherwise.
PreparedPart FinishPart(const std::vector<std::uint8_t>& userData, int udl, int octets, int dcs, int pid, int vp,
                        int fo, int destinationType, const SendRequest& request, const MessageStore& store,
                        const phone::ModelInfo& model, bool sevenBit) {
    PreparedPart part;
    part.firstOctet = fo;
    part.validity = vp;
    part.protocolId = pid;
    part.dcs = dcs;
    // Format variant 1 is PDU mode: the whole submit PDU, service centre included, is built and
    // sent as hex.
    if (model.messageFormatVariant == 1) {
        const std::string number = request.number.toStdString();
        const auto pdu = media::BuildSubmitPdu(
            std::span<const std::uint8_t>(userData.data(), static_cast<std::size_t>(octets)), udl, dcs, pid, vp, fo,
            destinationType, number, media::SubmitPduSettings{store.settings.smscNumber, store.settings.emsProtocolId});
        part.payload = pdu.hex;
        part.pduLength = pdu.tpduLength;
        // A part the builder refuses stops SendPrepared before anything is stored or sent.
        part.refused = pdu.result != 0;
    } else if (sevenBit || model.messageVariant == phone::kVariantRawBytes) {
        part.payload.assign(userData.begin(), userData.begin() + octets);
        part.pduLength = octets;
    } else {
        part.payload = Hex(std::vector<std::uint8_t>(userData.begin(), userData.begin() + octets));
        part.pduLength = octets;
    }
    return part;
}

int FirstOctet(const SendRequest& request) {
    return kFirstOctetSubmit + (request.replyPath ? kFirstOctetReplyPath : 0);
}

// 145 marks an international number, which is why any '+' selects it; otherwise 129 is used.
int DestinationType(const SendRequest& request) { return request.number.contains(QLatin1Char('+')) ? 145 : 129; }

int Validity(const SendRequest& request) {
    // An out-of-range choice is clamped to the first or the sixth entry instead of reading outside
    // the table.
    const int item = std::clamp(request.validityItem, 0, 5);
    return kValidityOctets[item];
}

// The question defaults to Yes, and only a Yes answer gives true; the text is formatted with the
// part number and the part count.
bool AskRetry(phone::Session& session, int resource, int part, int parts) {
    base::Message m;
    m.caption = base::CaptionError(session.texts);
    m.text = base::Format(session.texts, resource, part, parts);
    m.icon = base::MessageIcon::Error;
    m.buttons = base::Buttons::YesNo;
    m.defaultAnswer = base::Answer::Yes;
    return session.prompter.Show(m) == base::Answer::Yes;
}

void ShowError(phone::Session& session, const std::string& text) {
    base::Message m;
    m.caption = base::CaptionError(session.texts);
    m.text = text;
    m.icon = base::MessageIcon::Error;
    session.prompter.Show(m);
}

// One store or send command with its retry question; 0 or the failure (already shown).
ResultCode RunSend(phone::Session& session, const MessageStore& store, const PreparedPart& part,
                   const SendRequest& request, int destinationType, int action, int partNo, int parts, bool pduMode) {
    // The same loop serves storing and sending; only the texts shown differ (263/175 when storing,
    // 264/176 when sending).
    const bool storing = action != phone::kSendSend;
    for (;;) {
        int errorNumber = 0;
        const ResultCode result = phone::SMSSend(session, store.settings, action, part.payload, part.pduLength,
                                                 errorNumber, request.number.toStdString(), destinationType,
                                                 pduMode ? 0 : 1);
        if (result == rc::kOk) return rc::kOk;
        // A bad answer without an error number is treated as one worth retrying, and the command
        // repeats for as long as the user answers Yes.
        if (result == rc::kBadAnswer && errorNumber == 0) {
            if (AskRetry(session, storing ? 263 : 264, partNo, parts)) continue;
            return result;
        }
        // A bad answer that carries an error number shows that number, and any other failure goes
        // through ShowFailure; neither case retries.
        if (result == rc::kBadAnswer) {
            ShowError(session, base::Format(session.texts, storing ? 175 : 176, errorNumber));
        } else {
            phone::ShowFailure(session, result);
        }
        return result;
    }
}

// A 7-bit part after a concatenation header (one fill bit) whose last septet is a CR ending
// exactly on an octet boundary reads like a part one septet shorter padded with CR, and a reader
// that has the length in octets drops it. Such a CR starts the next part instead (text mode: the
// handset packs the characters it is given the same way).
void MoveBoundaryCarriageReturns(std::vector<QString>& pieces, int perPart) {
    // The piece count can grow while the loop runs, so the bound is re-read on every pass.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        QString& piece = pieces[i];
        int septets = 0;
        for (const QChar c : piece) septets += media::GsmSeptetCount(c.unicode());
        // With one fill bit, 9 septets take 1 + 63 = 64 bits and a full 153-septet part takes
        // 1072, both whole octets, so a trailing CR in either moves on. Extension characters count
        // as two septets here, and one-character pieces are left alone.
        if (piece.size() < 2 || piece.back() != QLatin1Char('\r') || (1 + 7 * septets) % 8 != 0) continue;
        piece.chop(1);
        pieces[i + 1].prepend(QLatin1Char('\r'));
        // A full next part passes its last character on.
        for (std::size_t j = i + 1; pieces[j].size() > perPart; ++j) {
            if (j + 1 == pieces.size()) pieces.emplace_back();
            pieces[j + 1].prepend(pieces[j].back());
            pieces[j].chop(1);
        }
    }
}

// 7-bit text in PDU mode: characters of the GSM extension table take two septets, so parts are
// cut by septets (160 for a single message, 153 after a concatenation header).
ResultCode PrepareSeptetParts(const QString& text, int limit, int fo, int vp, const SendRequest& request,
                              const MessageStore& store, const phone::ModelInfo& model, int reference,
                              PreparedMessage& out) {
    // Each character maps to its own septet string, one septet or two for the extension table, so
    // that no character is ever split across parts.
    std::vector<std::string> characters;
    std::size_t total = 0;
    for (const QChar c : text) {
        characters.push_back(media::Utf8ToGsmSeptets(QString(c).toStdString()));
        total += characters.back().size();
    }
    // Length here is counted in septets, not characters, so 150 characters with 20 extension
    // characters make 170 septets and the message goes long.
    const bool isLong = static_cast<int>(total) > limit;
    // A limit set below the header's room still sends: at least one character per part.
    const int budget = std::max(1, isLong ? std::min(limit - 6, 153) : limit);
    std::vector<std::string> pieces(1);
    for (const auto& septets : characters) {
        // A new piece starts only when the current one is non-empty, so a two-septet character
        // still fits even when the budget is 1.
        if (!pieces.back().empty() && pieces.back().size() + septets.size() > static_cast<std::size_t>(budget)) {
            pieces.emplace_back();
            // A part whose last septet is a CR ending exactly on an octet boundary reads like one
            // padded with CR (the 7 spare bits of a part one septet shorter), and a reader that
            // has the length in octets drops it: that CR starts the next part instead.
            std::string& full = pieces[pieces.size() - 2];
            // Only cuts in a long message are checked, since only they carry the fill bit;
            // full.size() counts septets, so a 153-septet part ending in CR hands that CR on.
            if (isLong && full.size() > 1 && full.back() == '\r' && (1 + 7 * full.size()) % 8 == 0) {
                full.pop_back();
                pieces.back() = "\r";
            }
        }
        pieces.back() += septets;
    }
    // Part number and part count each take one header octet, so more than 255 parts cannot be
    // numbered.
    if (pieces.size() > 255) return rc::kBadParameter;
    const int pid = isLong ? kProtocolIdEms : 0;
    // 64 sets the bit that says the user data starts with a header.
    if (isLong) fo += 64;
    const int parts = static_cast<int>(pieces.size());
    for (int k = 1; k <= parts; ++k) {
        const std::string& piece = pieces[static_cast<std::size_t>(k - 1)];
        const int count = static_cast<int>(piece.size());
        std::vector<std::uint8_t> ud;
        if (isLong) {
            // Header length 5, then element 0 (concatenation with an 8-bit reference) of length 3:
            // the reference, the part count, this part's number.
            ud = {5, 0, 3, static_cast<std::uint8_t>(reference), static_cast<std::uint8_t>(parts),
                  static_cast<std::uint8_t>(k)};
        }
        // A 153-septet long part takes 6 + (1 + 1071 + 7) / 8 = 140 octets; a 160-septet single
        // message takes (1120 + 7) / 8 = 140 as well.
        const int octets = isLong ? 6 + (1 + 7 * count + 7) / 8 : (7 * count + 7) / 8;
        ud.resize(static_cast<std::size_t>(octets), 0);
        media::PackSeptets(std::span<std::uint8_t>(ud).subspan(isLong ? 6 : 0), piece, isLong ? 1 : 0);
        // Here the length counts septets, the 6 header octets plus the fill bit making 7, so a
        // 153-septet part gives 160.
        const int udl = isLong ? 7 + count : count;
        out.parts.push_back(FinishPart(ud, udl, octets, 0, pid, vp, fo, out.destinationType, request, store, model, true));
    }
    return rc::kOk;
}

}  // namespace

// Any character outside 32..126 except CR and LF forces UCS2, including accented Latin letters;
// empty text gives false.
bool NeedsUCS2(const QString& text) {
    for (const QChar c : text) {
        const auto u = c.unicode();
        if (u == '\r' || u == '\n') continue;
        if (u < 32 || u > 126) return true;
    }
    return false;
}

int CountCharacters(const QString& text) { return static_cast<int>(WireText(text).size()); }

// Mirrors PrepareMessage's split for display. With septets, limit 160 and 300 septets, perPart is
// 153 and the result is 2; with a UCS2 limit of 70, 140 units give perPart 64 and 3 parts. Empty
// text counts as one part.
int CountParts(const QString& text, int maxLenUcs2, int maxLenAnsi, bool septets) {
    const bool ucs2 = NeedsUCS2(text);
    int counter = CountCharacters(text);
    if (septets && !ucs2) {
        counter = 0;
        // Counted on the wire text, so each line break costs a CR as well, and extension
        // characters count as two.
        for (const QChar c : WireText(text)) counter += media::GsmSeptetCount(c.unicode());
    }
    if (counter == 0) return 1;
    const int limit = std::max(1, ucs2 ? maxLenUcs2 : maxLenAnsi);
    if (counter <= limit) return 1;
    // What the sending will really give: long parts lose room to their header.
    const int perPart = std::max(1, ucs2 ? limit - 6 : std::min(limit - 6, 153));
    return (counter + perPart - 1) / perPart;
}

int DrawReference(bool textMode) {
    // The generator is seeded from the clock once and then shared by every later call.
    static std::mt19937 generator(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
    std::uniform_int_distribution<int> pick(0, 254);
    for (;;) {
        const int reference = pick(generator);
        // The reference octet goes out raw in text mode, so 0x1A and 0x1B are drawn again; in PDU
        // mode all values from 0 to 254 can come up.
        if (!textMode || (reference != kCtrlZ && reference != kEsc)) return reference;
    }
}

ResultCode PrepareMessage(const SendRequest& request, const MessageStore& store, const phone::ModelInfo& model,
                          int reference, PreparedMessage& out) {
    // Resetting out first means a re-prepare, as AvoidTerminators does, never keeps parts from the
    // earlier attempt.
    out = PreparedMessage{};
    out.pduMode = model.messageFormatVariant == 1;
    out.destinationType = DestinationType(request);
    const QString text = WireText(request.text);
    const bool ucs2 = NeedsUCS2(text);
    const int limit = ucs2 ? store.maxLenUcs2 : store.maxLenAnsi;
    // Length is measured in UTF-16 units of the wire text; the 7-bit PDU path below measures
    // septets itself instead.
    const bool isLong = text.size() > limit;
    int fo = FirstOctet(request);
    int pid = 0;
    const int dcs = ucs2 ? 8 : 0;
    int perPart = limit;
    if (isLong) {
        pid = kProtocolIdEms;
        // A UCS2 limit of 70 leaves 64 units per part, and a single-byte limit of 160 is capped to
        // 153 characters.
        perPart = std::max(1, limit - 6);
        if (!ucs2) perPart = std::min(perPart, 153);
        fo += 64;
    }
    // A fresh first octet is passed because PrepareSeptetParts adds the header bit itself; the fo
    // adjusted above would carry it twice.
    if (!ucs2 && out.pduMode) return PrepareSeptetParts(text, limit, FirstOctet(request), Validity(request), request, store, model, reference, out);
    // Reached only when the limit is below 1 and the text is not longer than it, such as empty
    // text with a limit of 0.
    if (perPart < 1) return rc::kBadParameter;
    // Split first, then count: a piece shortened to keep a surrogate pair whole moves a unit to
    // the next part, and a count made beforehand would drop the message's last character.
    std::vector<QString> pieces;
    if (isLong) {
        qsizetype pos = 0;
        while (pos < text.size()) pieces.push_back(NextPiece(text, pos, perPart));
    } else {
        pieces.push_back(text);
    }
    // Only single-byte text in text mode gets here, since the 7-bit PDU case returned above.
    if (isLong && !ucs2) MoveBoundaryCarriageReturns(pieces, perPart);
    const int parts = static_cast<int>(pieces.size());
    if (parts > 255) return rc::kBadParameter;
    const int vp = Validity(request);
    for (int k = 1; k <= parts; ++k) {
        std::vector<std::uint8_t> ud;
        if (isLong) {
            ud = {5, 0, 3, static_cast<std::uint8_t>(reference), static_cast<std::uint8_t>(parts),
                  static_cast<std::uint8_t>(k)};
        }
        const QString& piece = pieces[static_cast<std::size_t>(k - 1)];
        int udl = 0;
        int octets = 0;
        if (ucs2) {
            AppendUnits(ud, piece, model.messageVariant == phone::kVariantRawBytes);
            udl = octets = static_cast<int>(ud.size());
        } else {
            // NeedsUCS2 was false, so every character is CR, LF or printable ASCII and Latin-1
            // conversion loses nothing.
            const std::string characters = piece.toLatin1().toStdString();
            ud.insert(ud.end(), characters.begin(), characters.end());
            udl = octets = static_cast<int>(ud.size());
        }
        // Single-byte parts go to FinishPart as 7-bit, so in text mode their payload is the raw
        // characters.
        out.parts.push_back(FinishPart(ud, udl, octets, dcs, pid, vp, fo, out.destinationType, request, store, model, !ucs2));
    }
    return rc::kOk;
}

ResultCode PrepareForward(const SendRequest& request, const MessageStore& store, const phone::ModelInfo& model,
                          int row, PreparedMessage& out) {
    out = PreparedMessage{};
    out.pduMode = model.messageFormatVariant == 1;
    out.destinationType = DestinationType(request);
    // A row outside the store is reported as not found; ForwardMessage turns any failure here into
    // its own message.
    if (row < 0 || row >= store.sms.Count()) return rc::kSmsNotFound;
    // Rows of the other parts of the same message, in part order; a negative entry marks a part
    // that is not in the store.
    const std::vector<int> partRows = store.sms.MessageParts(row);
    const int parts = static_cast<int>(partRows.size());
    const int vp = Validity(request);
    const bool v3 = model.messageVariant == phone::kVariantRawBytes;
    // Variants 2, 4 and 5 keep a UCS2 text without header as UTF-8.
    const bool utf8Ucs2 = model.messageVariant == phone::kVariantUtf8 || model.messageVariant == phone::kVariantDecoded || model.messageVariant == phone::kVariantDecodedUcs2;
    for (int k = 1; k <= parts; ++k) {
        const int at = partRows[static_cast<std::size_t>(k - 1)];
        if (at < 0) continue;  // a missing part is left out rather than sent empty
        const SmsRow& r = store.sms.At(at);
        int fo = FirstOctet(request);
        int pid = 0;
        if (r.isEms) {
            pid = kProtocolIdEms;
            fo += 64;
        }
        const int coding = phone::CodingOf(r.flags);
        std::vector<std::uint8_t> ud(r.rawData.begin(), r.rawData.end());
        // The header is the length octet plus that many octets, clamped to the data: ud[0] = 5
        // gives 6.
        const std::size_t header = r.isEms && !ud.empty() ? std::min<std::size_t>(ud.size(), ud[0] + 1u) : 0;
        int udl = static_cast<int>(ud.size());
        bool sevenBit = false;
        if (coding == phone::kCodingUcs2) {
            // These variants keep headerless UCS2 text as UTF-8, so it is decoded and written
            // again as units, little-endian for the raw-bytes variant.
            if (!r.isEms && utf8Ucs2) {
                ud.clear();
                AppendUnits(ud, QString::fromUtf8(r.rawData), v3);
            } else if (!v3) {
                // Other stored UCS2 is in little-endian order; every pair after the header is
                // swapped into big-endian, and the header octets stay as they are.
                media::SwapBytePairs(std::span<std::uint8_t>(ud).subspan(header));
            }
            udl = static_cast<int>(ud.size());
        } else if (coding == phone::kCoding7Bit) {
            sevenBit = true;
            // Stored 7-bit data are characters without a header and packed septets after one;
            // a PDU carries septets with their count, the text mode characters.
            if (out.pduMode && !r.isEms) {
                // Headerless 7-bit text is stored as characters, so in PDU mode it is converted to
                // septets, packed, and counted in septets.
                const std::string characters = media::Utf8ToGsmSeptets(r.body.toStdString());
                ud.assign((7 * characters.size() + 7) / 8, 0);
                media::PackSeptets(ud, characters, 0);
                udl = static_cast<int>(characters.size());
            } else if (out.pduMode) {
                // The septets the stored part holds: its header's, then its text's. Counted
                // from octets, a spare septet would add an '@' to the forwarded text.
                const std::string text = phone::PartText(
                    std::span<const std::uint8_t>(ud.data(), ud.size()), r.flags, true, {}, true);
                // Header septets are rounded up: 6 header octets give (48 + 6) / 7 = 7. The text
                // septets come from the part's decoded text, and the stored packed octets are sent
                // unchanged.
                udl = static_cast<int>((header * 8 + 6) / 7 + media::Utf8ToGsmSeptets(text).size());
            } else if (r.isEms) {
                // Text mode sends characters, so the header octets are kept and the packed text
                // after them is replaced by the body as Latin-1.
                const std::string characters = r.body.toLatin1().toStdString();
                ud.resize(header);
                ud.insert(ud.end(), characters.begin(), characters.end());
                udl = static_cast<int>(ud.size());
            }
        }
        // The stored flags are passed as the data coding scheme, and the octet count is whatever
        // the data became above.
        out.parts.push_back(FinishPart(ud, udl, static_cast<int>(ud.size()), r.flags, pid, vp, fo, out.destinationType,
                                       request, store, model, sevenBit));
    }
    return rc::kOk;
}

ResultCode SendPrepared(const PreparedMessage& message, const SendRequest& request, const MessageStore& store,
                        phone::Session& session, base::Progress& progress) {
    const int parts = static_cast<int>(message.parts.size());
    for (const auto& part : message.parts) {
        // All parts are checked before the first command, so a refused part leaves nothing half
        // sent.
        if (part.refused) {
            phone::ShowFailure(session, rc::kBadParameter);
            return rc::kBadParameter;
        }
    }
    progress.SetLabels(session.texts.Text(174), base::Format(session.texts, 76, 1, parts));
    progress.SetBar(parts, 0);
    // Storing kinds select the storage memory once, with a few retries, before any part is
    // written.
    if (request.kind != SendKind::Send) {
        phone::MessageMemoryCounts counts;
        const ResultCode result = phone::Retry(session, 3, 100, [&] {
            return phone::SMSSelectMedia(session, request.storeMemory, counts);
        });
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
    }
    for (int k = 1; k <= parts; ++k) {
        const PreparedPart& part = message.parts[static_cast<std::size_t>(k - 1)];
        // In text mode the first octet, validity, protocol id and coding have to be set before
        // every part, because they differ between long and single parts.
        if (!message.pduMode) {
            const ResultCode result =
                phone::SMSSetFlags(session, store.settings, part.firstOctet, part.validity, part.protocolId, part.dcs);
            if (result != rc::kOk) {
                phone::ShowFailure(session, result);
                return result;
            }
        }
        if (request.kind != SendKind::Send) {
            // Store keeps the parts as unsent; the other storing kind keeps them as sent and then
            // also sends them below.
            const int action = request.kind == SendKind::Store ? phone::kSendStoreUnsent : phone::kSendStoreSent;
            const ResultCode result =
                RunSend(session, store, part, request, message.destinationType, action, k, parts, message.pduMode);
            if (result != rc::kOk) return result;
        }
        if (request.kind != SendKind::Store) {
            const ResultCode result =
                RunSend(session, store, part, request, message.destinationType, phone::kSendSend, k, parts,
                        message.pduMode);
            if (result != rc::kOk) return result;
            // Each sent part is followed by the pause, the last one included.
            session.link.Sleep(kSendPauseMs);
        }
        progress.SetLabels(session.texts.Text(174), base::Format(session.texts, 76, k, parts));
        progress.SetBar(parts, k);
    }
    base::Message done;
    done.caption = session.texts.Text(132);
    done.text = session.texts.Text(177);
    done.icon = base::MessageIcon::Information;
    session.prompter.Show(done);
    return rc::kOk;
}

namespace {

bool CheckServiceCentre(const MessageStore& store, phone::Session& session) {
    // An empty service-centre number stops sending before any preparation, with text 173 shown.
    if (!store.settings.smscNumber.empty()) return true;
    ShowError(session, session.texts.Text(173));
    return false;
}

// The recipient as it is dialled; a number that cannot be is shown and nothing is sent.
bool CheckRecipient(const SendRequest& request, SendRequest& normalised, phone::Session& session) {
    // normalised is filled in every case, even when the check fails.
    normalised = request;
    normalised.number = NormaliseNumber(request.number);
    // A blank number passes without the dialability check; only a non-blank number that cannot be
    // dialled is refused.
    if (request.number.trimmed().isEmpty() || IsDialableNumber(normalised.number)) return true;
    ShowError(session, QStringLiteral("Номер получателя нельзя набрать / The recipient number cannot be dialled: %1")
                           .arg(request.number)
                           .toStdString());
    return false;
}

// Text mode ends the data with Ctrl-Z and cancels it with Esc; a payload that holds either byte
// would send or store a cut or empty message.
bool HoldsTerminator(const PreparedMessage& message) {
    // PDU payloads are hex digits, so only text-mode payloads can hold these bytes.
    if (message.pduMode) return false;
    for (const auto& part : message.parts)
        if (phone::TerminatorIn(part.payload) != std::string::npos) return true;
    return false;
}

// Such a message goes in PDU mode when the handset takes it; otherwise it is refused before
// anything is sent, naming the character. 0, or the code already shown.
ResultCode AvoidTerminators(PreparedMessage& message, const QString& text, phone::Session& session,
                            const std::function<ResultCode(const phone::ModelInfo&, PreparedMessage&)>& prepare) {
    if (!HoldsTerminator(message)) return rc::kOk;
    if (phone::SMSPduModeAccepted(session)) {
        // The re-prepare uses a copy of the model forced to PDU mode with hex payloads, while the
        // handset's model itself stays unchanged; prepare resets message.
        phone::ModelInfo pduModel = session.Model();
        pduModel.messageFormatVariant = 1;
        pduModel.messageVariant = phone::kVariantHex;
        return prepare(pduModel, message);
    }
    // Only the first part holding a terminator is examined, and the message is refused at once.
    const bool littleEndianUnits = session.Model().messageVariant == phone::kVariantRawBytes;
    for (const auto& part : message.parts) {
        if (phone::TerminatorIn(part.payload) == std::string::npos) continue;
        QString culprit;
        for (const QChar c : text) {
            const auto u = c.unicode();
            const int lo = u & 0xFF;
            const int hi = u >> 8;
            // The low byte is always checked and the high byte only for little-endian units;
            // U+041A, for example, has low byte 0x1A and is named as «К» (U+041A).
            if (lo == 0x1A || lo == 0x1B || (littleEndianUnits && (hi == 0x1A || hi == 0x1B))) {
                culprit = QStringLiteral("«%1» (U+%2)").arg(c).arg(u, 4, 16, QLatin1Char('0')).toUpper();
                break;
            }
        }
        ShowError(session, QStringLiteral("Этот телефон не может принять сообщение в текстовом режиме: символ %1 / "
                                          "This phone cannot take the message in text mode: character %1")
                               .arg(culprit.isEmpty() ? QStringLiteral("?") : culprit)
                               .toStdString());
        return rc::kBadParameter;
    }
    return rc::kOk;
}

}  // namespace

QString NormaliseNumber(const QString& number) {
    QString out;
    // Spaces, '-', '(', ')', '.' and '/' are dropped after trimming, so "+7 (912) 345-67-89"
    // becomes "+79123456789".
    for (const QChar c : number.trimmed()) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
            c == QLatin1Char('.') || c == QLatin1Char('/'))
            continue;
        out += c;
    }
    return out;
}

bool IsDialableNumber(const QString& number) {
    if (number.isEmpty()) return false;
    bool digit = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
        } else if (!(c == QLatin1Char('+') && i == 0) && c != QLatin1Char('*') && c != QLatin1Char('#')) {
            return false;
        }
    }
    // At least one digit is needed, so "+" or "*#" alone is refused, and so is anything over 20
    // characters.
    return digit && number.size() <= 20;
}

ResultCode PrepareForSending(const SendRequest& original, const MessageStore& store, phone::Session& session,
                             int reference, SendRequest& request, PreparedMessage& message) {
    if (!CheckRecipient(original, request, session)) return rc::kBadParameter;
    const phone::ModelInfo& model = session.Model();
    // A negative reference means drawing one, keeping terminator bytes out unless the model is in
    // PDU mode.
    if (reference < 0) reference = DrawReference(model.messageFormatVariant != 1);
    const ResultCode result = PrepareMessage(request, store, model, reference, message);
    if (result != rc::kOk) {
        phone::ShowFailure(session, result);
        return result;
    }
    // The lambda captures the reference, so a PDU re-prepare numbers its parts the same way as the
    // first attempt.
    return AvoidTerminators(message, request.text, session, [&](const phone::ModelInfo& m, PreparedMessage& out) {
        return PrepareMessage(request, store, m, reference, out);
    });
}

ResultCode SendMessage(const SendRequest& original, const MessageStore& store, phone::Session& session,
                       base::Progress& progress, int reference) {
    // The service centre is checked before the recipient, so a missing centre is reported even
    // when the number is also bad.
    if (!CheckServiceCentre(store, session)) return rc::kBadSmsc;
    SendRequest request;
    PreparedMessage message;
    const ResultCode prepared = PrepareForSending(original, store, session, reference, request, message);
    if (prepared != rc::kOk) return prepared;
    return SendPrepared(message, request, store, session, progress);
}

ResultCode ForwardMessage(const SendRequest& original, const MessageStore& store, phone::Session& session,
                          base::Progress& progress, int row) {
    if (!CheckServiceCentre(store, session)) return rc::kBadSmsc;
    SendRequest request;
    if (!CheckRecipient(original, request, session)) return rc::kBadParameter;
    PreparedMessage message;
    // Any preparation failure is shown with text 388 and returned as not found, whatever code
    // PrepareForward gave.
    if (PrepareForward(request, store, session.Model(), row, message) != rc::kOk) {
        ShowError(session, session.texts.Text(388));
        return rc::kSmsNotFound;
    }
    // The culprit character is looked up in the joined text of the whole forwarded message.
    const ResultCode avoided = AvoidTerminators(message, JoinMessage(store.sms, row).text, session,
                                                [&](const phone::ModelInfo& m, PreparedMessage& out) {
                                                    return PrepareForward(request, store, m, row, out);
                                                });
    if (avoided != rc::kOk) return avoided;
    return SendPrepared(message, request, store, session, progress);
}

QString Transliterate(const QString& text) {
    // One entry for each capital from U+0410 to U+042F, indexed by its offset.
    static const char* const kLatin[32] = {"A", "B", "V", "G", "D", "E", "ZH", "Z", "I", "J", "K",
                                           "L", "M", "N", "O", "P", "R", "S", "T", "U", "F", "H",
                                           "C", "4", "SH", "SCH", "'", "Y", "'", "E", "JU", "JA"};
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto u = c.unicode();
        if (u >= 0x0410 && u <= 0x042F) {
            out += QString::fromLatin1(kLatin[u - 0x0410]);
        } else if (u >= 0x0430 && u <= 0x044F) {
            // Lower-case letters reuse the capital table and lower the result, so "Щи" becomes
            // "SCHi".
            out += QString::fromLatin1(kLatin[u - 0x0430]).toLower();
        } else if (u == 0x0401) {
            out += QStringLiteral("JO");
        } else if (u == 0x0451) {
            out += QStringLiteral("jo");
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace hd::messages
