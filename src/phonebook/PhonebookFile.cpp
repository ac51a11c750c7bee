/*
 * Reads and writes the .qtx phonebook file and moves its records into and out of the contact and
 * number tables. ParseQtx and SerializeQtx convert between bytes and a QtxFile without touching
 * the store, while TablesToQtx and QtxToTables convert between a QtxFile and the store. Loading
 * runs file bytes through ParseQtx and then QtxToTables; saving runs TablesToQtx, then
 * SerializeQtx, then a QSaveFile. The command functions add the offer to save an edited file and
 * show failures through ShowResult. A successful load sets store.phonebookFromFile, which the
 * phone loading code checks.
 */
#include "phonebook/PhonebookFile.h"

#include "base/ResultText.h"
#include "base/UserDialogs.h"
#include "phone/ModelTable.h"
#include "text/CodePage.h"
#include "text/LittleEndian.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace hd::phonebook {

using base::ResultCode;
namespace rc = base::rc;

namespace {

// Four bytes that every file starts with: ParseQtx compares them before anything else, and
// SerializeQtx writes them at offset 0.
constexpr char kMagic[4] = {'N', 'R', 'O', 'V'};
// A version 2 record is index (2 bytes), id (2), number (100), number type (2), name (100), kind
// (1) and memory (1): 4 + 100 + 2 + 100 + 2 = 208, which is kQtxRecordSize.
constexpr int kTextField = 100;  // bytes of a name or (version 2) number field, terminator included
// Version 1 keeps the number in 50 bytes instead of 100, so its record is 208 − 50 = 158 bytes,
// which is kQtxRecordSizeV1.
constexpr int kNumberFieldV1 = 50;
// The longest text kept, leaving at least one zero byte of a 100-byte field as terminator. It
// matches the 99 set as memory limits when a file is loaded.
constexpr int kTextMax = 99;

using media::Read16;
using media::Read32;
using media::Write16;
using media::Write32;

// A zero-terminated code-page text of at most `size` bytes.
QString ReadText(const char* p, int size) {
    // Stops at the first zero byte, or after `size` bytes when the field holds none, so a full
    // field is never read past its end.
    const int length = static_cast<int>(std::find(p, p + size, '\0') - p);
    return QString::fromStdString(media::CodePageToUtf8(std::string_view(p, static_cast<std::size_t>(length))));
}

// Writes `text` in the code page, cut to 99 bytes; the rest of the field stays zero.
void WriteText(char* p, const QString& text) {
    std::string bytes;
    media::Utf8ToCodePage(text.toStdString(), bytes);
    // The converted code-page bytes, not the UTF-8 ones, are counted. SerializeQtx zero-fills the
    // record, so byte 100 of the field always stays a terminator.
    if (bytes.size() > static_cast<std::size_t>(kTextMax)) bytes.resize(kTextMax);
    std::memcpy(p, bytes.data(), bytes.size());
}

}  // namespace

