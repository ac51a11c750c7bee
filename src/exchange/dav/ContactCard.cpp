/*
 * Maps a CardDAV vCard onto named address-book properties and back. The constructor splits the
 * card into content lines and takes its name from the vCard reader. It then sends each top-level
 * TEL, EMAIL or URL line alone through that reader to learn its kind, gives it the first free
 * property of that kind, and records its line index as managed. Text writes the properties through
 * the 3.0 writer and splices the new lines into the stored ones: managed lines are replaced as one
 * block, N and FN only when the name changed, and every other line is kept byte for byte.
 */
#include "exchange/dav/ContactCard.h"

#include "exchange/VCardReader.h"
#include "exchange/VCardWriter.h"

namespace hd::exchange::dav {
namespace {

const QString kFullName = QStringLiteral("FullName");

// The properties a kind fills, in order.
QStringList SlotsOf(int kind) {
    switch (kind) {
        case 0:
            return {QStringLiteral("MobileTelephoneNumber"), QStringLiteral("OtherTelephoneNumber")};
        case 1:
            return {QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("Business2TelephoneNumber")};
        case 2:
            return {QStringLiteral("HomeTelephoneNumber"), QStringLiteral("Home2TelephoneNumber")};
        case 3:
            return {QStringLiteral("Email1Address"), QStringLiteral("Email2Address")};
        case 4:
            return {QStringLiteral("BusinessFaxNumber"), QStringLiteral("OtherFaxNumber")};
        case 5:
            return {QStringLiteral("OtherTelephoneNumber")};
        case 6:
            return {QStringLiteral("WebPage")};
        default:
            return {};
    }
}

}  // namespace

const std::vector<std::pair<QString, int>>& ContactCard::NumberProperties() {
    // OtherTelephoneNumber writes kind 5 even when a second mobile number filled it. On reading,
    // kind 5 maps back to the same property, so the value returns to where it was.
    static const std::vector<std::pair<QString, int>> kList = {
        {QStringLiteral("MobileTelephoneNumber"), 0},
        {QStringLiteral("OtherTelephoneNumber"), 5},
        {QStringLiteral("BusinessTelephoneNumber"), 1},
        {QStringLiteral("Business2TelephoneNumber"), 1},
        {QStringLiteral("HomeTelephoneNumber"), 2},
        {QStringLiteral("Home2TelephoneNumber"), 2},
        {QStringLiteral("Email1Address"), 3},
        {QStringLiteral("Email2Address"), 3},
        {QStringLiteral("BusinessFaxNumber"), 4},
        {QStringLiteral("OtherFaxNumber"), 4},
        {QStringLiteral("WebPage"), 6}};
    return kList;
}

ContactCard::ContactCard(const QByteArray& text, const QString& uid, DroppedValues* dropped) : m_uid(uid) {
    if (text.isEmpty()) return;
    m_lines = SplitContentLines(text);
    // Used when the card has no VERSION line. Otherwise the last VERSION line wins, embedded cards
    // included.
    QByteArray version = "3.0";
    for (const ContentLine& line : m_lines)
        if (line.name == "VERSION") version = line.value.trimmed();
    const std::vector<VCardContact> whole = ParseVCards(text, dropped);
    if (!whole.empty()) m_readName = whole.front().name;
    m_properties[kFullName] = m_readName;
    int depth = 0;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        const ContentLine& line = m_lines[static_cast<std::size_t>(i)];
        // Lines of an embedded card belong to it.
        if (line.name == "BEGIN") ++depth;
        if (line.name == "END") --depth;
        // BEGIN raises depth before this test and END lowers it, so the card's own BEGIN and END
        // lines fail the name test, and an embedded card's lines sit at depth 2.
        if (depth != 1 || (line.name != "TEL" && line.name != "EMAIL" && line.name != "URL")) continue;
        // The project's reader decides the kind and the value, one line at a time.
        QByteArray own = line.unfolded;
        // A group prefix is cut only when its dot comes before the property name: "item1.TEL:+1"
        // becomes "TEL:+1", while a dot in the value is left alone.
        if (const qsizetype dot = own.indexOf('.'); dot >= 0 && dot < own.indexOf(line.name))
            own.remove(0, dot + 1);
        const std::vector<VCardContact> one =
            ParseVCards("BEGIN:VCARD\r\nVERSION:" + version + "\r\nFN:x\r\n" + own + "\r\nEND:VCARD\r\n");
        // A line that the reader turns into no number, or into more than one, stays unmanaged and
        // is written back unchanged.
        if (one.empty() || one.front().numbers.size() != 1) continue;
        const VCardNumber& number = one.front().numbers.front();
        // The first free slot wins: two CELL lines fill MobileTelephoneNumber and then
        // OtherTelephoneNumber, and a third finds no slot, stays unmanaged and is kept in Text.
        for (const QString& slot : SlotsOf(number.kind)) {
            if (m_properties.contains(slot)) continue;
            m_properties[slot] = number.number;
            m_managed.insert(i);
            break;
        }
        if (dropped && !m_managed.contains(i))
            dropped->push_back({m_readName, QString::fromLatin1(line.name), number.number,
                                QString::fromUtf8(kReasonNoProperty)});
    }
}

