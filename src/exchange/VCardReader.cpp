#include "exchange/VCardReader.h"

#include <QList>
#include <QStringDecoder>

#include "media/CodePage.h"

namespace hd::exchange {
namespace {

struct ContentLine {
    QByteArray name;           // upper case, group removed
    QList<QByteArray> params;  // upper case "KEY=VALUE" or bare values
    QByteArray value;
};

bool QuotedPrintable(const QByteArray& line) {
    const QByteArray upper = line.left(line.indexOf(':')).toUpper();
    return upper.contains("QUOTED-PRINTABLE");
}

// Physical lines into logical ones: RFC folding (a line starting with a space or tab continues
// the previous one) and, for quoted-printable values, a trailing '=' soft break.
QList<QByteArray> Unfold(const QByteArray& data) {
    QList<QByteArray> physical = data.split('\n');
    QList<QByteArray> lines;
    for (QByteArray line : physical) {
        if (line.endsWith('\r')) line.chop(1);
        if (!lines.isEmpty()) {
            QByteArray& last = lines.last();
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
        if (line.at(i) == '"') quoted = !quoted;
        if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon < 0) return out;
    const QList<QByteArray> head = line.left(colon).split(';');
    out.name = head.first().trimmed().toUpper();
    if (const int dot = out.name.lastIndexOf('.'); dot >= 0) out.name = out.name.mid(dot + 1);
    for (int i = 1; i < head.size(); ++i) {
        const QByteArray param = head.at(i).trimmed().toUpper();
        const int eq = param.indexOf('=');
        if (eq >= 0) {
            // TYPE=CELL,VOICE lists several values under one key.
            const QByteArray key = param.left(eq);
            for (const QByteArray& v : param.mid(eq + 1).split(','))
                out.params.append(key + '=' + QByteArray(v).replace('"', ""));
        } else {
            out.params.append(param);
        }
    }
    out.value = line.mid(colon + 1);
    return out;
}

bool HasParam(const ContentLine& line, const QByteArray& value) {
    for (const QByteArray& p : line.params)
        if (p == value || p == "TYPE=" + value || p == "ENCODING=" + value) return true;
    return false;
}

QByteArray ParamValue(const ContentLine& line, const QByteArray& key) {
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
    const QByteArray cs = charset.toUpper();
    if (cs == "WINDOWS-1251" || cs == "CP1251")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1251));
    if (cs == "WINDOWS-1250" || cs == "CP1250")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1250));
    if (cs == "WINDOWS-1252" || cs == "CP1252")
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString(), 1252));
    if (cs == "ISO-8859-1" || cs == "LATIN1" || cs == "US-ASCII") return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (cs.isEmpty() && utf8.hasError())
        return QString::fromStdString(media::CodePageToUtf8(bytes.toStdString()));
    return text;
}

// 3.0 text escapes; a 2.1 value has none of them but may hold a literal backslash.
QString Unescape(const QString& value, bool version3) {
    if (!version3) return value;
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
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

int TelKind(const ContentLine& line) {
    if (HasParam(line, "FAX")) return 4;
    if (HasParam(line, "CELL")) return 0;
    if (HasParam(line, "WORK")) return 1;
    if (HasParam(line, "HOME")) return 2;
    return 5;
}

}  // namespace

QString DiallingDigits(const QString& number) {
    QString out;
    const QString trimmed = number.trimmed();
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.isDigit() && c.unicode() < 0x80)
            out += c;
        else if (c == QLatin1Char('+') && out.isEmpty() && i == 0)
            out += c;
    }
    return out;
}

std::vector<VCardContact> ParseVCards(const QByteArray& data) {
    std::vector<VCardContact> cards;
    VCardContact card;
    QString structuredName;
    bool inside = false;
    bool version3 = false;
    int depth = 0;
    for (const QByteArray& raw : Unfold(data)) {
        const ContentLine line = Split(raw);
        const QString upperValue = QString::fromLatin1(line.value.trimmed().toUpper());
        if (line.name == "BEGIN" && upperValue == QLatin1String("VCARD")) {
            if (inside) {
                ++depth;  // an embedded card (AGENT) belongs to its parent and is skipped
                continue;
            }
            inside = true;
            version3 = false;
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
            if (card.name.isEmpty()) card.name = structuredName;
            if (!card.name.isEmpty() || !card.numbers.empty()) cards.push_back(card);
            continue;
        }
        if (depth > 0) continue;
        if (line.name == "VERSION") {
            version3 = !line.value.trimmed().startsWith("2.");
            continue;
        }
        if (HasParam(line, "B") || HasParam(line, "BASE64")) continue;
        QByteArray bytes = line.value;
        if (HasParam(line, "QUOTED-PRINTABLE")) bytes = DecodeQuotedPrintable(bytes);
        const QString value = DecodeCharset(bytes, ParamValue(line, "CHARSET"));
        if (line.name == "FN") {
            card.name = Unescape(value, version3).trimmed();
        } else if (line.name == "N") {
            const QStringList parts = Components(value);
            QStringList words;
            // Family name first, as phonebooks on handsets list people.
            for (int i : {0, 1, 2})
                if (i < parts.size() && !Unescape(parts.at(i), version3).trimmed().isEmpty())
                    words.append(Unescape(parts.at(i), version3).trimmed());
            structuredName = words.join(QLatin1Char(' '));
        } else if (line.name == "TEL") {
            const QString number = DiallingDigits(Unescape(value, version3));
            if (!number.isEmpty()) card.numbers.push_back({TelKind(line), number});
        } else if (line.name == "EMAIL") {
            const QString text = Unescape(value, version3).trimmed();
            if (!text.isEmpty()) card.numbers.push_back({3, text});
        } else if (line.name == "URL") {
            const QString text = Unescape(value, version3).trimmed();
            if (!text.isEmpty()) card.numbers.push_back({6, text});
        }
    }
    return cards;
}

}  // namespace hd::exchange
