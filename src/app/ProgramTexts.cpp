#include "app/ProgramTexts.h"

#include <array>

namespace hd::app {
namespace {

struct Wording {
    const char* key;
    const char* russian;
    const char* english;
};

constexpr std::array<Wording, 10> kWordings = {{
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
}};

}  // namespace

QString ProgramText(const LanguageTable& texts, ProgramTextId id) {
    const Wording& w = kWordings[static_cast<std::size_t>(id)];
    if (!texts.LanguageLoaded()) return QString::fromUtf8(w.russian);
    const std::string fromFile = texts.ProgramText(w.key);
    return QString::fromStdString(fromFile.empty() ? std::string(w.english) : fromFile);
}

QString InterfaceLocale(const LanguageTable& texts) {
    if (!texts.LanguageLoaded()) return "ru";
    const QString locale = QString::fromStdString(texts.ProgramText("Locale")).trimmed();
    return locale.compare("en", Qt::CaseInsensitive) == 0 ? QString() : locale;
}

}  // namespace hd::app
