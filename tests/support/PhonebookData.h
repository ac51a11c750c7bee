#pragma once

#include <QString>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "phonebook/PhonebookStore.h"

namespace hd::test {

// memory:name -> the contact's numbers as "kind:number@cell": what the tables hold, in a form
// two loads can be compared in.
using Book = std::map<std::string, std::set<std::string>>;

inline Book Summary(const phonebook::PhonebookStore& store) {
    Book book;
    for (const auto& contact : store.contacts.Rows()) {
        auto& numbers = book[(contact.mediaType == 1 ? "ME:" : "SM:") + contact.name.toStdString()];
        for (const int row : store.numbers.RowsOf(contact.id)) {
            const auto& n = store.numbers.At(row);
            numbers.insert(std::to_string(n.type) + ":" + n.num.toStdString() + "@" +
                           std::to_string(n.index));
        }
    }
    return book;
}

// Appends a phone contact `name` with these (kind, number) pairs in cells 1, 2, ... to the
// tables; its id.
inline int AddPhoneContact(phonebook::PhonebookStore& store, const QString& name,
                           const std::vector<std::pair<int, QString>>& numbers) {
    phonebook::Contact c;
    c.id = store.TakeContactId();
    c.name = name;
    c.mediaType = 1;
    store.contacts.Append(c);
    int cell = 1;
    for (const auto& [kind, num] : numbers) store.numbers.Append({c.id, num, kind, cell++, 1, 129});
    return c.id;
}

}  // namespace hd::test
