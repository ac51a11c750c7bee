#include "exchange/VCardWriter.h"

#include <QDir>
#include <QSaveFile>

#include "media/CodePage.h"

namespace hd::exchange {
namespace {

// Bytes of a UTF-8 file name kept before the numbering and the extension; NAME_MAX is 255 on
// the usual file systems.
constexpr int kMaxNameBytes = 200;

QByteArray Utf8(const QString& s) {
    return s.toUtf8();
}

// Text value escaping of vCard 3.0.
QString Escape30(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c != QLatin1Char('\r')) {
            out += c;
        }
    }
    return out;
}

// Folds a content line at 75 octets without splitting a UTF-8 sequence, ending it in CR LF.
QByteArray Folded(const QByteArray& line) {
    QByteArray out;
    int start = 0;
    int limit = 75;
    while (line.size() - start > limit) {
        int cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line.at(cut)) & 0xC0) == 0x80) --cut;
        out += line.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        limit = 74;  // the leading space of a continuation counts
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}

}  // namespace

QByteArray VCard21(const VCardContact& contact, VCardCharset charset) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    if (charset == VCardCharset::Utf8) {
        out += "FN;CHARSET=UTF-8:" + Utf8(contact.name) + "\r\n";
    } else {
        std::string bytes;
        media::Utf8ToCodePage(contact.name.toStdString(), bytes);
        out += "FN:" + QByteArray::fromStdString(bytes) + "\r\n";
    }
    static const char* const kLines[] = {
        "TEL;CELL:", "TEL;WORK:", "TEL;HOME:", "EMAIL;INTERNET;PREF:", "TEL;FAX:", "TEL:"};
    for (const VCardNumber& number : contact.numbers) {
        if (number.kind < 0 || number.kind > 5) continue;
        out += kLines[number.kind] + Utf8(number.number) + "\r\n";
    }
    out += "END:VCARD\r\n";
    return out;
}

QByteArray VCard30(const std::vector<VCardContact>& contacts) {
    static const char* const kLines[] = {"TEL;TYPE=CELL:",
                                         "TEL;TYPE=WORK:",
                                         "TEL;TYPE=HOME:",
                                         "EMAIL;TYPE=INTERNET:",
                                         "TEL;TYPE=FAX:",
                                         "TEL;TYPE=VOICE:",
                                         "URL:"};
    QByteArray out;
    for (const VCardContact& contact : contacts) {
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        const QByteArray name = Utf8(Escape30(contact.name));
        out += Folded("N:" + name + ";;;;");
        out += Folded("FN:" + name);
        for (const VCardNumber& number : contact.numbers) {
            if (number.kind < 0 || number.kind > 6) continue;
            out += Folded(kLines[number.kind] + Utf8(Escape30(number.number)));
        }
        out += "END:VCARD\r\n";
    }
    return out;
}

QString VCardFileName(const QString& name) {
    QString base;
    for (const QChar c : name.trimmed()) {
        if (c == QLatin1Char(' ')) {
            base += QLatin1Char('-');
        } else if (c.unicode() < 0x20 || c == QChar(0x7F) || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            base += QLatin1Char('_');
        } else {
            base += c;
        }
    }
    // Windows drops trailing dots and spaces; a leading dot hides the file or, as "..", names
    // the parent folder.
    while (base.endsWith(QLatin1Char('.'))) base.chop(1);
    if (base.startsWith(QLatin1Char('.'))) base.prepend(QLatin1Char('_'));
    while (base.toUtf8().size() > kMaxNameBytes) base.chop(1);
    if (base.isEmpty()) base = QStringLiteral("_");
    return base + QStringLiteral(".vcf");
}

QString UniqueFileName(const QString& fileName, QStringList& taken) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    QString candidate = fileName;
    for (int n = 2; taken.contains(candidate, Qt::CaseInsensitive); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + extension;
    taken.append(candidate);
    return candidate;
}

bool WriteFileSafely(const QString& fileName, const QByteArray& data) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteVCardFiles(const QString& folder, const std::vector<VCardContact>& contacts, VCardCharset charset,
                     base::Prompter& prompter, const base::TextSource& texts, base::Progress& progress,
                     QStringList& written) {
    auto error = [&](int resource) {
        prompter.Show({base::CaptionError(texts), texts.Text(resource), base::MessageIcon::Error,
                       base::Buttons::Ok, base::Answer::Ok});
    };
    if (folder.trimmed().isEmpty()) {
        error(212);
        return false;
    }
    const QDir dir(folder);
    QStringList taken;
    const int count = static_cast<int>(contacts.size());
    progress.SetBar(count, 0);
    for (int i = 0; i < count; ++i) {
        const VCardContact& contact = contacts[static_cast<std::size_t>(i)];
        const QString path = dir.filePath(UniqueFileName(VCardFileName(contact.name), taken));
        if (WriteFileSafely(path, VCard21(contact, charset))) {
            written.append(path);
        } else {
            error(213);
        }
        progress.SetBar(count, i + 1);
    }
    return true;
}

}  // namespace hd::exchange
