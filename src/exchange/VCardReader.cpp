/*
 * Reads vCard text into VCardContact values and collects what it cannot keep. ParseVCards removes
 * a byte-order mark, Unfold joins folded and soft-broken lines, and Split cuts each logical line
 * into name, parameters and value. A value is decoded from quoted-printable and its charset
 * (guessed when none is declared) and is then unescaped by card version. FN, N, TEL, EMAIL, URL
 * and the date properties fill the card; other values are held per card and named once the card's
 * name is known. SplitDialString and DiallingDigits separate a number's dialled characters from
 * separators and an extension.
 */
#include "exchange/VCardReader.h"

#include <QList>
#include <QStringDecoder>

#include "text/CodePage.h"

namespace hd::exchange {
namespace {

// Built by Split; an empty name means the line had no ':' outside quotes.
struct ContentLine {
    QByteArray name;           // upper case, group removed
    QList<QByteArray> params;  // upper case "KEY=VALUE" or bare values
    QByteArray value;
};

// KOI8-R, 0x80..0xFF.
constexpr char16_t kKoi8r[128] = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C, 0x2580, 0x2584,
    0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, 0x2264, 0x2265,
    0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555,
    0x2556, 0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401,
    0x2562, 0x2563, 0x2564, 0x2565, 0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, 0x044E,
    0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433, 0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C,
    0x043D, 0x043E, 0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, 0x044C, 0x044B, 0x0437,
    0x0448, 0x044D, 0x0449, 0x0447, 0x044A, 0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x042F, 0x0420, 0x0421, 0x0422,
    0x0423, 0x0416, 0x0412, 0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// One QChar per byte: bytes below 0x80 keep their value, the others go through the table.
QString FromKoi8r(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? QChar(b) : QChar(kKoi8r[b - 0x80]);
    }
    return out;
}

// The 8-bit charset of a value that declares none and is not UTF-8: KOI8-R when its high bytes
// fall mostly where KOI8-R keeps its lower-case letters (0xC0-0xDF; Windows-1251 keeps its
// upper-case ones there, and running text is mostly lower case), else the system code page.
bool LooksLikeKoi8r(const QByteArray& data) {
    // The guess is made only under the Windows-1251 system code page. For example, high bytes C1
    // C2 E0 give 2 against 1 and choose KOI8-R; a tie keeps the code page.
    if (media::SystemCodePage() != 1251) return false;
    int koiLower = 0;
    int cpLower = 0;
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0 && b <= 0xDF) ++koiLower;
        if (b >= 0xE0) ++cpLower;
    }
    return koiLower > cpLower;
}

// The text without a byte-order mark; UTF-16 (either order) becomes UTF-8.
QByteArray WithoutByteOrderMark(const QByteArray& data) {
    // Everything downstream works on bytes, so UTF-16 input (FF FE little-endian, FE FF
    // big-endian) is turned into UTF-8 here.
    if (data.startsWith("\xEF\xBB\xBF")) return data.mid(3);
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16(data.mid(2));
        return text.toUtf8();
    }
    return data;
}

bool QuotedPrintable(const QByteArray& line) {
    // Only the part before the first ':' is searched, case-insensitively, so a value that contains
    // the word does not count.
    const QByteArray upper = line.left(line.indexOf(':')).toUpper();
    return upper.contains("QUOTED-PRINTABLE");
}

// Physical lines into logical ones: RFC folding (a line starting with a space or tab continues
// the previous one) and, for quoted-printable values, a trailing '=' soft break.
QList<QByteArray> Unfold(const QByteArray& data) {
    // Splitting on '\n' and dropping a trailing '\r' handles both CRLF and LF files.
    QList<QByteArray> physical = data.split('\n');
    QList<QByteArray> lines;
    for (QByteArray line : physical) {
        if (line.endsWith('\r')) line.chop(1);
        if (!lines.isEmpty()) {
            QByteArray& last = lines.last();
            // The soft break is checked before folding: "NOTE;QUOTED-PRINTABLE:ab=" followed by
            // "cd" gives "...:abcd", and one leading space or tab of the next line is dropped as
            // folding.
            if (QuotedPrintable(last) && last.endsWith('=')) {
                last.chop(1);
                last += line.startsWith(' ') || line.startsWith('\t') ? line.mid(1) : line;
                continue;
            }
            if (line.startsWith(' ') || line.startsWith('\t')) {
                last += line.mid(1);
                continue;
            }
        }
        // Blank lines that are not continuations are left out.
        if (!line.trimmed().isEmpty()) lines.append(line);
    }
    return lines;
}

