/*
 * Turns result codes into user-visible text and handset answers into result codes. ResultText
 * looks a code up in a static row table, takes the language file's wording or a built-in one, and
 * fills in a file name or byte counts; ShowResult wraps that text in an error message for a
 * Prompter. ErrorCodeFromAnswer finds the error line of a handset answer and shifts its number
 * into the handset range, which the same table then names. The text-source helpers and the
 * scripted prompter's answers also live here.
 */
#include "base/ResultText.h"

#include "base/Resources.h"

#include <array>

namespace hd::base {
namespace {

// One row per code with an entry. res = language resource number (-1: none); builtIn = the
// text shown without a language file; english = the text for codes without a resource number
// when a language file is loaded.
struct Row {
    ResultCode code;
    int res;
    const char* builtIn;
    const char* english;
};

// Codes without a row here, such as 27 or 38, fall through to the default text with the number
// appended.
constexpr Row kRows[] = {
    {0, 240, "Все прошло гладко", nullptr},
    {1, 241, "Ошибка открытия COM-порта", nullptr},
    {2, 242, "Ошибка записи в COM-порт", nullptr},
    {3, 243, "Ошибка чтения из COM-порта", nullptr},
    {4, 244, "Сначала откройте COM-порт", nullptr},
    {5, 245, "Ошибка при отправке команды", nullptr},
    {6, 246, "Необходимо выбрать носитель (Память/SIM-карта)", nullptr},
    {7, 247, "Получен неверный ответ", nullptr},
    {8, 248, "Неверный параметр", nullptr},
    {9, 249, "Нет связи с телефоном", nullptr},
    {10, 250, "Возникла непредвиденная ошибка", nullptr},
    {11, 251, "Неверный или не указан номер сервис-центра SMS", nullptr},
    {12, 253, "Ошибка открытия файла '%s'", nullptr},
    {13, 254, "Неверный формат файла '%s'", nullptr},
    {14, 252, "Недостаточно памяти для завершения операции", nullptr},
    {15, 255, "Ошибка записи в файл '%s'", nullptr},
    {16, -1, "СМС не найдено", "SMS not found"},
    {17, 275, "В телефоне недостаточно памяти для сохранения данных", nullptr},
    {18, 274, "Ошибка при кодировании строки в кодировку UTF8", nullptr},
    {19, -1, "Phone failure", "Phone failure"},
    {20, -1, "Отсутствует поделючение к телефону", "No connection to phone"},
    {21, -1, "Phone adaptor link reserved", "Phone adaptor link reserved"},
    {22, -1, "Операция не разрешена", "Operation not allowed"},
    {23, -1, "Операция не поддерживается", "Operation not supported"},
    {24, -1, "Требуется PH SIM PIN код", "PH SIM PIN required"},
    {25, -1, "Требуется PH-FSIM PIN код", "PH-FSIM PIN required"},
    {26, -1, "Требуется PH-FSIM PUK код", "PH-FSIM PUK required"},
    {29, -1, "Отсутствует SIM-карта", "SIM not inserted"},
    {30, -1, "Требуется SIM PIN код", "SIM PIN required"},
    {31, -1, "Требуется SIM PUK код", "SIM PUK required"},
    {32, -1, "Сбой при обращении к SIM-карте", "SIM failure"},
    {33, -1, "SIM-карта занята выполнением операции", "SIM busy"},
    {34, -1, "Неверная SIM-карта", "SIM wrong"},
    {35, -1, "Неверный пароль", "Incorrect password"},
    {36, -1, "Требуется SIM PIN2 код", "SIM PIN2 required"},
    {37, -1, "Требуется SIM PUK2 код", "SIM PUK2 required"},
    {39, -1, "Память заполнена", "Memory full"},
    {40, -1, "Неверный индекс ячейки", "Invalid index"},
    {41, -1, "Ячейка не найдена", "Cell not found"},
    {42, -1, "Сбой при обращении к памяти", "Memory failure"},
    {43, -1, "Слишком длинная строка", "Text string too long"},
    {44, -1, "Строка содержит недопустимые символы", "Invalid characters in text string"},
    {45, -1, "Строка набора номера слишком длинная", "Dial string too long"},
    {46, -1, "Строка набора номера содержит недопустимые символы", "Invalid characters in dial string"},
    {49, -1, "Отсутсвует сетевой сервис", "No network service"},
    {50, -1, "Таймаут сети", "Network timeout"},
    {51, -1, "Доступны только вызовы служб помощи", "Network not allowed - emergency calls only"},
    {59, -1, "Network personalization PIN required", "Network personalization PIN required"},
    {60, -1, "Network personalization PUK required", "Network personalization PUK required"},
    {61, -1, "Network subset personalization PIN required", "Network subset personalization PIN required"},
    {62, -1, "Network subset personalization PUK required", "Network subset personalization PUK required"},
    {63, -1, "Service provider personalization PIN required", "Service provider personalization PIN required"},
    {64, -1, "Service provider personalization PUK required", "Service provider personalization PUK required"},
    {65, -1, "Corporate personalization PIN required", "Corporate personalization PIN required"},
    {66, -1, "Corporate personalization PUK required", "Corporate personalization PUK required"},
    {67, -1, "Hidden key required (for accessing hidden records)",
     "Hidden key required (for accessing hidden records)"},
    {120, -1, "Слишком большие размеры изображения", "Image too large"},
    {121, -1, "Число кадров в анимации не может быть больше 4", "GIF Image can't contain more than 4 frames"},
    {122, -1, "Такой формат не поддерживается", "Unsupported image format"},
    {123, 383, "Нельзя отправить более %d байт. Вы пытаетесь отправить %d байт.", nullptr},
    {124, -1, "Файловая система телефона не инициализирована", "Phone's File System not initialized"},
    {125, -1, "Файл уже существует", "File Already Exist"},
    {126, -1, "Не совпадает контролная сумма CRC32", "Invalid CRC32"},
    {127, -1, "Данная возможность не поддерживается телефоном", "This feature is not supported by phone"},
    {128, -1, "Ошибка открытия ИК-устройства", "Error open IrDA Device"},
    {129, -1, "Не одного устройства не подключено к ИК-порту", "No device connected to IrDA"},
    {130, -1, "Нет подключения к ИК-порту", "Not connected to IrDA"},
    {131, -1,
     "COM-порт занят другой программой (чаще всего это ModemManager, опрашивающий модем). Правило udev "
     "77-handsetdesk-modemmanager.rules (пакет ставит его в /usr/lib/udev/rules.d) велит ModemManager не трогать "
     "телефон; закройте другую программу или, когда правило на месте, переподключите кабель.",
     "The port is held by another program (usually ModemManager probing the modem). The udev rule "
     "77-handsetdesk-modemmanager.rules (installed by the package in /usr/lib/udev/rules.d) tells ModemManager to "
     "leave the phone alone; close the other program, or replug the cable once the rule is in place."},
};

constexpr int kResDefault = 256;
// Resource 256 with this wording serves every unknown code, followed by the code in decimal: code
// 200 gives this text plus "200".
constexpr const char* kDefaultText = "Какая-то странная ошибка. Код - ";

// Linear scan over the table; the first row holding the code wins.
const Row* FindRow(ResultCode code) {
    for (const Row& row : kRows) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// Replaces the first occurrence of `placeholder` (and only it); the texts come from language
// files, so they are never handed to printf.
void ReplaceFirst(std::string& text, std::string_view placeholder, const std::string& value) {
    // Nothing changes when the placeholder is absent, so a translation that leaves it out simply
    // loses the value.
    const auto at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string ResultText(ResultCode code, const ResultData& data, const TextSource& texts) {
    const Row* row = FindRow(code);
    if (row == nullptr) {
        return texts.Text(kResDefault, kDefaultText) + std::to_string(code);
    }
    std::string text;
    // Rows with a resource number go through the text source together with their built-in wording;
    // rows without one take the English text when a language file is loaded and the built-in text
    // otherwise.
    if (row->res >= 0) {
        text = texts.Text(row->res, row->builtIn);
    } else {
        text = texts.LanguageLoaded() ? row->english : row->builtIn;
    }
    // Only these codes carry placeholders; any '%' in other texts is left untouched.
    if (code == rc::kFileOpen || code == rc::kFileFormat || code == rc::kFileWrite) {
        ReplaceFirst(text, "%s", data.fileName);
    } else if (code == rc::kTooLargeToSend) {
        // Order matters: each call takes the first remaining '%d', so with limit 140 and attempted
        // 200 the first becomes 140 and the second 200.
        ReplaceFirst(text, "%d", std::to_string(data.limit));
        ReplaceFirst(text, "%d", std::to_string(data.attempted));
    }
    return text;
}

Answer ShowResult(ResultCode code, Buttons buttons, const ResultData& data, Prompter& prompter,
                  const TextSource& texts) {
    Message message;
    message.caption = CaptionError(texts);
    message.text = ResultText(code, data, texts);
    message.icon = MessageIcon::Error;
    message.buttons = buttons;
    // Yes/No questions default to Yes, every other button set to OK, including the OK of
    // OK/Cancel.
    message.defaultAnswer = (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::Ok;
    return prompter.Show(message);
}

namespace {

// Where "ERROR:" starts a result line ("ERROR: n", "+CME ERROR: n", "+CMS ERROR: n"), npos when
// no line is one. The same words inside a value the handset lists (a contact's e-mail text, a
// message or a note holding "+CMS ERROR: 321") or inside the echo are data, not the answer.
std::size_t ErrorLine(std::string_view answer) {
    for (std::size_t line = 0; line < answer.size();) {
        std::size_t p = line;
        // A leading '+' must be followed by one or more capital letters and a space, as in '+CME
        // ', and the ERROR: check then starts after them.
        if (answer[p] == '+') {
            ++p;
            while (p < answer.size() && answer[p] >= 'A' && answer[p] <= 'Z') ++p;
            // When the prefix does not match, p moves to the end, so the substring below is empty
            // and cannot match; substr at exactly the end is allowed, where one past it would
            // throw.
            if (p == line + 1 || p >= answer.size() || answer[p] != ' ') p = answer.size();
            else ++p;
        }
        // Only text at the start of a line, after the optional prefix, counts, so a value such as
        // 'mail: +CMS ERROR: 321' inside a listing is not taken as the answer.
        if (answer.substr(p, 6) == "ERROR:") return p;
        // With CRLF endings the next pass starts on the LF, which matches nothing and is stepped
        // over the same way, so an empty line costs one extra pass.
        const auto end = answer.find_first_of("\r\n", line);
        if (end == std::string_view::npos) break;
        line = end + 1;
    }
    return std::string_view::npos;
}

}  // namespace

ResultCode ErrorCodeFromAnswer(std::string_view answer) {
    const auto at = ErrorLine(answer);
    // -1 means the answer holds no error line, which keeps it apart from every result code.
    if (at == std::string_view::npos) return -1;
    // Blanks, then digits; no digits reads as 0. Handsets number their errors with at most three
    // digits: a sign or a longer number is not one of them and must not wrap into one of the
    // program's own codes.
    std::size_t p = at + 6;
    while (p < answer.size() && answer[p] == ' ') ++p;
    if (p < answer.size() && (answer[p] == '-' || answer[p] == '+')) return kHandsetUnknownError;
    int n = 0;
    for (int digits = 0; p < answer.size() && answer[p] >= '0' && answer[p] <= '9'; ++p, ++digits) {
        // A fourth digit ends the read, so 'ERROR: 1234' never turns into 1253.
        if (digits == 3) return kHandsetUnknownError;
        n = n * 10 + (answer[p] - '0');
    }
    // Example: '+CME ERROR: 10' gives 10 + 19 = 29, the SIM-not-inserted row; a bare 'ERROR:'
    // gives 19; '+CMS ERROR: 321' gives 340, which has no row and shows the default text with 340.
    return n + rc::kCmeBase;
}

// Returns the same fixed string for every resource number.
std::string BuiltInTexts::LangText(int) const { return "Error: Language Resource NOT Loaded"; }

// Without a language file the built-in wording of resource n is used, which is empty outside
// 0..459.
std::string TextSource::Text(int n) const { return LanguageLoaded() ? LangText(n) : BuiltInText(n); }

// Each of these helpers reads one fixed resource through Text, so they follow the language file
// whenever one is loaded.
std::string CaptionError(const TextSource& texts) { return texts.Text(kResCaptionError); }
std::string CaptionQuestion(const TextSource& texts) { return texts.Text(kResCaptionQuestion); }
std::string TextNotConnected(const TextSource& texts) { return texts.Text(kResTextNotConnected); }
std::string TextBadSMSCNumber(const TextSource& texts) { return texts.Text(kResTextBadSmscNumber); }

// Records each message before answering, then answers as Agreeing does with m_sayYes: OK alone is
// acknowledged, otherwise OK or Yes when m_sayYes is set and Cancel or No when it is not.
Answer ScriptedPrompter::Show(const Message& message) {
    shown.push_back(message);
    switch (message.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::OkCancel:
            return m_sayYes ? Answer::Ok : Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return m_sayYes ? Answer::Yes : Answer::No;
    }
    return Answer::Ok;
}

}  // namespace hd::base
