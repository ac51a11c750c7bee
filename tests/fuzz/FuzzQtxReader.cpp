// The phonebook file reader on arbitrary bytes after the magic: it must accept or reject without
// reading past the data, and what it accepts must survive a write and a second read.
#include "phonebook/PhonebookFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes("NROV");
    bytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    hd::phonebook::QtxFile file;
    if (hd::phonebook::ParseQtx(bytes, file) != 0) return 0;
    if (file.records.size() * hd::phonebook::kQtxRecordSizeV1 > static_cast<std::size_t>(bytes.size()))
        __builtin_trap();
    hd::phonebook::PhonebookStore store;
    hd::phonebook::QtxToTables(store, file);
    hd::phonebook::QtxFile again;
    if (hd::phonebook::ParseQtx(hd::phonebook::SerializeQtx(file), again) != 0) __builtin_trap();
    if (again.records.size() != file.records.size()) __builtin_trap();
    for (std::size_t i = 0; i < file.records.size(); ++i) {
        const auto& a = file.records[i];
        const auto& b = again.records[i];
        if (a.index != b.index || a.id != b.id || a.kind != b.kind || a.memory != b.memory ||
            a.numberType != b.numberType || b.kind > 6)
            __builtin_trap();
    }
    return 0;
}
