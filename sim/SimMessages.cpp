// The simulated handset's messages: a SIM and a phone memory, answering "+CPMS", "+CMGR" (text
// mode with header details, laid out as the model's generation and message variant expect),
// "+CMGW"/"+CMGS" with the ">" prompt in PDU and text mode, "+CMGD", "+CSMP", "+CMGF", "+CSDH".
// Faults: "refuseSend" (n: sends answer "+CMS ERROR: n"), "silentSend" (no answer after data) and
// "noSim" (the SIM memory answers "+CMS ERROR: 310"), "textModeOnly" (PDU mode refused), "failRead" (phone-memory slots whose "+CMGR"
// answers "+CMS ERROR: 500").
#include "phone/MessageTypes.h"
#include "sim/HandsetSim.h"
#include "text/CodePage.h"
#include "text/GsmAlphabet.h"
#include "text/GsmPdu.h"
#include "text/TextRoutines.h"
#include "text/Utf8.h"

#include <fstream>
#include <map>
#include <set>

namespace hd::sim {
namespace {

// Keeps two message memories, "SM" and "ME", loaded from the "messages" data, and answers the PC's
// message commands in PDU or text mode. A read memory and a write memory, both "ME" until +CPMS
// chooses otherwise, decide where reads, lists, deletes and stores go. Messages are kept decoded
// and encoded anew on each read: as a full PDU, or as a header line and a data line laid out by
// the model's generation and message variant. +CMGW and +CMGS leave a data handler that decodes
// what follows the prompt, then either stores it or answers as a send.
enum class Coding { Bit7, Bit8, Ucs2 };

struct SimMessage {
    std::string status = "REC UNREAD";
    std::string number;
    // 129 by default, 145 for numbers loaded with a '+'; the PDU writer also forces 145 for any
    // number containing '+'.
    int numberType = 129;
    std::string date;      // service centre time stamp, received messages only
    std::string smsc = "+79168999100";
    int firstOctet = 4;
    int pid = 0;
    Coding coding = Coding::Bit7;
    std::vector<std::uint8_t> header;  // user data header, length octet included; empty: none
    std::string text;                  // UTF-8 (7-bit and UCS2) or the bytes of 8-bit data
    // A status report: its PDU and its text lines carry only the number and the date.
    bool delivery = false;
};

// size is the highest index +CMGW may fill; items are keyed by index, so gaps left by deletes are
// filled first.
struct SimMessageMemory {
    std::string code;
    int size = 30;
    std::map<int, SimMessage> items;
};

// An undecodable byte becomes U+FFFD and the scan moves on by one byte; code points above U+FFFF
// are split into surrogates, e.g. U+1F600 gives D83D DE00.
std::vector<std::uint16_t> Utf16Units(const std::string& utf8) {
    std::vector<std::uint16_t> units;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::uint32_t cp = 0;
        const int n = media::Utf8DecodeChar(bytes + i, utf8.size() - i, cp);
        if (n <= 0) {
            cp = 0xFFFD;
            i += 1;
        } else {
            i += static_cast<std::size_t>(n);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

// A high surrogate followed by a low one is joined back into one code point. Every other unit,
// lone surrogates included, goes to the encoder on its own and is skipped when the encoder writes
// nothing.
std::string Utf8FromUnits(const std::vector<std::uint16_t>& units) {
    std::string out;
    std::uint8_t buffer[8];
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        const int n = media::Utf8EncodeChar(cp, buffer, sizeof buffer);
        if (n > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

// Two bytes per unit in the chosen order: 0x0410 gives 04 10 big-endian or 10 04 little-endian.
std::vector<std::uint8_t> UnitBytes(const std::vector<std::uint16_t>& units, bool littleEndian) {
    std::vector<std::uint8_t> out;
    for (const auto u : units) {
        const auto hi = static_cast<std::uint8_t>(u >> 8);
        const auto lo = static_cast<std::uint8_t>(u & 0xFF);
        out.push_back(littleEndian ? lo : hi);
        out.push_back(littleEndian ? hi : lo);
    }
    return out;
}

// A trailing odd byte is ignored.
std::vector<std::uint16_t> UnitsFromBytes(const std::uint8_t* p, std::size_t n, bool littleEndian) {
    std::vector<std::uint16_t> units;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        units.push_back(littleEndian ? static_cast<std::uint16_t>(p[i] | (p[i + 1] << 8))
                                     : static_cast<std::uint16_t>((p[i] << 8) | p[i + 1]));
    }
    return units;
}

// The user data octets of the text after the header as a PDU carries them.
std::vector<std::uint8_t> TextOctets(const SimMessage& m, bool ucs2LittleEndian) {
    switch (m.coding) {
    case Coding::Ucs2:
        return UnitBytes(Utf16Units(m.text), ucs2LittleEndian);
    case Coding::Bit8:
        return {m.text.begin(), m.text.end()};
    case Coding::Bit7: {
        const std::size_t h = m.header.size();
        // Fill bits bring the text to a septet boundary after the header: a 6-octet header takes
        // 48 bits, so 1 fill bit is needed, while a 7-octet header (56 bits) needs none.
        const int fill = h == 0 ? 0 : static_cast<int>((7 - (h * 8) % 7) % 7);
        const std::string septets = media::Utf8ToGsmSeptets(m.text);
        // Fill bits plus 7 bits per septet, rounded up to whole octets: 1 fill bit and 10 septets
        // make 71 bits, which need 9 octets.
        std::vector<std::uint8_t> out((static_cast<std::size_t>(fill) + 7 * septets.size() + 7) / 8, 0);
        media::PackSeptets(out, septets, fill);
        return out;
    }
    }
    return {};
}

// The data coding scheme value is 8 for UCS2, 4 for 8-bit and 0 for 7-bit; Data and DecodeSubmit
// read its bits 2-3 back the same way.
int Dcs(const SimMessage& m) { return m.coding == Coding::Ucs2 ? 8 : m.coding == Coding::Bit8 ? 4 : 0; }

std::string Quote(const std::string& t) { return "\"" + t + "\""; }

class MessageHandlers {
public:
    // The SIM memory holds 30 and the phone memory 150 unless the data says otherwise, and reads
    // and writes start on "ME".
    explicit MessageHandlers(HandsetSim& sim) : m_sim(sim) {
        m_sm.code = "SM";
        m_sm.size = 30;
        m_me.code = "ME";
        m_me.size = 150;
        const auto& data = sim.Data();
        if (data.contains("messages") && data["messages"].is_object()) {
            const auto& messages = data["messages"];
            Load(m_sm, messages.value("SM", nlohmann::json::object()));
            Load(m_me, messages.value("ME", nlohmann::json::object()));
            m_refuseSend = messages.value("refuseSend", 0);
            m_silentSend = messages.value("silentSend", false);
            m_quotedNames = messages.value("quotedNames", false);
            m_sentLog = messages.value("sentLog", "");
            m_noSim = messages.value("noSim", false);
            m_textModeOnly = messages.value("textModeOnly", false);
            for (const auto& i : messages.value("failRead", nlohmann::json::array())) m_failRead.insert(i.get<int>());
        }
        m_read = m_write = &m_me;
    }

    Reply Format(const AtCommand& c) {
        // The query reports 0 in PDU mode and 1 in text mode. Only "0" and "1" are accepted, and
        // textModeOnly refuses "0".
        if (c.kind == AtCommand::Kind::Query) return Reply::Line("+CMGF: " + std::to_string(m_pduMode ? 0 : 1));
        if (c.kind != AtCommand::Kind::Set || (c.args != "0" && c.args != "1")) return Reply::Error();
        if (c.args == "0" && m_textModeOnly) return Reply::Error();
        m_pduMode = c.args == "0";
        return Reply::Ok();
    }

    // Records the +CSDH choice from the set form; every form answers OK.
    Reply Details(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Set) m_details = c.args == "1";
        return Reply::Ok();
    }

    Reply SelectMemory(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Test || c.kind == AtCommand::Kind::Query) return MemoryInfo(c);
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        std::vector<SimMessageMemory*> chosen;
        // Memory names are split at commas and must keep their quotes: "SM","ME" reads from the
        // SIM and writes to phone memory. The first unknown name answers CMS 302, and "SM" under
        // noSim answers CMS 310; either way the selection stays unchanged.
        std::string rest = c.args;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            std::string name = rest.substr(0, comma);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            if (name == "\"SM\"" && m_noSim) return Reply{{}, "+CMS ERROR: 310", {}};
            if (name == "\"SM\"") chosen.push_back(&m_sm);
            else if (name == "\"ME\"") chosen.push_back(&m_me);
            else return Reply{{}, "+CMS ERROR: 302", {}};
        }
        if (chosen.empty()) return Reply::Error();
        m_read = chosen[0];
        m_write = chosen.size() > 1 ? chosen[1] : chosen[0];
        std::string line = "+CPMS: ";
        // The reply always names three memories and fills the missing ones with the first: SM then
        // ME reports SM, ME, SM. Each is given as used count and capacity, with its quoted name in
        // front when quotedNames is set.
        for (int i = 0; i < 3; ++i) {
            SimMessageMemory* memory = i < static_cast<int>(chosen.size()) ? chosen[static_cast<std::size_t>(i)] : chosen[0];
            if (i > 0) line += ",";
            if (m_quotedNames) line += Quote(memory->code) + ",";
            line += std::to_string(memory->items.size()) + "," + std::to_string(memory->size);
        }
        return Reply::Line(line);
    }

    Reply Read(const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // Non-numeric text parses as index 0.
        const int index = std::atoi(c.args.c_str());
        const auto it = m_read->items.find(index);
        // A missing index answers CMS 321 before failRead is checked, and failRead applies only
        // while the phone memory is being read.
        if (it == m_read->items.end()) return Reply{{}, "+CMS ERROR: 321", {}};
        if (m_read == &m_me && m_failRead.count(index)) return Reply{{}, "+CMS ERROR: 500", {}};
        SimMessage& m = it->second;
        if (m_pduMode) {
            Reply pdu = Reply::Line(PduHeader("+CMGR: ", -1, m));
            pdu.lines.push_back(Pdu(m));
            // The status changes after the reply is built, so the first read still reports "REC
            // UNREAD".
            if (m.status == "REC UNREAD") m.status = "REC READ";
            return pdu;
        }
        // A handset sends the text as it is stored, line breaks and all, on the line after the
        // header, then a blank line and the final result.
        Reply reply{{}, "OK", "\r\n" + HeaderLine(m) + "\r\n" + DataLine(m) + "\r\n"};
        if (m.status == "REC UNREAD") m.status = "REC READ";
        return reply;
    }

    // "+CMGL=4" in PDU mode, for other AT clients: every part of the read memory.
    Reply List(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Test) return Reply::Line(m_pduMode ? "+CMGL: (0-4)" : "+CMGL: (\"ALL\")");
        // Only the "4" form lists, and only in PDU mode: each entry is a header line plus its PDU
        // in index order, and each entry is marked read once it has been built.
        if (c.kind != AtCommand::Kind::Set || !m_pduMode || c.args != "4") return Reply::Error();
        Reply reply = Reply::Ok();
        for (auto& [index, m] : m_read->items) {
            reply.lines.push_back(PduHeader("+CMGL: ", index, m));
            reply.lines.push_back(Pdu(m));
            if (m.status == "REC UNREAD") m.status = "REC READ";
        }
        return reply;
    }

