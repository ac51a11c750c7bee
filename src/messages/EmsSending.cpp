/*
 * Sends a loaded picture from the handset tool: an EMS element stored unsent in phone memory, or
 * an operator logo sent straight to a number. SendEmsPicture runs a fixed sequence. It checks the
 * logo number, selects message memory, and builds the user data through BuildEmsUserData. It then
 * either builds a full PDU or sets text-mode flags, depending on the model's message format. After
 * an optional length question it issues the store/send command while a progress window is shown.
 * Each step that fails shows its own message box and returns its result code at once.
 */
#include "messages/EmsSending.h"

#include "base/ResultText.h"
#include "base/TextSource.h"
#include "base/UserDialogs.h"
#include "phone/MessageCommands.h"
#include "phone/SessionDialogs.h"
#include "text/GsmPdu.h"
#include "text/TextRoutines.h"

namespace hd::messages {
namespace rc = base::rc;
namespace {

// Error boxes take the shared error caption; every other icon takes the session's text 132 as
// caption.
void ShowBox(phone::Session& session, const std::string& text, base::MessageIcon icon) {
    base::Message m;
    m.caption =
        icon == base::MessageIcon::Error ? base::CaptionError(session.texts) : session.texts.Text(132);
    m.text = text;
    m.icon = icon;
    session.prompter.Show(m);
}

// Hides the progress window on every way out.
struct ProgressShown {
    // Shows the window on construction and hides it on destruction, so every return and exception
    // in the enclosing scope hides it; an empty function is skipped both times.
    explicit ProgressShown(const std::function<void(bool)>& show) : m_show(show) {
        if (m_show) m_show(true);
    }
    ~ProgressShown() {
        if (m_show) m_show(false);
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

  private:
    // Held by reference, so the function passed in must outlive this object; copying is disabled
    // so the hide call runs once.
    const std::function<void(bool)>& m_show;
};

}  // namespace

// A logo is always built from the black-and-white preview, even for an animation; only a non-logo
// animation uses the GIF frames.
base::ResultCode BuildEmsUserData(const EmsSendRequest& request, std::vector<std::uint8_t>& userData) {
    if (!request.logo && request.picture.kind == EmsPicture::Kind::Animation)
        return BuildEmsAnimation(request.picture.gif, userData);
    if (!request.logo) return BuildEmsPicture(request.blackAndWhite, userData);
    return BuildOperatorLogo(request.blackAndWhite, request.countryCode, request.networkCode, userData);
}

base::ResultCode SendEmsPicture(const EmsSendRequest& request, const MessageStore& store,
                                phone::Session& session, base::Progress& progress,
                                const std::function<void(bool show)>& showProgress) {
    std::string number;
    if (request.logo) {
        // Leading spaces are allowed by the check but have no place in an address.
        number =
            request.number.substr(std::min(request.number.size(), request.number.find_first_not_of(' ')));
        if (number.empty()) {
            ShowBox(session, session.texts.Text(353), base::MessageIcon::Error);
            return rc::kBadParameter;
        }
        if (!media::IsPhoneNumber(request.number)) {
            ShowBox(session, session.texts.Text(124), base::MessageIcon::Error);
            return rc::kBadParameter;
        }
    }
    phone::MessageMemoryCounts counts;
    // Up to three attempts at choosing the message memory; on failure nothing has been built or
    // sent yet.
    base::ResultCode result =
        phone::Retry(session, 3, 100, [&] { return phone::SMSSelectMedia(session, 1, counts); });
    if (result != rc::kOk) {
        phone::ShowFailure(session, result);
        return result;
    }
    std::vector<std::uint8_t> userData;
    result = BuildEmsUserData(request, userData);
    // The box is given the single-message limit (140) and the size of the user data as its
    // parameters.
    if (result == rc::kTooLargeToSend) {
        base::ShowResult(result, base::Buttons::Ok,
                         {{}, static_cast<int>(kMaxSingleMessageOctets), static_cast<int>(userData.size())},
                         session.prompter, session.texts);
        return result;
    }
    if (result == rc::kBadParameter) {
        phone::ShowFailure(session, result);
        return result;
    }
    // Any other build failure, or data over 400 octets, gets text 340 instead; a successful build
    // that is too long reports kImageTooLarge.
    if (result != rc::kOk || userData.size() > 400) {
        ShowBox(session, session.texts.Text(340), base::MessageIcon::Error);
        return result != rc::kOk ? result : rc::kImageTooLarge;
    }
    // Logos and EMS elements differ only in data coding here; first octet, validity and protocol
    // identifier are shared.
    const int coding = request.logo ? kLogoCoding : kEmsCoding;
    // GSM type of address: 145 (international) when the number contains '+', otherwise 129; for
    // EMS the number is empty, so 129.
    const int destinationType = number.find('+') != std::string::npos ? 145 : 129;
    const int octets = static_cast<int>(userData.size());
    std::string payload;
    int pduLength = octets;
    // Variant 1 sends a complete PDU in hex with its TPDU length; other models take the hex user
    // data alone after the SMS parameters are set.
    if (session.Model().messageFormatVariant == 1) {
        const media::SubmitPdu pdu = media::BuildSubmitPdu(
            userData, octets, coding, kEmsProtocolId, kEmsValidity, kEmsFirstOctet, destinationType, number,
            media::SubmitPduSettings{store.settings.smscNumber, store.settings.emsProtocolId});
        // A refused destination leaves no PDU: nothing may go to the phone.
        if (pdu.result != rc::kOk) {
            ShowBox(session, session.texts.Text(124), base::MessageIcon::Error);
            return pdu.result;
        }
        payload = pdu.hex;
        pduLength = pdu.tpduLength;
    } else {
        result =
            phone::SMSSetFlags(session, store.settings, kEmsFirstOctet, kEmsValidity, kEmsProtocolId, coding);
        if (result != rc::kOk) {
            phone::ShowFailure(session, result);
            return result;
        }
        payload = media::BytesToHex(userData);
    }
    // The length question only asks; Yes continues and any other answer, including the default No,
    // ends with kEmsSendDeclined before anything is sent.
    if (octets > store.maxLenAnsi) {
        base::Message m;
        m.caption = session.texts.Text(base::kResCaptionQuestion);
        m.text = base::Format(session.texts, 442, octets, store.maxLenAnsi);
        m.icon = base::MessageIcon::Question;
        m.buttons = base::Buttons::YesNo;
        m.defaultAnswer = base::Answer::No;
        if (session.prompter.Show(m) != base::Answer::Yes) return kEmsSendDeclined;
    }
    int errorNumber = 0;
    {
        // The scope ends before any result box, so the progress window is already hidden when a
        // failure or success box appears.
        const ProgressShown shown(showProgress);
        progress.SetLabels(session.texts.Text(174), base::Format(session.texts, 76, 1, 1));
        progress.SetBar(1, 0);
        result =
            phone::SMSSend(session, store.settings, request.logo ? phone::kSendSend : phone::kSendStoreUnsent,
                           payload, pduLength, errorNumber, number, destinationType);
        if (result == rc::kOk) progress.SetBar(1, 1);
    }
    if (result != rc::kOk) {
        // A refused command that carried an error number shows that number through text 175; every
        // other failure uses the session's generic failure display.
        if (result == rc::kBadAnswer && errorNumber != 0) {
            ShowBox(session, base::Format(session.texts, 175, errorNumber), base::MessageIcon::Error);
        } else {
            phone::ShowFailure(session, result);
        }
        return result;
    }
    ShowBox(session,
            request.logo ? session.texts.Text(177, "Логотип успешно отправлен") : session.texts.Text(339),
            base::MessageIcon::Information);
    return rc::kOk;
}

}  // namespace hd::messages
