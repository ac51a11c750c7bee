/*
 * Looks up the program's own texts in a built-in table that gives a key, a Russian wording and an
 * English wording for each. The loaded language file's "Program" section takes precedence over
 * that table. The same file also gives the locale for Qt's own texts. Lookup by id indexes the
 * table directly, while lookup by key searches it.
 */
#include "app/ProgramTexts.h"

#include <array>
#include <string_view>

namespace hd::app {
namespace {

// One row per program text: its key in the "Program" section and its two built-in wordings.
struct Wording {
    const char* key;
    const char* russian;
    const char* english;
};

// The entries must stay in ProgramTextId's order and match its count of 34, because ProgramText
// indexes this array by the enum's value.
constexpr std::array<Wording, 34> kWordings = {{
    {"NotAvailable", "Команда \"%1\" в этой версии пока недоступна.",
     "\"%1\" is not available in this version yet."},
    {"AboutCaption", "О программе", "About"},
    {"AboutText", "<b>%1</b> %2<br>Работа с телефонами Samsung SGH через кабель или ИК-порт.",
     "<b>%1</b> %2<br>Manages Samsung SGH handsets on a data cable or infrared."},
    {"SettingsWriteError", "Не удалось записать файл настроек %1", "Cannot write the settings file %1"},
    {"FindPhone", "Найти телефон", "Find my phone"},
    {"FindPhoneHint", "Опросить порты из списка и выбрать тот, на котором отвечает телефон Samsung",
     "Try each listed port and choose the one where a Samsung handset answers"},
    {"ProbingPort", "Поиск телефона: %1", "Looking for the phone: %1"},
    {"PhoneNotFound", "Ни на одном порту не ответил телефон Samsung.",
     "No Samsung handset answered on any port."},
    {"BrowseHint", "Выбрать файл", "Choose a file"},
    {"TransferProgress", "%1 из %2 байт, %3 КБ/с", "%1 of %2 bytes, %3 KB/s"},
    // The phone archive.
    {"SaveEverything", "Сохранить всё из телефона…", "Save everything from the phone…"},
    {"SaveEverythingFolder", "Папка для архива телефона", "Folder for the phone's archive"},
    {"ArchiveDone", "Всё содержимое телефона сохранено в папке\n%1\n\nОткройте index.html в браузере.",
     "Everything on the phone is saved in\n%1\n\nOpen index.html in a browser."},
    {"ArchiveIncomplete",
     "Архив в папке\n%1\nнеполон: %2\n\nЗапустите команду снова с той же папкой, чтобы дочитать недостающее.",
     "The archive in\n%1\nis incomplete: %2\n\nRun the command again on the same folder to read what is missing."},
    {"ArchiveOtherPhone", "В папке\n%1\nуже лежит архив другого телефона. Выберите другую папку.",
     "The folder\n%1\nholds the archive of another phone. Choose another folder."},
    {"AreaPhonebook", "Телефонная книга", "Phonebook"},
    {"AreaMessages", "Сообщения", "Messages"},
    {"AreaOrganizer", "Органайзер", "Organizer"},
    {"AreaCalls", "Списки вызовов", "Call lists"},
    {"AreaMedia", "Файлы", "Media files"},
    {"ArchiveAborted", "прервано", "aborted"},
    // The CardDAV/CalDAV account.
    {"DavPage", "Адресная книга", "Address book"},
    {"DavUrl", "Адрес сервера CardDAV/CalDAV:", "CardDAV/CalDAV server address:"},
    {"DavUser", "Пользователь:", "User:"},
    {"DavPassword", "Пароль:", "Password:"},
    {"DavPasswordHint", "хранится в связке ключей системы", "kept in the system keyring"},
    {"DavContacts", "Адресная книга для экспорта:", "Address book for export:"},
    {"DavTasks", "Календарь для экспорта:", "Calendar for export:"},
    {"DavTest", "Проверить", "Test"},
    {"DavFound", "Найдено коллекций: %1", "Collections found: %1"},
    {"DavNone", "На сервере нет ни адресных книг, ни календарей.", "The server holds no address book and no calendar."},
    {"DavAcceptCertificate",
     "Сертификат сервера %1 не удалось проверить.\nОтпечаток SHA-256: %2\n\nДоверять этому сертификату для этого сервера?",
     "The certificate of %1 does not verify.\nSHA-256 fingerprint: %2\n\nTrust this certificate for this server?"},
    {"DavFirstCollection", "(первая найденная)", "(the first found)"},
    {"DavConflict", "«%1» изменили на сервере, пока шёл экспорт; запись оставлена такой, как на сервере.",
     "\"%1\" was changed on the server during the export; it was left as the server has it."},
}};

// With no language file, the Russian wording is used. With a file, the file's text for the key
// takes precedence, and an empty result falls back to English. For example, DavTest gives
// "Проверить" without a file and "Test" from a file that lacks the key.
QString TextOf(const LanguageTable& texts, const Wording& w) {
    if (!texts.LanguageLoaded()) return QString::fromUtf8(w.russian);
    const std::string fromFile = texts.ProgramText(w.key);
    return QString::fromStdString(fromFile.empty() ? std::string(w.english) : fromFile);
}

}  // namespace

QString ProgramText(const LanguageTable& texts, ProgramTextId id) {
    return TextOf(texts, kWordings[static_cast<std::size_t>(id)]);
}

// Searches the table's keys one by one. A key that is not in the table comes back as its own text,
// so "Foo" yields "Foo" and the language file is not consulted.
QString ProgramText(const LanguageTable& texts, std::string_view key) {
    for (const Wording& w : kWordings)
        if (key == w.key) return TextOf(texts, w);
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// The built-in texts are Russian, hence "ru" when no file is loaded. A Locale value of "en" in any
// letter case, such as " EN ", gives an empty string, and any other value is returned trimmed.
QString InterfaceLocale(const LanguageTable& texts) {
    if (!texts.LanguageLoaded()) return "ru";
    const QString locale = QString::fromStdString(texts.ProgramText("Locale")).trimmed();
    return locale.compare("en", Qt::CaseInsensitive) == 0 ? QString() : locale;
}

}  // namespace hd::app