    // "AT+CPMS=?" and "AT+CPMS?", which only other AT clients ask.
    Reply MemoryInfo(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Test) return Reply::Line("+CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")");
        std::string line = "+CPMS: ";
        // Reports the read memory and then the write memory twice, with names quoted; the comma
        // goes in only after the seven-character prefix.
        for (const SimMessageMemory* memory : {m_read, m_write, m_write}) {
            if (line.size() > 7) line += ",";
            line += Quote(memory->code) + "," + std::to_string(memory->items.size()) + "," + std::to_string(memory->size);
        }
        return Reply::Line(line);
    }

    Reply Delete(const AtCommand& c) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // Deletes from the read memory, and the freed index is the next one +CMGW can fill.
        const int index = std::atoi(c.args.c_str());
        if (m_read->items.erase(index) == 0) return Reply{{}, "+CMS ERROR: 321", {}};
        return Reply::Ok();
    }

    Reply SetParameters(const AtCommand& c) {
        if (c.kind == AtCommand::Kind::Query) {
            return Reply::Line("+CSMP: " + std::to_string(m_fo) + "," + std::to_string(m_vp) + "," +
                               std::to_string(m_pid) + "," + std::to_string(m_dcs));
        }
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        // All four numbers are required: a partial parse refuses the command, so the initial
        // values are never stored.
        int values[4] = {17, 167, 0, 0};
        if (std::sscanf(c.args.c_str(), "%d,%d,%d,%d", &values[0], &values[1], &values[2], &values[3]) != 4)
            return Reply::Error();
        // m_fo and m_dcs shape text-mode writes: a first octet with bit 64 set splits a header off
        // the data, and DCS bits 2-3 choose the coding, e.g. 8 gives UCS2 and 4 gives 8-bit.
        m_fo = values[0];
        m_vp = values[1];
        m_pid = values[2];
        m_dcs = values[3];
        return Reply::Ok();
    }

    // "+CMGW" and "+CMGS": the prompt, then the data up to Ctrl-Z.
    Reply Write(const AtCommand& c, bool send) {
        if (c.kind != AtCommand::Kind::Set) return Reply::Error();
        std::string number;
        int numberType = 129;
        std::string status = send ? "STO SENT" : "STO UNSENT";
        // PDU mode takes "length[,stat]". The length must be positive but is not compared with the
        // data, and stat 3 stores the message as sent.
        if (m_pduMode) {
            int length = 0;
            int stat = 2;
            if (std::sscanf(c.args.c_str(), "%d,%d", &length, &stat) < 1 || length <= 0) return Reply::Error();
            if (!send && stat == 3) status = "STO SENT";
        } else {
            // Text mode takes the number from between the first two quotes and a type after the
            // following comma, as in "+12345",145; "STO SENT" anywhere after that marks the
            // message as sent.
            const auto open = c.args.find('"');
            const auto close = c.args.find('"', open + 1);
            if (open == std::string::npos || close == std::string::npos) return Reply::Error();
            number = c.args.substr(open + 1, close - open - 1);
            const std::string rest = c.args.substr(close + 1);
            if (!rest.empty() && rest[0] == ',') numberType = std::atoi(rest.c_str() + 1);
            if (rest.find("\"STO SENT\"") != std::string::npos) status = "STO SENT";
        }
        // The handler captures this command's values, and the simulator passes it the data the PC
        // sends after the prompt.
        m_sim.dataHandler = [this, send, number, numberType, status](HandsetSim&, const std::string& data) {
            return Data(send, number, numberType, status, data);
        };
        return Reply{{}, "", "\r\n> "};
    }