ContentLine Split(const QByteArray& line) {
    ContentLine out;
    // The value starts at the first ':' outside a quoted parameter value.
    int colon = -1;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        // A ':' inside a quoted parameter value, such as a quoted label, does not end the
        // parameters.
        if (line.at(i) == '"') quoted = !quoted;
        if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // The empty result is skipped by ParseVCards through its empty name.
    if (colon < 0) return out;
    const QList<QByteArray> head = line.left(colon).split(';');
    out.name = head.first().trimmed().toUpper();
    // A group prefix is cut off: "ITEM1.TEL" becomes "TEL".
    if (const int dot = out.name.lastIndexOf('.'); dot >= 0) out.name = out.name.mid(dot + 1);
    for (int i = 1; i < head.size(); ++i) {
        // Parameters are upper-cased whole, values included, so later comparisons ignore case.
        const QByteArray param = head.at(i).trimmed().toUpper();
        const int eq = param.indexOf('=');
        if (eq >= 0) {
            // TYPE=CELL,VOICE lists several values under one key.
            const QByteArray key = param.left(eq);
            for (const QByteArray& v : param.mid(eq + 1).split(','))
                out.params.append(key + '=' + QByteArray(v).replace('"', ""));
        } else {
            // Bare vCard 2.1 parameters such as "CELL" or "QUOTED-PRINTABLE" are kept as they are.
            out.params.append(param);
        }
    }
    out.value = line.mid(colon + 1);
    return out;
}

bool HasParam(const ContentLine& line, const QByteArray& value) {
    // Matches the bare, "TYPE=" and "ENCODING=" forms, so "B" also finds "ENCODING=B".
    for (const QByteArray& p : line.params)
        if (p == value || p == "TYPE=" + value || p == "ENCODING=" + value) return true;
    return false;
}

QByteArray ParamValue(const ContentLine& line, const QByteArray& key) {
    // The first matching parameter wins; an absent key gives an empty value, which DecodeCharset
    // treats as no charset declared.
    for (const QByteArray& p : line.params)
        if (p.startsWith(key + '=')) return p.mid(key.size() + 1);
    return {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray& value) {
    QByteArray out;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // Only '=' followed by two hex digits is decoded ("=C3=A9" gives bytes C3 A9); any other
        // '=' stays literal.
        if (c == '=' && i + 2 < value.size() && HexDigit(value.at(i + 1)) >= 0 &&
            HexDigit(value.at(i + 2)) >= 0) {
            out += static_cast<char>(HexDigit(value.at(i + 1)) << 4 | HexDigit(value.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QString DecodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    // Named charsets are matched upper-case; any other declared name is decoded as UTF-8.
    const QByteArray cs = charset.toUpper();
    if (cs == "KOI8-R" || cs == "KOI8R" || cs == "KOI8") return FromKoi8r(bytes);
    if (cs == "WINDOWS-1251" || cs == "CP1251")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1251));
    if (cs == "WINDOWS-1250" || cs == "CP1250")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1250));
    if (cs == "WINDOWS-1252" || cs == "CP1252")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1252));
    if (cs == "ISO-8859-1" || cs == "LATIN1" || cs == "US-ASCII") return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Only a value with no declared charset and invalid UTF-8 falls back to KOI8-R or the system
    // code page; plain ASCII decodes as UTF-8 without error.
    if (cs.isEmpty() && utf8.hasError())
        return LooksLikeKoi8r(bytes) ? FromKoi8r(bytes)
                                     : QString::fromStdString(media::CodePageToUtf8(bytes.toStdString()));
    return text;
}

