/*
 * Implements the store's table plumbing and the lookups other phonebook code relies on: a modified
 * hook shared by both tables, deletion of numbers and contacts by cell or id, name lookup by
 * number with a prefix fallback, substring search and kind labels. Removals run inside a
 * SavedTableState, so filters and the current contact come back afterwards. Lookups go through the
 * tables' lazily built indexes, which cover all rows whatever the filter.
 */
#include "phonebook/PhonebookStore.h"

namespace hd::phonebook {

PhonebookStore::PhonebookStore() {
    // Both tables share one hook, so any post or delete in either sets phonebookModified; nothing
    // here ever clears the flag.
    auto touched = [this] { phonebookModified = true; };
    contacts.SetModifiedHook(touched);
    numbers.SetModifiedHook(touched);
}

void PhonebookStore::ClearTables() {
    contacts.Close();
    // The filter is switched off while the table is closed and empty, so it keeps its memory value
    // and no current row is left.
    contacts.SetPhonebookFilter(false, contacts.FilterMemory());
    contacts.Open();
    numbers.Close();
    numbers.SetNumbersFilter(false, numbers.FilterId());
    numbers.Open();
}

void RefreshNamesFromPhonebook(PhonebookStore& store) {
    for (const auto& refresh : store.nameRefreshers) refresh();
}

void RemoveNumber(PhonebookStore& store, int memory, int index) {
    if (!store.contacts.IsOpen() || !store.numbers.IsOpen()) return;
    // The guard restores the filters and the current contact when the function returns, including
    // through the early return below.
    SavedTableState saved(store.contacts, store.numbers);
    const int row = store.numbers.FindByCell(memory, index);
    if (row < 0) return;
    const int id = store.numbers.At(row).id;
    store.numbers.Remove(row);
    // Remove dropped the number index, so RowsOf rebuilds it here; the contact is deleted only
    // when no row with its id remains.
    if (store.numbers.RowsOf(id).empty()) RemoveContact(store, id);
}

void RemoveContact(PhonebookStore& store, int id) {
    if (!store.contacts.IsOpen()) return;
    const int row = store.contacts.FindById(id);
    if (row >= 0) store.contacts.Remove(row);
}

void SetContactIndex(PhonebookStore& store, int id, int index) {
    if (!store.contacts.IsOpen()) return;
    const int row = store.contacts.FindById(id);
    if (row < 0) return;
    Contact contact = store.contacts.At(row);
    contact.index = index;
    store.contacts.Update(row, contact);
}

namespace {

bool NameOfNumber(const PhonebookStore& store, const QString& number, QString& name) {
    const int row = store.numbers.FindByNumber(number);
    if (row < 0) return false;
    // The owner is found by id, so a number row whose contact is gone yields no name.
    const int contact = store.contacts.FindById(store.numbers.At(row).id);
    if (contact < 0) return false;
    name = store.contacts.At(contact).name;
    return true;
}

}  // namespace

QString PrefixReplaced(const PhonebookStore& store, const QString& number) {
    const QString what = store.searchPrefixWhat.trimmed();
    const QString trimmed = number.trimmed();
    // Example: with what "+7" and with "8", " +79161234567 " becomes "89161234567"; a number that
    // does not start with "+7" gives an empty text.
    if (what.isEmpty() || !trimmed.startsWith(what)) return {};
    return store.searchPrefixWith.trimmed() + trimmed.mid(what.size());
}

bool LookupNameByNumber(const PhonebookStore& store, const QString& number, QString& name) {
    if (NameOfNumber(store, number, name)) return true;
    const QString replaced = PrefixReplaced(store, number);
    // The second lookup runs only when the prefix matched, so an empty replacement never reaches
    // NameOfNumber.
    return !replaced.isEmpty() && NameOfNumber(store, replaced, name);
}

int FindInTable(const NumberTable& numbers, const QString& text) {
    for (int r = 0; r < numbers.Count(); ++r)
        if (numbers.At(r).num.contains(text, Qt::CaseSensitive)) return r;
    return -1;
}

QString KindName(int kind, const base::TextSource& texts) {
    auto text = [&](int n) { return QString::fromStdString(texts.Text(n)); };
    switch (kind) {
        case kKindMobile: return text(79);
        case kKindWork: return text(81);
        case kKindHome: return text(80);
        case kKindEMail: return text(82);
        case kKindFax: return text(72);
        case kKindOther: return text(272);
        // WWW is the only fixed label; any other kind outside 0..6 gives an empty text.
        case kKindWWW: return QStringLiteral("WWW");
        default: return {};
    }
}

}  // namespace hd::phonebook