private:
    // Only an object is read; a missing size keeps the constructor's default.
    void Load(SimMessageMemory& memory, const nlohmann::json& data) {
        if (!data.is_object()) return;
        memory.size = data.value("size", memory.size);
        for (const auto& item : data.value("items", nlohmann::json::array())) {
            SimMessage m;
            m.status = item.value("status", m.status);
            m.number = item.value("number", "");
            m.numberType = item.value("type", m.number.find('+') != std::string::npos ? 145 : 129);
            m.date = item.value("date", "");
            m.smsc = item.value("smsc", m.smsc);
            m.text = item.value("text", "");
            m.delivery = item.value("delivery", false);
            const bool received = m.status.rfind("REC ", 0) == 0;
            // A status starting with "REC " makes the message received, with first octet 4; any
            // other status makes it stored, with 17.
            m.firstOctet = received ? 4 : 17;
            const std::string coding = item.value("coding", "");
            bool ascii = true;
            for (const unsigned char ch : m.text) ascii = ascii && ch < 0x80;
            // An explicit coding wins; otherwise pure ASCII text is 7-bit and anything else is
            // UCS2.
            m.coding = coding == "ucs2" ? Coding::Ucs2 : coding == "8bit" ? Coding::Bit8 : coding == "7bit" ? Coding::Bit7
                       : ascii ? Coding::Bit7 : Coding::Ucs2;
            // A "udh" hex string is used as it stands. Otherwise "parts" builds a concatenation
            // header, length octet first: reference 300, 3 parts and part 2 with ref16 give
            // 6,8,4,1,44,3,2, and without ref16 the reference is cut to 8 bits, giving 44.
            if (item.contains("udh")) {
                m.header = media::HexToBytes(item["udh"].get<std::string>(), item["udh"].get<std::string>().size() / 2);
            } else if (item.contains("parts")) {
                const int ref = item.value("reference", 1);
                const int parts = item.value("parts", 1);
                const int part = item.value("part", 1);
                if (item.value("ref16", false)) {
                    m.header = {6, 8, 4, static_cast<std::uint8_t>(ref >> 8), static_cast<std::uint8_t>(ref & 0xFF),
                                static_cast<std::uint8_t>(parts), static_cast<std::uint8_t>(part)};
                } else {
                    m.header = {5, 0, 3, static_cast<std::uint8_t>(ref), static_cast<std::uint8_t>(parts),
                                static_cast<std::uint8_t>(part)};
                }
            }
            // Any header sets flag 64 in the first octet, which text-mode headers and PDUs then
            // show.
            if (!m.header.empty()) m.firstOctet |= 64;
            // An item without "index" goes after the current count, so items load as 1, 2, 3 in
            // order; a repeated index replaces the earlier item.
            memory.items[item.value("index", static_cast<int>(memory.items.size()) + 1)] = std::move(m);
        }
    }

    // Maps status names to PDU-mode numbers; any name other than the first three counts as 3.
    static int StatusNumber(const std::string& status) {
        if (status == "REC UNREAD") return 0;
        if (status == "REC READ") return 1;
        if (status == "STO UNSENT") return 2;
        return 3;
    }

    // "+CMGR: stat,,length" or "+CMGL: index,stat,,length" of the PDU mode.
    std::string PduHeader(const std::string& prefix, int index, const SimMessage& m) const {
        // Builds the whole PDU only to measure it. The length leaves out the service-centre part,
        // so a 30-octet PDU starting with 07 reports 22.
        const std::string pdu = Pdu(m);
        const std::size_t smscOctets = std::stoul(pdu.substr(0, 2), nullptr, 16) + 1;
        std::string line = prefix;
        if (index >= 0) line += std::to_string(index) + ",";
        return line + std::to_string(StatusNumber(m.status)) + ",," + std::to_string(pdu.size() / 2 - smscOctets);
    }

    // Digits are packed as semi-octets padded with 0xFF, so an odd count ends in an F nibble. The
    // service-centre length counts octets including the type octet (11 digits give 6 octets and
    // length 7); other addresses count digits. Any '+' forces type 145 whatever type is passed.
    static void AddAddress(std::vector<std::uint8_t>& out, const std::string& number, int type, bool serviceCentre) {
        std::string digits;
        for (const char ch : number) if (ch != '+') digits.push_back(ch);
        std::vector<std::uint8_t> packed((digits.size() + 1) / 2, 0xFF);
        media::PackSemiOctets(digits, packed);
        out.push_back(static_cast<std::uint8_t>(serviceCentre ? packed.size() + 1 : digits.size()));
        out.push_back(static_cast<std::uint8_t>(number.find('+') != std::string::npos ? 145 : type));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    // "yy/MM/dd,hh:mm:ss+zz" as the seven swapped-digit octets of a time stamp.
    static void AddTimeStamp(std::vector<std::uint8_t>& out, const std::string& date) {
        // Missing fields keep 0, 1, 1, 0, 0, 0, 0, and the zone is read with its sign but stored
        // as its absolute value. Each value is cut to two digits with the digits swapped, so 15
        // becomes 0x51.
        int v[7] = {0, 1, 1, 0, 0, 0, 0};
        std::sscanf(date.c_str(), "%d/%d/%d,%d:%d:%d%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        for (int value : v) {
            value = std::abs(value) % 100;
            out.push_back(static_cast<std::uint8_t>(((value % 10) << 4) | (value / 10)));
        }
    }

    // The whole PDU, service centre first, in hexadecimal: a deliver for received parts, a submit
    // for stored ones, a status report for delivery reports.
    std::string Pdu(const SimMessage& m) const {
        std::vector<std::uint8_t> out;
        AddAddress(out, m.smsc, 145, true);
        const bool received = m.status.rfind("REC ", 0) == 0;
        // A status report has first octet 6 and reference 12, then the recipient, the date for
        // both time stamps, and status 0.
        if (m.delivery) {
            out.insert(out.end(), {0x06, 0x0C});
            AddAddress(out, m.number, m.numberType, false);
            AddTimeStamp(out, m.date);
            AddTimeStamp(out, m.date);
            out.push_back(0);
            return media::BytesToHex(out);
        }
        // Received messages become SMS-DELIVER (0x04); stored ones become SMS-SUBMIT (0x01) with
        // message reference 0 and no validity period. 0x40 is added when there is a header.
        out.push_back(static_cast<std::uint8_t>((received ? 0x04 : 0x01) | (m.header.empty() ? 0 : 0x40)));
        if (!received) out.push_back(0);
        AddAddress(out, m.number, m.numberType, false);
        out.push_back(static_cast<std::uint8_t>(m.pid));
        out.push_back(static_cast<std::uint8_t>(Dcs(m)));
        if (received) AddTimeStamp(out, m.date);
        const auto text = TextOctets(m, false);
        std::size_t udl = m.header.size() + text.size();
        // For 7-bit data the length counts septets, with the header's rounded up: a 6-octet header
        // is 7 septets, so 10 text septets make a length of 17. Other codings count octets.
        if (m.coding == Coding::Bit7) {
            const std::size_t h = m.header.size();
            udl = (h * 8 + 6) / 7 + media::Utf8ToGsmSeptets(m.text).size();
        }
        out.push_back(static_cast<std::uint8_t>(udl));
        out.insert(out.end(), m.header.begin(), m.header.end());
        out.insert(out.end(), text.begin(), text.end());
        return media::BytesToHex(out);
    }

    // Generation index 0 gets the first-generation text layouts.
    bool Generation1() const { return m_sim.Model().generation == 0; }
    int Variant() const { return m_sim.Model().messageVariant; }
    bool Utf8Handset() const { return m_sim.Model().textEncoding == phone::kEncodingUtf8; }

    // Handsets that do not use UTF-8 get the text in code page 1251.
    std::string PlainWire(const std::string& utf8) const {
        if (Utf8Handset()) return utf8;
        std::string bytes;
        media::Utf8ToCodePage(utf8, bytes, 1251);
        return bytes;
    }

    std::string HeaderLine(const SimMessage& m) const {
        const bool received = m.status.rfind("REC ", 0) == 0;
        const std::string len = std::to_string(DataLength(m));
        std::string line = "+CMGR: " + Quote(m.status) + ",";
        if (m.delivery) {
            // For status reports, first generation sends the number, an empty field and the date;
            // second generation adds 6, 12, the number type and the date twice.
            if (Generation1()) return line + Quote(m.number) + ",\"\"," + Quote(m.date);
            return line + "6,12," + Quote(m.number) + "," + std::to_string(m.numberType) + "," + Quote(m.date) + "," +
                   Quote(m.date) + ",0";
        }
        // Handsets of variants 4 and 5 decode 7-bit and 8-bit parts with a header themselves.
        const bool decoded = (Variant() == phone::kVariantDecoded || Variant() == phone::kVariantDecodedUcs2) && !m.header.empty() && m.coding != Coding::Ucs2;
        // A decoded part is announced with scheme 245 in place of its own.
        const std::string types = std::to_string(m.numberType) + "," + std::to_string(m.firstOctet) + "," +
                                  std::to_string(m.pid) + "," + std::to_string(decoded ? 245 : Dcs(m));
        // First generation puts empty fields before the date and fixed fields before the length.
        // In both layouts the date appears only for received messages.
        if (Generation1()) {
            line += Quote(m.number) + ",\"\",\"\",,";
            if (received) line += Quote(m.date) + ",";
            line += types + "," + Quote(m.smsc) + ",145,0,1,1," + len;
        } else {
            line += Quote(m.number) + ",\"\",";
            if (received) line += Quote(m.date) + ",";
            line += types + ",";
            // The raw-bytes variant adds a quoted validity of 167 for stored messages.
            if (Variant() == phone::kVariantRawBytes && !received) line += "\"167\",";
            line += Quote(m.smsc) + ",145," + len;
        }
        return line;
    }

    // The length is header octets plus text octets; UCS2 byte order does not change the count.
    std::size_t DataLength(const SimMessage& m) const {
        if (m.delivery) return 0;
        return m.header.size() + TextOctets(m, Variant() == phone::kVariantRawBytes).size();
    }

    // The data line as the model's variant sends it; the decoder's rules read backwards.
    std::string DataLine(const SimMessage& m) const {
        if (m.delivery) return "0";
        const int variant = Variant();
        const bool header = !m.header.empty();
        if (header) {
            // Raw-bytes variant: the header's length octet in decimal, a comma, then the rest of
            // the header and the text as raw bytes with UCS2 little-endian; header 5,0,3,1,2,1
            // gives "5," followed by five bytes.
            if (variant == phone::kVariantRawBytes) {
                std::vector<std::uint8_t> bytes(m.header.begin() + 1, m.header.end());
                const auto text = TextOctets(m, true);
                bytes.insert(bytes.end(), text.begin(), text.end());
                return std::to_string(m.header[0]) + "," + std::string(bytes.begin(), bytes.end());
            }
            if (variant == phone::kVariantDecoded || variant == phone::kVariantDecodedUcs2) {
                // For a UCS2 part with an even-length header, the header bytes are read as
                // big-endian UTF-16 units placed before the text, and the whole goes out as UTF-8.
                if (m.coding == Coding::Ucs2 && m.header.size() % 2 == 0) {
                    std::vector<std::uint16_t> units = UnitsFromBytes(m.header.data(), m.header.size(), false);
                    const auto text = Utf16Units(m.text);
                    units.insert(units.end(), text.begin(), text.end());
                    return Utf8FromUnits(units);
                }
                return PlainWire(m.text);  // announced as scheme 245, the text already decoded
            }
            // Variant 2 keeps UCS2 in little-endian units after the header; variant 1 big-endian.
            std::vector<std::uint8_t> bytes = m.header;
            const auto text = TextOctets(m, variant == phone::kVariantUtf8);
            bytes.insert(bytes.end(), text.begin(), text.end());
            return media::BytesToHex(bytes);
        }
        switch (m.coding) {
        case Coding::Ucs2:
            // Without a header, UCS2 goes out as UTF-8 text on the UTF-8 and decoded variants, as
            // a byte count plus little-endian bytes on the raw-bytes variant, and as big-endian
            // hex otherwise.
            if (variant == phone::kVariantUtf8 || variant == phone::kVariantDecoded || variant == phone::kVariantDecodedUcs2) return m.text;
            if (variant == phone::kVariantRawBytes) {
                const auto bytes = TextOctets(m, true);
                return std::to_string(bytes.size()) + "," + std::string(bytes.begin(), bytes.end());
            }
            return media::BytesToHex(TextOctets(m, false));
        case Coding::Bit8:
        case Coding::Bit7:
            // 7-bit and 8-bit text goes out as plain text, preceded on the raw-bytes variant by
            // its UTF-8 byte count.
            if (variant == phone::kVariantRawBytes) return std::to_string(m.text.size()) + "," + PlainWire(m.text);
            return PlainWire(m.text);
        }
        return {};
    }

    Reply Data(bool send, const std::string& number, int numberType, const std::string& status, const std::string& data) {
        // Send faults apply only to +CMGS, and silentSend answers nothing at all, taking
        // precedence over refuseSend.
        if (send && m_silentSend) return Reply{{}, "", ""};
        if (send && m_refuseSend > 0) return Reply{{}, "+CMS ERROR: " + std::to_string(m_refuseSend), {}};
        SimMessage m;
        m.status = status;
        if (m_pduMode) {
            // PDU data must decode as an SMS-SUBMIT; otherwise the answer is CMS 304.
            if (!DecodeSubmit(data, m)) return Reply{{}, "+CMS ERROR: 304", {}};
        } else {
            m.number = number;
            m.numberType = numberType;
            m.firstOctet = m_fo;
            m.pid = m_pid;
            const int coding = (m_dcs >> 2) & 3;
            m.coding = coding == 2 ? Coding::Ucs2 : coding == 1 ? Coding::Bit8 : Coding::Bit7;
            std::vector<std::uint8_t> bytes;
            // In text mode, 7-bit data and any data on the raw-bytes variant are taken as raw
            // bytes; other codings must arrive as hex text.
            if (m.coding == Coding::Bit7 || Variant() == phone::kVariantRawBytes) {
                bytes.assign(data.begin(), data.end());
            } else {
                if (!media::IsHexText(data)) return Reply{{}, "+CMS ERROR: 304", {}};
                bytes = media::HexToBytes(data, data.size() / 2);
            }
            std::size_t offset = 0;
            if ((m.firstOctet & 64) && !bytes.empty()) {
                // With the header flag set, the first byte gives the header length, so 5 makes six
                // bytes the header, clamped to what arrived.
                offset = std::min<std::size_t>(bytes.size(), bytes[0] + 1u);
                m.header.assign(bytes.begin(), bytes.begin() + static_cast<long>(offset));
            }
            if (m.coding == Coding::Ucs2) {
                // UCS2 units are little-endian on the raw-bytes variant and big-endian otherwise.
                m.text = Utf8FromUnits(UnitsFromBytes(bytes.data() + offset, bytes.size() - offset, Variant() == phone::kVariantRawBytes));
            } else if (m.coding == Coding::Bit7) {
                const std::string wire(bytes.begin() + static_cast<long>(offset), bytes.end());
                // 7-bit text arrives as characters and is converted from code page 1251 unless the
                // handset uses UTF-8.
                m.text = Utf8Handset() ? wire : media::CodePageToUtf8(wire, 1251);
            } else {
                m.text.assign(bytes.begin() + static_cast<long>(offset), bytes.end());
            }
        }
        // With sentLog set, every accepted submission appends a line such as "send pdu " followed
        // by the received data in hex.
        if (!m_sentLog.empty()) {
            std::ofstream log(m_sentLog, std::ios::app);
            log << (send ? "send " : "store ") << (m_pduMode ? "pdu " : "text ") << media::BytesToHex(
                std::vector<std::uint8_t>(data.begin(), data.end())) << "\n";
        }
        // A send stores nothing and answers a reference that counts from 1 and is kept to 8 bits,
        // so 0 follows 255.
        if (send) return Reply{{"+CMGS: " + std::to_string(++m_reference & 0xFF)}, "OK", {}};
        SimMessageMemory& memory = *m_write;
        // Stores at the lowest free index of the write memory, filling gaps; when indexes 1..size
        // are all taken it answers CMS 322.
        int index = 1;
        while (memory.items.count(index)) ++index;
        if (index > memory.size) return Reply{{}, "+CMS ERROR: 322", {}};
        memory.items[index] = std::move(m);
        return Reply{{"+CMGW: " + std::to_string(index)}, "OK", {}};
    }

    // An SMS-SUBMIT PDU as hexadecimal text, service centre part first.
    static bool DecodeSubmit(const std::string& hex, SimMessage& m) {
        // The data must be even-length hex, and any field running past the end refuses the PDU.
        if (!media::IsHexText(hex) || hex.size() % 2 != 0) return false;
        const auto b = media::HexToBytes(hex, hex.size() / 2);
        std::size_t p = 0;
        auto next = [&](std::uint8_t& out) {
            if (p >= b.size()) return false;
            out = b[p++];
            return true;
        };
        std::uint8_t v = 0;
        if (!next(v)) return false;
        p += v;  // service centre
        std::uint8_t fo = 0, mr = 0, digits = 0, type = 0;
        if (!next(fo) || !next(mr) || !next(digits) || !next(type)) return false;
        m.firstOctet = fo;
        m.numberType = type;
        // Type 145 puts a '+' before the digits; digits come low nibble first, so octet 0x21 gives
        // "12".
        m.number = type == 145 ? "+" : "";
        for (int i = 0; i < digits; ++i) {
            const std::size_t at = p + static_cast<std::size_t>(i / 2);
            if (at >= b.size()) return false;
            const int nibble = i % 2 == 0 ? b[at] & 0x0F : b[at] >> 4;
            m.number.push_back(static_cast<char>('0' + nibble));
        }
        p += (digits + 1u) / 2;
        std::uint8_t pid = 0, dcs = 0, udl = 0;
        if (!next(pid) || !next(dcs)) return false;
        // One validity-period octet is skipped when bits 3-4 of the first octet are 10.
        if ((fo & 0x18) == 0x10 && !next(v)) return false;
        if (!next(udl)) return false;
        m.pid = pid;
        const int coding = (dcs >> 2) & 3;
        m.coding = coding == 2 ? Coding::Ucs2 : coding == 1 ? Coding::Bit8 : Coding::Bit7;
        // The user data is everything after the length octet, and its size is not checked against
        // udl.
        const std::vector<std::uint8_t> ud(b.begin() + static_cast<long>(std::min(p, b.size())), b.end());
        std::size_t offset = 0;
        if ((fo & 64) && !ud.empty()) {
            offset = std::min<std::size_t>(ud.size(), ud[0] + 1u);
            m.header.assign(ud.begin(), ud.begin() + static_cast<long>(offset));
        }
        if (m.coding == Coding::Ucs2) {
            m.text = Utf8FromUnits(UnitsFromBytes(ud.data() + offset, ud.size() - offset, false));
        } else if (m.coding == Coding::Bit8) {
            m.text.assign(ud.begin() + static_cast<long>(offset), ud.end());
        } else {
            std::string septets = media::UnpackGsmSeptets(ud.data() + offset, ud.size() - offset,
                                                          static_cast<int>((7 - offset % 7) % 7));
            const std::size_t headerSeptets = (offset * 8 + 6) / 7;
            const std::size_t count = udl > headerSeptets ? udl - headerSeptets : 0;
            if (septets.size() > count) septets.resize(count);
            m.text = media::GsmSeptetsToUtf8(septets);
        }
        return true;
    }

    HandsetSim& m_sim;
    SimMessageMemory m_sm;
    SimMessageMemory m_me;
    // Reads, lists and deletes use m_read, and +CMGW stores into m_write; +CPMS sets both.
    SimMessageMemory* m_read = nullptr;
    SimMessageMemory* m_write = nullptr;
    // Text mode until "AT+CMGF=0" is accepted.
    bool m_pduMode = false;
    bool m_details = false;
    // The current +CSMP values: first octet, validity, protocol identifier and coding scheme.
    int m_fo = 17, m_vp = 167, m_pid = 0, m_dcs = 0;
    // The last reference handed out by +CMGS; it is masked to 8 bits only when reported.
    int m_reference = 0;
    int m_refuseSend = 0;
    bool m_silentSend = false;
    bool m_quotedNames = false;
    bool m_noSim = false;  // "SM" cannot be selected: SIM not inserted
    bool m_textModeOnly = false;  // "AT+CMGF=0" is refused
    std::set<int> m_failRead;  // phone-memory slots whose reading the handset refuses
    std::string m_sentLog;
};

}  // namespace

// Every registered lambda holds the shared handlers, which keeps them alive as long as any command
// can reach them.
void RegisterMessageHandlers(HandsetSim& sim) {
    auto handlers = std::make_shared<MessageHandlers>(sim);
    sim.Register("+CMGF", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Format(c); });
    sim.Register("+CSDH", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Details(c); });
    sim.Register("+CPMS", [handlers](HandsetSim&, const AtCommand& c) { return handlers->SelectMemory(c); });
    sim.Register("+CMGR", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Read(c); });
    sim.Register("+CMGL", [handlers](HandsetSim&, const AtCommand& c) { return handlers->List(c); });
    sim.Register("+CMGD", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Delete(c); });
    sim.Register("+CSMP", [handlers](HandsetSim&, const AtCommand& c) { return handlers->SetParameters(c); });
    sim.Register("+CMGW", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Write(c, false); });
    sim.Register("+CMGS", [handlers](HandsetSim&, const AtCommand& c) { return handlers->Write(c, true); });
}

}  // namespace hd::sim
