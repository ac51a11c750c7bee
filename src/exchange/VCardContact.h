#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace hd::exchange {

// One number of a contact on its way in or out: the phonebook's number kind (0..6) and the text.
struct VCardNumber {
    int kind = 0;
    QString number;
    bool operator==(const VCardNumber&) const = default;
};

// A contact as the vCard writers take it and the reader gives it.
struct VCardContact {
    QString name;
    std::vector<VCardNumber> numbers;
    // BDAY and ANNIVERSARY; invalid when the card has none.
    QDate birthday{};
    QDate anniversary{};
};

}  // namespace hd::exchange