ResultCode ParseQtx(const QByteArray& data, QtxFile& file) {
    const qint64 size = data.size();
    // The checks run in this order: the magic bytes, the 20-byte version 1 header, and then, for
    // any other version, the 24-byte header that also carries the model.
    if (size < 4 || std::memcmp(data.constData(), kMagic, 4) != 0) return rc::kFileFormat;
    if (size < kQtxHeaderSizeV1) return rc::kFileFormat;
    const char* header = data.constData();
    const qint64 first = Read16(header + 4);
    const qint64 recordLength = Read16(header + 6);
    // Any version value other than 1 is read with the version 2 layout.
    const bool version1 = Read16(header + 8) == 1;
    const qint64 count = Read32(header + 12);
    if (!version1 && size < kQtxHeaderSize) return rc::kFileFormat;
    // Records shorter than their layout, or fewer bytes than the header announces: the file is
    // damaged, and reading on would invent records.
    if (recordLength < (version1 ? kQtxRecordSizeV1 : kQtxRecordSize)) return rc::kFileFormat;
    // For example, first 24, count 3 and length 208 need 24 + 624 = 648 bytes, so a 600-byte file
    // is refused. The count fits in 32 bits and the length in 16, so the product fits in qint64.
    if (first + count * recordLength > size) return rc::kFileFormat;

    // The records are built in a local and moved into `file` only at the end, so a refused file
    // leaves the caller's QtxFile as it was.
    QtxFile parsed;
    parsed.model = version1 ? 0 : static_cast<int>(Read16(header + 16));
    parsed.records.reserve(static_cast<std::size_t>(count));
    const int numberField = version1 ? kNumberFieldV1 : kTextField;
    for (qint64 i = 0; i < count; ++i) {
        // Records are stepped by the header's record length, so any bytes past the known layout in
        // longer records are skipped.
        const char* p = header + first + i * recordLength;
        QtxRecord record;
        record.index = static_cast<int>(Read16(p));
        record.id = static_cast<int>(Read16(p + 2));
        // The number field is 50 bytes in version 1 and 100 in version 2, and at most 99 of them
        // are read as text.
        record.number = ReadText(p + 4, std::min(numberField, kTextMax));
        p += 4 + numberField;
        record.numberType = static_cast<int>(Read16(p));
        record.name = ReadText(p + 2, kTextMax);
        // Kind and memory are single bytes after the 100-byte name field: offsets 156 and 157 in
        // version 1, and 206 and 207 in version 2.
        record.kind = static_cast<unsigned char>(p[2 + kTextField]);
        record.memory = static_cast<unsigned char>(p[3 + kTextField]);
        // An unknown kind is read as a mobile number, so every loaded number has a kind in range.
        if (record.kind >= kKindCount) record.kind = kKindMobile;
        parsed.records.push_back(std::move(record));
    }
    file = std::move(parsed);
    return rc::kOk;
}

QByteArray SerializeQtx(const QtxFile& file) {
    const qint64 count = static_cast<qint64>(file.records.size());
    // The buffer is zero-filled, so unused header bytes and the tails of text fields stay zero.
    QByteArray data(static_cast<qsizetype>(kQtxHeaderSize + count * kQtxRecordSize), '\0');
    char* header = data.data();
    std::memcpy(header, kMagic, 4);
    // The header is always written as version 2: first record at 24, record length 208, version 2,
    // then the count and the model.
    Write16(header + 4, kQtxHeaderSize);
    Write16(header + 6, kQtxRecordSize);
    Write16(header + 8, 2);
    Write32(header + 12, static_cast<quint32>(count));
    Write16(header + 16, static_cast<unsigned>(file.model));
    char* p = header + kQtxHeaderSize;
    for (const QtxRecord& record : file.records) {
        Write16(p, static_cast<unsigned>(record.index));
        Write16(p + 2, static_cast<unsigned>(record.id));
        WriteText(p + 4, record.number);
        Write16(p + 104, static_cast<unsigned>(record.numberType));
        WriteText(p + 106, record.name);
        p[206] = static_cast<char>(record.kind);
        p[207] = static_cast<char>(record.memory);
        p += kQtxRecordSize;
    }
    return data;
}

QString QtxUnwritableText(const QtxFile& file) {
    for (const QtxRecord& record : file.records) {
        // The name is checked before the number, record by record, and the first text that fails
        // is returned.
        for (const QString* text : {&record.name, &record.number}) {
            std::string bytes;
            const bool mapped = media::Utf8ToCodePage(text->toStdString(), bytes);
            // A text fails when a character has no byte in the code page or when the converted
            // bytes exceed the 99 the file keeps.
            if (!mapped || bytes.size() > static_cast<std::size_t>(kTextMax)) return *text;
        }
    }
    return {};
}