// 3.0 text escapes. A 2.1 value knows only "\;", "\," and "\\"; any other backslash is a
// literal one.
QString Unescape(const QString& value, bool version3) {
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool escape21 = i + 1 < value.size() && QStringLiteral(";,\\").contains(value.at(i + 1));
        // In 3.0 any escaped character is kept and "\n" or "\N" becomes a line break. In 2.1,
        // "C:\temp" keeps its backslash while "a\,b" gives "a,b". A lone trailing backslash is
        // kept.
        if (c == QLatin1Char('\\') && i + 1 < value.size() && (version3 || escape21)) {
            const QChar n = value.at(++i);
            out += (n == QLatin1Char('n') || n == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : n;
        } else {
            out += c;
        }
    }
    return out;
}

// Structured value parts split at unescaped ';'.
QStringList Components(const QString& value) {
    // Escapes are copied untouched for Unescape to handle per part; "Doe;John;;;" gives five parts
    // and an empty value gives one.
    QStringList parts{QString()};
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            parts.last() += c;
            parts.last() += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts.append(QString());
        } else {
            parts.last() += c;
        }
    }
    return parts;
}

// BDAY and ANNIVERSARY: "1980-05-17", "19800517", a time after 'T' ignored. A date without a
// year ("--0517") is none here: the organizer keeps full dates only.
QDate VCardDate(const QString& text) {
    // "1980-05-17T10:00" becomes "19800517"; an impossible date such as "19801340" gives an
    // invalid QDate.
    QString date = text.section(QLatin1Char('T'), 0, 0).remove(QLatin1Char('-'));
    if (date.size() != 8 || text.startsWith(QLatin1String("--"))) return {};
    return QDate::fromString(date, QStringLiteral("yyyyMMdd"));
}

int TelKind(const ContentLine& line) {
    // The order decides mixed types: "TYPE=WORK,FAX" gives 4, and "CELL" with "WORK" gives 0; a
    // number with none of these gives 5.
    if (HasParam(line, "FAX")) return 4;
    if (HasParam(line, "CELL")) return 0;
    if (HasParam(line, "WORK")) return 1;
    if (HasParam(line, "HOME")) return 2;
    return 5;
}

}  // namespace

// "tel:+1-555-0100;ext=12" gives "+15550100" with extension "12"; "+1 (555) 0100 ext. 42" gives
// the same number with extension "42".
DialString SplitDialString(const QString& text) {
    DialString out;
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        // RFC 3966: parameters follow the number after ';'.
        const QStringList parts = rest.mid(4).split(QLatin1Char(';'));
        rest = parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts.at(i).startsWith(QLatin1String("ext="), Qt::CaseInsensitive))
                out.extension = parts.at(i).mid(4).trimmed();
    }
    static const QString kSeparators = QStringLiteral(" -.()/[]\t\u00A0\u2010\u2011\u2012\u2013\u2212");
    static const char* const kExtensionMarks[] = {"ext.", "ext", "доб.", "доб", "x", ",", ";", "p", "w"};
    bool ok = true;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        // Only ASCII digits count, so digits of other scripts end the number.
        if ((c.isDigit() && c.unicode() < 0x80) || c == QLatin1Char('*') || c == QLatin1Char('#')) {
            out.number += c;
        } else if (c == QLatin1Char('+') && out.number.isEmpty()) {
            out.number += c;
        } else if (kSeparators.contains(c)) {
            continue;
        } else {
            const QString tail = rest.mid(i);
            bool extension = false;
            for (const char* mark : kExtensionMarks) {
                const QString m = QString::fromUtf8(mark);
                // A mark counts only after at least one dialled character, so "x123" alone is not
                // valid; "ext." is listed before "ext" so its dot is consumed.
                if (tail.startsWith(m, Qt::CaseInsensitive) && !out.number.isEmpty()) {
                    QString e = tail.mid(m.size()).trimmed();
                    if (e.startsWith(QLatin1Char('.'))) e = e.mid(1).trimmed();
                    // An ext= parameter from a tel: URI keeps priority over an extension found in
                    // the text.
                    out.extension = out.extension.isEmpty() ? e : out.extension;
                    extension = true;
                    break;
                }
            }
            // Any other character ends the scan and marks the string invalid unless a mark started
            // there, so "555-CALL" is invalid.
            ok = extension;
            break;
        }
    }
    // A lone "+" has nothing to dial and is not valid.
    out.valid = ok && !out.number.isEmpty() && out.number != QLatin1String("+");
    return out;
}

