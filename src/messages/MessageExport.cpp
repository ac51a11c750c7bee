/*
 * Turns the SMSData table into export files: an HTML page built from five templates, a CSV file,
 * and an Android SMS-backup XML file. The HTML export writes one table row per visible row, so
 * each part stands on its own. CSV and XML go through CollectMessages, which joins the parts of a
 * long message into one record. Each file is written through QSaveFile, so the target is replaced
 * only once the file is committed, and a failed write cancels it. MemoryIconBmp builds the two
 * icons the page links to.
 */
#include "messages/MessageExport.h"

#include "base/qt/CsvField.h"

#include "messages/SmsDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace hd::messages {
namespace {

using base::ResultCode;
namespace rc = base::rc;

const char* const kPhoneIconFile = "mem_icon.bmp";
const char* const kSimIconFile = "sim_icon.bmp";
// Renders as an empty cell where a row has no name.
const char* const kNoNameFiller = "&nbsp;";

// Templates are read from the application's Qt resources and decoded as UTF-8; false when a
// resource is absent.
bool LoadTemplate(const char* name, QString& out) {
    QFile file(QStringLiteral(":/messages/templates/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    out = QString::fromUtf8(file.readAll());
    return true;
}

// printf-style filling of "%s", "%d" and "%%", every line ended by CR LF.
QString Fill(const QString& tmpl, const QStringList& values) {
    // "%s" and "%d" are treated alike and take the next value in order. A placeholder with no
    // value left yields nothing, and a '%' as the last character is copied as it is. Only the
    // template's own line feeds become CR LF; substituted values are appended untouched. Example:
    // "a %s\n" with {"x"} gives "a x\r\n".
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl[i];
        if (c == QLatin1Char('%') && i + 1 < tmpl.size()) {
            const QChar kind = tmpl[i + 1];
            if (kind == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
                if (next < values.size()) out += values[next];
                ++next;
                ++i;
                continue;
            }
        }
        if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\r\n");
            continue;
        }
        out += c;
    }
    return out;
}

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// The message's own line breaks, as a page shows them.
QString LineBreaks(QString html) {
    // CR LF is replaced first so that one such break gives one <br>, not two; a lone CR or LF then
    // gives one each.
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

// The message window's title and captions, as the language gives them.
QString Text(const base::TextSource& texts, int n) { return QString::fromStdString(texts.Text(n)); }

// Characters XML 1.0 cannot carry are dropped.
QString XmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Works on UTF-16 code units, so both units of a surrogate pair are kept.
    for (const QChar c : text) {
        const auto u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        out += c;
    }
    return out;
}

// Memory 1 is written as "ME", any other value as "SM".
QString MemoryCode(int memory) { return memory == 1 ? QStringLiteral("ME") : QStringLiteral("SM"); }

ResultCode Commit(QSaveFile& file) { return file.commit() ? rc::kOk : rc::kFileWrite; }

}  // namespace

QString MissingPartMark(int partNo) { return QStringLiteral("[…part %1 missing…]").arg(partNo); }

std::vector<ExportedMessage> CollectMessages(const SMSData& sms) {
    std::vector<ExportedMessage> out;
    // used marks rows already taken into a record, so a part row met later in VisibleRows does not
    // start a record of its own.
    std::vector<bool> used(static_cast<std::size_t>(sms.Count()), false);
    for (const int row : sms.VisibleRows()) {
        if (used[static_cast<std::size_t>(row)]) continue;
        const SmsRow& r = sms.At(row);
        ExportedMessage m;
        m.memory = r.mediaType;
        m.status = r.status;
        m.number = r.num;
        m.name = r.name;
        m.date = r.smsDate;
        m.index = r.index;
        m.deliveryReport = r.deliveryReport;
        const std::vector<int> partRows = sms.MessageParts(row);
        // A single-part message uses its own text, or "[EMS]" when its row carries no visible
        // text.
        if (partRows.size() <= 1) {
            m.text = r.visible ? r.body : QStringLiteral("[EMS]");
            used[static_cast<std::size_t>(row)] = true;
            out.push_back(m);
            continue;
        }
        m.partTotal = r.partTotal;
        m.partsPresent = 0;
        bool firstFound = false;
        // Parts are walked 1..partTotal, and a part that is missing or hidden by the filter is
        // replaced by MissingPartMark. Example: partTotal 3 with part 2 absent gives text1, the
        // mark for part 2, then text3, with partsPresent 2.
        for (int part = 1; part <= r.partTotal; ++part) {
            const int at = partRows[static_cast<std::size_t>(part - 1)];
            if (at < 0 || !sms.IsVisible(at)) {
                m.text += MissingPartMark(part);
                continue;
            }
            used[static_cast<std::size_t>(at)] = true;
            const SmsRow& p = sms.At(at);
            m.text += p.visible ? p.body : QStringLiteral("[EMS]");
            ++m.partsPresent;
            // The record's slot index becomes that of the first present part; its date is taken
            // from that part only when the row met first has none.
            if (!firstFound) {
                firstFound = true;
                m.index = p.index;
                if (m.date.isEmpty()) m.date = p.smsDate;
            }
        }
        used[static_cast<std::size_t>(row)] = true;
        out.push_back(m);
    }
    return out;
}