QtxFile TablesToQtx(PhonebookStore& store, int handsetModel, const base::TextSource& texts, base::Progress& progress) {
    QtxFile file;
    file.model = handsetModel;
    // Used in place of an empty name, so no record is written without a name.
    const QString noName = QString::fromStdString(texts.Text(214));
    const int contacts = store.contacts.Count();
    // The file keeps contact ids in 16 bits; when the tables gave out larger ones the contacts
    // are numbered afresh so that no two of them merge on loading.
    bool renumber = false;
    // If even one id exceeds 0xFFFF, every contact is numbered by its position, not only the large
    // one.
    for (const Contact& contact : store.contacts.Rows()) renumber = renumber || contact.id > 0xFFFF;
    progress.SetBar(contacts, 0);
    for (int c = 0; c < contacts; ++c) {
        const Contact& contact = store.contacts.At(c);
        // One record is written per number row, and the contact's name is repeated in each.
        for (const int row : store.numbers.RowsOf(contact.id)) {
            const NumberRow& number = store.numbers.At(row);
            QtxRecord record;
            record.index = number.index;
            // c + 1 is the contact's 1-based position. All numbers of one contact share it, so
            // QtxToTables joins them again.
            record.id = renumber ? c + 1 : number.id;
            record.number = number.num;
            record.numberType = number.numFormat;
            record.name = contact.name.isEmpty() ? noName : contact.name;
            record.kind = number.type;
            record.memory = number.mediaType;
            file.records.push_back(std::move(record));
        }
        progress.SetBar(contacts, c + 1);
    }
    return file;
}

void QtxToTables(PhonebookStore& store, const QtxFile& file) {
    // Freeze and Unfreeze bracket the whole rebuild, ClearTables included.
    store.contacts.Freeze();
    store.numbers.Freeze();
    store.ClearTables();
    // Tracks the largest id read, and the increment after the loop puts it one past. For example,
    // ids 3, 7 and 5 leave 8.
    store.nextContactId = 1;
    for (const QtxRecord& record : file.records) {
        // Records are grouped by id: the first record of an id creates the contact with its name,
        // index and memory, and later ones only add numbers.
        int row = store.contacts.FindById(record.id);
        Contact contact;
        if (row < 0) {
            contact.name = record.name;
            contact.id = record.id;
            contact.index = record.index;
            contact.mediaType = record.memory;
            contact.local = 1;
            row = store.contacts.Append(contact);
            store.nextContactId = std::max(store.nextContactId, record.id);
        } else {
            contact = store.contacts.At(row);
        }
        NumberRow number;
        number.id = record.id;
        number.index = record.index;
        number.mediaType = record.memory;
        number.num = record.number;
        number.type = record.kind;
        number.numFormat = record.numberType;
        store.numbers.Append(number);
        // Only kinds with a contact column are copied there. A later number of the same kind
        // replaces the earlier one in that column, while every number still gets its own row.
        if (QString* column = contact.KindColumn(record.kind)) {
            *column = record.number;
            store.contacts.Update(row, contact);
        }
    }
    ++store.nextContactId;
    store.contacts.SetCurrent(store.contacts.First());
    store.contacts.Unfreeze();
    store.numbers.Unfreeze();
}

ResultCode LoadPhonebookFile(PhonebookStore& store, phone::Session& session, const QString& fileName,
                             base::Progress& /*progress*/) {
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly)) return rc::kFileOpen;
    const QByteArray data = in.readAll();
    in.close();
    QtxFile file;
    // A failure to open or parse returns here, before the session or the tables are changed.
    if (const ResultCode parsed = ParseQtx(data, file); parsed != rc::kOk) return parsed;

    for (auto& info : session.phonebookInfo) {
        // The file keeps texts of up to 99 bytes, so both memories take that as their limits while
        // a file is shown.
        info.maxNumberLength = 99;
        info.maxTextLength = 99;
    }
    // A connected handset keeps its own model and generation; only an unconnected session takes
    // them from the file.
    if (!store.connected) {
        // A model outside the table falls back to row 0.
        session.handsetModel = file.model >= 0 && file.model < phone::kModelCount ? file.model : 0;
        session.handsetGeneration = phone::ModelRow(session.handsetModel).generation == 1 ? 2 : 1;
    }
    QtxToTables(store, file);
    store.phonebookFromFile = true;
    store.phonebookModified = false;
    store.viewTitle = QString::fromStdString(session.texts.Text(394));
    RefreshNamesFromPhonebook(store);
    if (store.onLoaded) store.onLoaded();
    return rc::kOk;
}