QString DiallingDigits(const QString& number) {
    const DialString dial = SplitDialString(number);
    if (dial.valid) return dial.number;
    // What the dialling string does not explain: the dialled characters, '+' in first place.
    QString out;
    // For "555-CALL" this keeps "555"; '+' only counts as the first character of the trimmed text.
    const QString trimmed = number.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if ((c.isDigit() && c.unicode() < 0x80) || c == QLatin1Char('*') || c == QLatin1Char('#'))
            out += c;
        else if (c == QLatin1Char('+') && i == 0)
            out += c;
    }
    return out;
}

std::vector<VCardContact> ParseVCards(const QByteArray& input, DroppedValues* dropped) {
    const QByteArray data = WithoutByteOrderMark(input);
    std::vector<VCardContact> cards;
    VCardContact card;
    QString structuredName;
    DroppedValues pending;  // this card's, named once the card's name is known
    QByteArray previous;    // the property before this line
    bool inside = false;
    bool version3 = false;
    int depth = 0;
    // Values are shown trimmed and cut to 77 characters plus "..."; the contact is left empty for
    // finish to fill.
    auto drop = [&](const QByteArray& field, const QString& value, const char* reason) {
        QString shown = value.trimmed();
        if (shown.size() > 80) shown = shown.left(77) + QStringLiteral("...");
        pending.push_back({QString(), QString::fromLatin1(field), shown, QString::fromUtf8(reason)});
    };
    // FN wins over the name built from N. A cut-off card (whole false) still reports its pending
    // values plus an END entry, but only a complete card holding a name or a number is kept.
    auto finish = [&](bool whole) {
        if (card.name.isEmpty()) card.name = structuredName;
        if (dropped) {
            if (!whole)
                pending.push_back(
                    {QString(), QStringLiteral("END"), QString(), QString::fromUtf8(kReasonUnterminated)});
            for (DroppedValue& d : pending) {
                d.contact = card.name;
                dropped->push_back(d);
            }
        }
        pending.clear();
        if (whole && (!card.name.isEmpty() || !card.numbers.empty())) cards.push_back(card);
    };
    for (const QByteArray& raw : Unfold(data)) {
        const ContentLine line = Split(raw);
        const QString upperValue = QString::fromLatin1(line.value.trimmed().toUpper());
        // The previous property name lets a BEGIN right after AGENT be recognised as an embedded
        // card.
        const QByteArray before = previous;
        previous = line.name;
        if (line.name == "BEGIN" && upperValue == QLatin1String("VCARD")) {
            if (inside) {
                // An embedded card follows an AGENT property and belongs to its parent; any other
                // BEGIN inside a card means the card before it was cut off.
                if (before == "AGENT" || depth > 0) {
                    ++depth;
                    continue;
                }
                // The open card is reported as unterminated and discarded, then the new BEGIN
                // starts a fresh card.
                finish(false);
            }
            inside = true;
            version3 = false;
            // Resetting here keeps values of a cut-off card out of the next one.
            card = {};
            structuredName.clear();
            continue;
        }
        if (!inside) continue;
        if (line.name == "END" && upperValue == QLatin1String("VCARD")) {
            if (depth > 0) {
                --depth;
                continue;
            }
            inside = false;
            finish(true);
            continue;
        }
        // Properties of an embedded card are ignored; only its BEGIN and END move depth.
        if (depth > 0) continue;
        if (line.name == "VERSION") {
            // Any version not starting with "2." unescapes as 3.0; lines before a VERSION line use
            // 2.1 rules, set at BEGIN.
            version3 = !line.value.trimmed().startsWith("2.");
            continue;
        }
        static const QList<QByteArray> kBinary = {"PHOTO", "LOGO", "SOUND", "KEY"};
        if (kBinary.contains(line.name)) {
            drop(line.name, QString(), kReasonNotKept);
            continue;
        }
        // Base64 values are never decoded, whatever the property.
        if (HasParam(line, "B") || HasParam(line, "BASE64")) {
            drop(line.name, QString(), kReasonNotKept);
            continue;
        }
        QByteArray bytes = line.value;
        // Quoted-printable is undone first, so the charset applies to the decoded bytes.
        if (HasParam(line, "QUOTED-PRINTABLE")) bytes = DecodeQuotedPrintable(bytes);
        const QString value = DecodeCharset(bytes, ParamValue(line, "CHARSET"));
        if (line.name == "FN") {
            card.name = Unescape(value, version3).trimmed();
        } else if (line.name == "N") {
            // Parts 0 to 2 are taken, empty ones skipped: "Doe;John;Q;;" gives "Doe John Q".
            const QStringList parts = Components(value);
            QStringList words;
            // Family name first, as phonebooks on handsets list people.
            for (int i : {0, 1, 2})
                if (i < parts.size() && !Unescape(parts.at(i), version3).trimmed().isEmpty())
                    words.append(Unescape(parts.at(i), version3).trimmed());
            structuredName = words.join(QLatin1Char(' '));
        } else if (line.name == "TEL") {
            const QString text = Unescape(value, version3).trimmed();
            const DialString dial = SplitDialString(text);
            // An empty TEL is skipped silently; a non-empty one that is not a dialling string is
            // named.
            if (!dial.valid) {
                if (!text.isEmpty()) drop(line.name, text, kReasonNotDialling);
                continue;
            }
            card.numbers.push_back({TelKind(line), dial.number});
            // The number is kept without its extension, and the full text is named so the loss
            // shows.
            if (!dial.extension.isEmpty()) drop(line.name, text, kReasonExtension);
        } else if (line.name == "EMAIL") {
            const QString text = Unescape(value, version3).trimmed();
            if (!text.isEmpty()) card.numbers.push_back({3, text});
        } else if (line.name == "URL") {
            const QString text = Unescape(value, version3).trimmed();
            if (!text.isEmpty()) card.numbers.push_back({6, text});
        } else if (line.name == "BDAY" || line.name == "ANNIVERSARY" || line.name == "X-ANNIVERSARY") {
            const QString text = Unescape(value, version3).trimmed();
            const QDate date = VCardDate(text);
            if (!date.isValid()) {
                if (!text.isEmpty()) drop(line.name, text, kReasonNotKept);
                continue;
            }
            (line.name == "BDAY" ? card.birthday : card.anniversary) = date;
        } else {
            static const QList<QByteArray> kSilent = {"PRODID",    "REV",    "UID",          "KIND",
                                                      "SOURCE",    "NAME",   "CLIENTPIDMAP", "X-MOZILLA-HTML",
                                                      "X-ABLABEL", "X-ABUID"};
            // Listed properties and lines without a name are skipped without being named.
            if (line.name.isEmpty() || kSilent.contains(line.name)) continue;
            const QString text = Unescape(value, version3).trimmed();
            // Structured values (ADR, ORG) read better without their empty parts.
            QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (!text.isEmpty()) drop(line.name, parts.join(QStringLiteral(", ")), kReasonNotKept);
        }
    }
    // A file ending inside a card reports that card as unterminated and drops it.
    if (inside) finish(false);
    return cards;
}

}  // namespace hd::exchange
