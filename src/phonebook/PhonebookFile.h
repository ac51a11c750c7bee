#pragma once

#include "base/Prompter.h"
#include "base/ResultCode.h"
#include "base/TextSource.h"
#include "phone/Session.h"
#include "phonebook/PhonebookStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace hd::phonebook {

// The ".qtx" phonebook file: a header and one record per number; texts in the system code page.
inline constexpr int kQtxHeaderSize = 24;
inline constexpr int kQtxRecordSize = 208;
inline constexpr int kQtxHeaderSizeV1 = 20;
inline constexpr int kQtxRecordSizeV1 = 158;

struct QtxRecord {
    int index = 0;
    int id = 0;
    QString number;
    int numberType = 0;
    QString name;
    int kind = 0;
    int memory = 0;
};

struct QtxFile {
    int model = 0;  // row of the model table the phonebook came from; 0 for version 1
    std::vector<QtxRecord> records;
};

// Pure reader: 0, or 13 when the data is not a phonebook file or is shorter than its header
// claims (a truncated file is rejected as a whole).
base::ResultCode ParseQtx(const QByteArray& data, QtxFile& file);
// Pure writer (version 2). Texts are cut to 99 bytes of the code page.
QByteArray SerializeQtx(const QtxFile& file);
// The first name or number text of the records that the file cannot keep as it is (a character
// without a byte in the code page, or more than 99 bytes); empty when every text fits.
QString QtxUnwritableText(const QtxFile& file);

// The records the tables hold, in contact order (empty names as "Нет имени").
QtxFile TablesToQtx(PhonebookStore& store, int handsetModel, const base::TextSource& texts,
                    base::Progress& progress);
// Replaces the tables by the file's records (contacts marked Local, NextContactID past the ids).
void QtxToTables(PhonebookStore& store, const QtxFile& file);

// LoadPhonebookFile: 0, 12 (cannot open) or 13 (not a phonebook file, truncated); on an error
// the tables are untouched. When not connected, the session takes the file's model and
// generation. Sets the memory limits to 99, PhonebookFromFile, clears PhonebookModified.
base::ResultCode LoadPhonebookFile(PhonebookStore& store, phone::Session& session, const QString& fileName,
                                   base::Progress& progress);

// SavePhonebookFile: asks "Сохранить внесенные изменения?" first when `ask` (No gives 0 without
// saving); adds ".qtx" to a name without extension; writes through a temporary file renamed
// over the target. 0, or 12 when the file cannot be created or written (old file kept).
base::ResultCode SavePhonebookFile(PhonebookStore& store, const QString& fileName, bool ask, int handsetModel,
                                   base::Prompter& prompter, const base::TextSource& texts,
                                   base::Progress& progress);

// The offer every replacement of the tables makes: saves (asking) to the current file when the
// tables hold an edited file. Returns SavePhonebookFile's code, 0 when there was nothing to do.
base::ResultCode OfferSavePhonebook(PhonebookStore& store, int handsetModel, base::Prompter& prompter,
                                    const base::TextSource& texts, base::Progress& progress);

// The load command after the file dialog: offers to save an edited file, stores the folder as
// "LastPBPath", loads, shows a failure with the file name, and makes the file current.
base::ResultCode LoadPhonebookFileCommand(PhonebookStore& store, phone::Session& session, const QString& fileName,
                                          base::Progress& progress);
// "Сохранить изменения" (fileName empty: the current file) and "Сохранить как..." (a chosen
// name; the current file name stays). A failure is shown with the file name.
base::ResultCode SavePhonebookFileCommand(PhonebookStore& store, phone::Session& session, const QString& fileName,
                                          base::Progress& progress);

}  // namespace hd::phonebook