QByteArray ContactCard::Text() const {
    const QString name = m_properties.value(kFullName);
    VCardContact contact{name, {}};
    // Blank properties give no line, and numbers follow the order of NumberProperties, not the
    // card's order.
    for (const auto& [property, kind] : NumberProperties()) {
        const QString value = m_properties.value(property).trimmed();
        if (!value.isEmpty()) contact.numbers.push_back({kind, value});
    }
    // The writer's lines: N, FN, then one per number.
    std::vector<ContentLine> written = SplitContentLines(VCard30({contact}));
    std::vector<ContentLine> fresh;
    for (const ContentLine& line : written)
        if (line.name != "BEGIN" && line.name != "END" && line.name != "VERSION") fresh.push_back(line);

    if (m_lines.empty()) {
        std::vector<ContentLine> out = {MakeContentLine("BEGIN:VCARD"), MakeContentLine("VERSION:3.0"),
                                        MakeContentLine("UID:" + m_uid.toUtf8())};
        out.insert(out.end(), fresh.begin(), fresh.end());
        out.push_back(MakeContentLine("END:VCARD"));
        return JoinContentLines(out);
    }
    // The new lines take the places of the ones they replace, so that the numbers keep their
    // order among the lines left alone and read back into the same properties.
    const bool renamed = name != m_readName;
    std::vector<ContentLine> names;
    std::vector<ContentLine> numbers;
    for (const ContentLine& f : fresh) (f.name == "N" || f.name == "FN" ? names : numbers).push_back(f);
    std::vector<ContentLine> out;
    bool numbersPlaced = false;
    bool namesPlaced = !renamed;
    int depth = 0;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        const ContentLine& line = m_lines[static_cast<std::size_t>(i)];
        if (line.name == "BEGIN") ++depth;
        // At the outer END, any block not yet placed goes just before it, so a card with no
        // managed lines gets its new numbers at the end.
        if (line.name == "END" && depth == 1) {
            if (!namesPlaced) out.insert(out.end(), names.begin(), names.end());
            if (!numbersPlaced) out.insert(out.end(), numbers.begin(), numbers.end());
            namesPlaced = numbersPlaced = true;
        }
        if (line.name == "END") --depth;
        // The whole number block takes the place of the first managed line, and later managed
        // lines are removed: FN, TEL, NOTE, TEL, END becomes FN, the new numbers, NOTE, END.
        if (m_managed.contains(i)) {
            if (!numbersPlaced) out.insert(out.end(), numbers.begin(), numbers.end());
            numbersPlaced = true;
            continue;
        }
        // Only top-level N and FN lines are replaced; the first of them takes both new lines and
        // the rest are dropped.
        if (renamed && depth == 1 && (line.name == "N" || line.name == "FN")) {
            if (!namesPlaced) out.insert(out.end(), names.begin(), names.end());
            namesPlaced = true;
            continue;
        }
        out.push_back(line);
    }
    return JoinContentLines(out);
}

}  // namespace hd::exchange::dav
