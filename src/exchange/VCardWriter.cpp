/*
 * Turns contacts into vCard text and files. VCard21 makes one 2.1 card per contact for the
 * per-contact files. VCard30 puts every contact into one UTF-8 3.0 text, and AttachDates can fill
 * in birthdays and anniversaries first. WriteVCardFiles drives the file export: for each contact
 * it builds a name with VCardFileName, numbers it against the names already used in the same call
 * with UniqueFileName, and writes the card through WriteFileSafely, reporting progress and
 * failures as it goes. A number's kind indexes the line-prefix tables, so the table order is the
 * kind order: 0 cell, 1 work, 2 home, 3 email, 4 fax, 5 plain, 6 URL.
 */
#include "exchange/VCardWriter.h"

#include <QDir>
#include <QSaveFile>

#include "exchange/FoldedLine.h"
#include "text/CodePage.h"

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
    // A CR is dropped and an LF becomes the two characters \n, so a CR LF pair turns into one \n;
    // for example "a;b" followed by CR LF and "c" gives "a\;b\nc".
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

// The escapes 2.1 readers know: without them a ';' or ',' in a name cuts it.
QString Escape21(const QString& value) {
    // Line breaks are removed rather than escaped: "a;b", LF, "c" gives "a\;bc".
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';'))
            out += QLatin1Char('\\');
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) out += c;
    }
    return out;
}

}  // namespace

bool FitsCodePage(const QString& text) {
    std::string bytes;
    // Only the converter's success flag is used; the converted bytes are thrown away.
    return media::Utf8ToCodePage(text.toStdString(), bytes);
}

QByteArray VCard21(const VCardContact& contact, VCardCharset charset) {
    QByteArray out = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const QString name = Escape21(contact.name);
    // Only the UTF-8 branch declares a CHARSET. Only the name is converted: numbers go out as
    // their UTF-8 bytes in both branches.
    if (charset == VCardCharset::Utf8) {
        out += "FN;CHARSET=UTF-8:" + Utf8(name) + "\r\n";
    } else {
        std::string bytes;
        // Whether every character fitted is not reported here; WriteVCardFiles calls FitsCodePage
        // on the same name for that.
        media::Utf8ToCodePage(name.toStdString(), bytes);
        out += "FN:" + QByteArray::fromStdString(bytes) + "\r\n";
    }
    // Indexed by kind. Kind 6 (URL) and any kind outside 0..5 fail the check below and give no
    // line. Kind 3 is written as the preferred internet address.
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
    // Indexed by kind 0..6. Kind 5, a number of no particular kind, goes out as VOICE, and unlike
    // in 2.1 a URL gets a line.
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
        // Phonebooks list people family name first: the first word is the family name, the rest
        // the given names; a reader joining them gets the name back.
        const QString whole = contact.name.trimmed();
        // Only the first space splits: "Doe Jane Ann" gives family "Doe" and given "Jane Ann", and
        // a one-word name leaves given empty. The trailing ";;;" completes N's five components.
        const qsizetype space = whole.indexOf(QLatin1Char(' '));
        const QString family = space < 0 ? whole : whole.left(space);
        const QString given = space < 0 ? QString() : whole.mid(space + 1).trimmed();
        out += Folded("N:" + Utf8(Escape30(family)) + ";" + Utf8(Escape30(given)) + ";;;");
        // FN takes the name as given, untrimmed, while N is built from the trimmed name.
        out += Folded("FN:" + Utf8(Escape30(contact.name)));
        for (const VCardNumber& number : contact.numbers) {
            if (number.kind < 0 || number.kind > 6) continue;
            out += Folded(kLines[number.kind] + Utf8(Escape30(number.number)));
        }
        // A date line is "BDAY:" plus a ten-character ISO date, short enough to go out without
        // Folded.
        if (contact.birthday.isValid())
            out += "BDAY:" + contact.birthday.toString(Qt::ISODate).toLatin1() + "\r\n";
        if (contact.anniversary.isValid())
            out += "X-ANNIVERSARY:" + contact.anniversary.toString(Qt::ISODate).toLatin1() + "\r\n";
        out += "END:VCARD\r\n";
    }
    return out;
}