ResultCode ExportMessagesToHtml(const SMSData& sms, const QString& path, const base::TextSource& texts) {
    QString header, pageTitle, tableHeader, rowTemplate, tail;
    // Any missing template stops the export before the target file is opened.
    if (!LoadTemplate("SMSEXPORT_HEADER", header) || !LoadTemplate("SMSEXPORT_PAGETITLE", pageTitle) ||
        !LoadTemplate("SMSEXPORT_TABLEHEADER", tableHeader) || !LoadTemplate("SMSEXPORT_ROW", rowTemplate) ||
        !LoadTemplate("SMSEXPORT_TAIL", tail)) {
        return rc::kOutOfMemory;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return rc::kFileWrite;
    const QDir folder = QFileInfo(path).absoluteDir();
    // A page whose icons could not be written is not written either: the failure is reported.
    for (const bool phone : {true, false}) {
        // The icon names are fixed, so each export overwrites the icons beside the page.
        QSaveFile icon(folder.filePath(QLatin1String(phone ? kPhoneIconFile : kSimIconFile)));
        const QByteArray bmp = MemoryIconBmp(phone);
        if (!icon.open(QIODevice::WriteOnly) || icon.write(bmp) != bmp.size() || !icon.commit()) {
            file.cancelWriting();
            return rc::kFileWrite;
        }
    }
    const QString title = Escaped(Text(texts, 33));
    // The same escaped title fills both the header and the page-title template.
    QString page = Fill(header, {title}) + Fill(pageTitle, {title});
    page += Fill(tableHeader, {Escaped(Text(texts, 77)), Escaped(Text(texts, 150)), Escaped(Text(texts, 91)),
                               Escaped(Text(texts, 78)), Escaped(Text(texts, 135)), Escaped(Text(texts, 151))});
    for (const int row : sms.VisibleRows()) {
        const SmsRow& r = sms.At(row);
        // One table row per visible row, not per message: the parts of a long message appear
        // separately. The body is escaped before LineBreaks so that the inserted <br> tags are not
        // escaped themselves.
        page += Fill(rowTemplate, {QLatin1String(r.mediaType == 1 ? kPhoneIconFile : kSimIconFile),
                                   QString::number(r.index), Escaped(r.status), Escaped(r.num),
                                   r.name.isEmpty() ? QLatin1String(kNoNameFiller) : Escaped(r.name),
                                   Escaped(r.smsDate), LineBreaks(Escaped(r.body))});
    }
    page += Fill(tail, {});
    const QByteArray bytes = page.toUtf8();
    // A short write cancels the temporary file, leaving path as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return rc::kFileWrite;
    }
    return Commit(file);
}

ResultCode ExportMessagesToCsv(const SMSData& sms, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return rc::kFileWrite;
    // The header uses fixed column names. Each text field goes through base::CsvField, and the
    // date is re-parsed by ParseSmsDate and written by IsoDate.
    QString out = QStringLiteral("memory,index,status,number,name,date,text\r\n");
    for (const auto& m : CollectMessages(sms)) {
        out += base::CsvField(MemoryCode(m.memory)) + QLatin1Char(',') + QString::number(m.index) + QLatin1Char(',') +
               base::CsvField(m.status) + QLatin1Char(',') + base::CsvField(m.number) + QLatin1Char(',') + base::CsvField(m.name) +
               QLatin1Char(',') + base::CsvField(IsoDate(ParseSmsDate(m.date))) + QLatin1Char(',') + base::CsvField(m.text) +
               QStringLiteral("\r\n");
    }
    file.write(out.toUtf8());
    return Commit(file);
}