ResultCode SavePhonebookFile(PhonebookStore& store, const QString& fileName, bool ask, int handsetModel,
                             base::Prompter& prompter, const base::TextSource& texts, base::Progress& progress) {
    if (ask) {
        const base::Answer answer = prompter.Show({base::CaptionQuestion(texts), texts.Text(393),
                                                   base::MessageIcon::Question, base::Buttons::YesNo,
                                                   base::Answer::Yes});
        // Any answer other than Yes returns kOk and writes nothing.
        if (answer != base::Answer::Yes) return rc::kOk;
    }
    QString target = fileName;
    // Only a name without a suffix is extended: "book" becomes "book.qtx", while "book.txt" stays
    // as it is.
    if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".qtx");

    QByteArray data;
    {
        SavedTableState saved(store.contacts, store.numbers);
        // The filters are switched off, keeping their memory and id, so TablesToQtx sees every
        // contact and number and not only those on view. `saved` lives for this block alone.
        store.contacts.SetPhonebookFilter(false, store.contacts.FilterMemory());
        store.numbers.SetNumbersFilter(false, store.numbers.FilterId());
        progress.SetLabels({}, {});
        data = SerializeQtx(TablesToQtx(store, handsetModel, texts, progress));
    }
    // Written beside the target and renamed over it, so a failed save leaves the old file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return rc::kFileOpen;
    if (out.write(data) != data.size() || !out.commit()) return rc::kFileOpen;
    // currentFileName is not changed here, so saving under a chosen name leaves the current file
    // as it was.
    store.contacts.SetCurrent(store.contacts.First());
    store.phonebookModified = false;
    return rc::kOk;
}

ResultCode OfferSavePhonebook(PhonebookStore& store, int handsetModel, base::Prompter& prompter,
                              const base::TextSource& texts, base::Progress& progress) {
    // There is nothing to offer for tables read from the phone, or for a file with no edits.
    if (!store.phonebookFromFile || !store.phonebookModified) return rc::kOk;
    const ResultCode result =
        SavePhonebookFile(store, store.currentFileName, true, handsetModel, prompter, texts, progress);
    if (result != rc::kOk)
        base::ShowResult(result, base::Buttons::Ok, {store.currentFileName.toStdString()}, prompter, texts);
    return result;
}

ResultCode LoadPhonebookFileCommand(PhonebookStore& store, phone::Session& session, const QString& fileName,
                                    base::Progress& progress) {
    // The offer's result is not checked, so loading goes ahead whatever the save did.
    OfferSavePhonebook(store, session.handsetModel, session.prompter, session.texts, progress);
    // The folder is kept even when the load then fails.
    store.lastPbPath = QFileInfo(fileName).absolutePath();
    const ResultCode result = LoadPhonebookFile(store, session, fileName, progress);
    if (result != rc::kOk) {
        base::ShowResult(result, base::Buttons::Ok, {fileName.toStdString()}, session.prompter, session.texts);
        return result;
    }
    // Only a successful load makes the file current, so after a failed one later saves still go to
    // the earlier name.
    store.currentFileName = fileName;
    return rc::kOk;
}

ResultCode SavePhonebookFileCommand(PhonebookStore& store, phone::Session& session, const QString& fileName,
                                    base::Progress& progress) {
    // An empty name saves to the current file.
    const QString target = fileName.isEmpty() ? store.currentFileName : fileName;
    const ResultCode result =
        SavePhonebookFile(store, target, false, session.handsetModel, session.prompter, session.texts, progress);
    if (result != rc::kOk)
        base::ShowResult(result, base::Buttons::Ok, {target.toStdString()}, session.prompter, session.texts);
    return result;
}

}  // namespace hd::phonebook