void AttachDates(std::vector<VCardContact>& contacts, const std::vector<ScheduleItem>& schedule) {
    for (VCardContact& contact : contacts) {
        const QString name = contact.name.trimmed();
        // Every item is checked for every contact, so when several items match, the last one in
        // the schedule wins. Texts must equal the trimmed name exactly, letter case included.
        for (const ScheduleItem& item : schedule) {
            if (item.type != kScheduleBirthday || !item.date.isValid()) continue;
            const QString text = item.body.trimmed();
            if (text == name) contact.birthday = item.date;
            if (text == name + QStringLiteral(" (годовщина)")) contact.anniversary = item.date;
        }
    }
}

QString VCardFileName(const QString& name) {
    QString base;
    // The name is trimmed first, so no outer space turns into '-'. "Jane Doe" gives "Jane-Doe.vcf"
    // and "a/b" gives "a_b.vcf".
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
    // An all-dot name such as ".." is chopped to nothing above and ends as "_.vcf"; ".profile"
    // becomes "_.profile.vcf".
    if (base.startsWith(QLatin1Char('.'))) base.prepend(QLatin1Char('_'));
    while (base.toUtf8().size() > kMaxNameBytes) base.chop(1);
    // The cut counts UTF-8 bytes, so a Cyrillic name keeps at most 100 characters. The fallback
    // covers blank and all-dot names.
    if (base.isEmpty()) base = QStringLiteral("_");
    return base + QStringLiteral(".vcf");
}

QString UniqueFileName(const QString& fileName, QStringList& taken) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // With dot > 0, a name whose only dot is its first character is numbered whole. If "a.vcf" and
    // "A_2.vcf" are taken, "a.vcf" becomes "a_3.vcf", because the comparison ignores case.
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    QString candidate = fileName;
    for (int n = 2; taken.contains(candidate, Qt::CaseInsensitive); ++n)
        candidate = stem + QLatin1Char('_') + QString::number(n) + extension;
    taken.append(candidate);
    return candidate;
}

bool WriteFileSafely(const QString& fileName, const QByteArray& data) {
    // QSaveFile writes to a temporary file. commit renames it over fileName, and cancelWriting
    // discards it so the old file stays. A short write counts as failure.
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
                     QStringList& written, DroppedValues* changed) {
    auto error = [&](int resource) {
        prompter.Show({base::CaptionError(texts), texts.Text(resource), base::MessageIcon::Error,
                       base::Buttons::Ok, base::Answer::Ok});
    };
    // A blank folder ends the call before any progress or file. Past this check the result is true
    // whatever the writes gave; each failed file has already shown message 213.
    if (folder.trimmed().isEmpty()) {
        error(212);
        return false;
    }
    const QDir dir(folder);
    // Starts empty on every call, so names are made unique only among this call's contacts; a
    // same-named file from an earlier export is replaced.
    QStringList taken;
    const int count = static_cast<int>(contacts.size());
    // The bar starts at zero of count and advances after each contact, whether or not its file was
    // written.
    progress.SetBar(count, 0);
    for (int i = 0; i < count; ++i) {
        const VCardContact& contact = contacts[static_cast<std::size_t>(i)];
        const QString path = dir.filePath(UniqueFileName(VCardFileName(contact.name), taken));
        if (WriteFileSafely(path, VCard21(contact, charset))) {
            written.append(path);
            // Only a file actually written in the native charset is reported, once per contact,
            // with the name given as both the contact and the value.
            if (changed && charset == VCardCharset::Native && !FitsCodePage(contact.name))
                changed->push_back(
                    {contact.name, QStringLiteral("FN"), contact.name, QString::fromUtf8(kReasonCodePage)});
        } else {
            error(213);
        }
        progress.SetBar(count, i + 1);
    }
    return true;
}

}  // namespace hd::exchange