ResultCode ExportMessagesToAndroidXml(const SMSData& sms, const QString& path, int* deliveryReportsLeftOut,
                                      const QDateTime& readTime) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return rc::kFileWrite;
    std::vector<ExportedMessage> messages;
    int reports = 0;
    // Delivery reports are only counted, so the count attribute gives the number of sms elements
    // actually written.
    for (auto& m : CollectMessages(sms)) {
        if (m.deliveryReport) ++reports;
        else messages.push_back(std::move(m));
    }
    if (deliveryReportsLeftOut != nullptr) *deliveryReportsLeftOut = reports;
    // A date that ParseSmsDate cannot read falls back to readTime, or to the current UTC time when
    // readTime is invalid.
    const QDateTime fallbackDate = readTime.isValid() ? readTime : QDateTime::currentDateTimeUtc();
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("smses"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(messages.size()));
    for (const auto& m : messages) {
        QDateTime date = ParseSmsDate(m.date);
        if (!date.isValid()) date = fallbackDate;
        // A status starting "REC " gives type 1, exactly "STO UNSENT" gives 3, and any other
        // status gives 2; e.g. "STO SENT" gives 2.
        const bool received = m.status.startsWith(QLatin1String("REC "));
        const int type = received ? 1 : m.status == QLatin1String("STO UNSENT") ? 3 : 2;
        xml.writeStartElement(QStringLiteral("sms"));
        xml.writeAttribute(QStringLiteral("protocol"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("address"), XmlSafe(m.number));
        xml.writeAttribute(QStringLiteral("date"), QString::number(date.toMSecsSinceEpoch()));
        xml.writeAttribute(QStringLiteral("type"), QString::number(type));
        xml.writeAttribute(QStringLiteral("subject"), QStringLiteral("null"));
        xml.writeAttribute(QStringLiteral("body"), XmlSafe(m.text));
        xml.writeAttribute(QStringLiteral("toa"), QStringLiteral("null"));
        xml.writeAttribute(QStringLiteral("sc_toa"), QStringLiteral("null"));
        xml.writeAttribute(QStringLiteral("service_center"), QStringLiteral("null"));
        // Only "REC UNREAD" is written as unread.
        xml.writeAttribute(QStringLiteral("read"), m.status == QLatin1String("REC UNREAD") ? QStringLiteral("0")
                                                                                           : QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("status"), QStringLiteral("-1"));
        xml.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("date_sent"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("readable_date"), IsoDate(date));
        // An empty name is written as "(Unknown)" rather than as an empty attribute.
        xml.writeAttribute(QStringLiteral("contact_name"), m.name.isEmpty() ? QStringLiteral("(Unknown)") : XmlSafe(m.name));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Checked once at the end: a write error recorded by the writer discards the temporary file.
    if (xml.hasError()) {
        file.cancelWriting();
        return rc::kFileWrite;
    }
    return Commit(file);
}

QByteArray MemoryIconBmp(bool phoneMemory) {
    // 16x16 pictures: a handset and a SIM card, '#' dark, '+' the accent, '.' white.
    static const char* const kPhone[16] = {
        "................", ".....######.....", ".....#++++#.....", ".....#++++#.....", ".....#++++#.....",
        ".....######.....", ".....#.#.##.....", ".....######.....", ".....#.#.##.....", ".....######.....",
        ".....#.#.##.....", ".....######.....", ".....#....#.....", ".....######.....", "................",
        "................"};
    static const char* const kSim[16] = {
        "................", "...#########....", "...#.......##...", "...#........##..", "...#.........#..",
        "...#..+++++..#..", "...#..+.+.+..#..", "...#..+++++..#..", "...#..+.+.+..#..", "...#..+++++..#..",
        "...#.........#..", "...#.........#..", "...#.........#..", "...###########..", "................",
        "................"};
    const char* const* art = phoneMemory ? kPhone : kSim;
    constexpr int kSide = 16;
    constexpr int kRowBytes = kSide * 3;  // 48, already a multiple of 4
    constexpr int kPixels = kRowBytes * kSide;
    QByteArray bmp;
    auto put16 = [&](int v) {
        bmp.append(static_cast<char>(v & 0xFF));
        bmp.append(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](int v) {
        put16(v & 0xFFFF);
        put16((v >> 16) & 0xFFFF);
    };
    bmp.append("BM");
    // The file size is the 54 header bytes (a 14-byte file header plus a 40-byte info header) and
    // 768 pixel bytes, 822 in all; 54 is also the pixel data offset.
    put32(54 + kPixels);
    put32(0);
    put32(54);
    put32(40);
    // A positive height means bottom-up row order, which the pixel loop follows.
    put32(kSide);
    put32(kSide);
    put16(1);
    // 24 bits per pixel, no compression, no palette; both resolution fields are 2835 pixels per
    // metre.
    put16(24);
    put32(0);
    put32(kPixels);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int y = kSide - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < kSide; ++x) {
            // Each character picks three colour bytes in the blue-green-red order BMP stores. Any
            // character other than '#' or '+' takes the same colour as '.', and the accent differs
            // between the two icons.
            const char c = art[y][x];
            // Blue, green, red.
            const unsigned char* bgr = c == '#' ? reinterpret_cast<const unsigned char*>("\x40\x40\x40")
                                       : c == '+' ? (phoneMemory ? reinterpret_cast<const unsigned char*>("\xE0\x90\x30")
                                                                 : reinterpret_cast<const unsigned char*>("\x30\xB0\xE0"))
                                                  : reinterpret_cast<const unsigned char*>("\xFF\xFF\xFF");
            bmp.append(reinterpret_cast<const char*>(bgr), 3);
        }
    }
    return bmp;
}

}  // namespace hd::messages
