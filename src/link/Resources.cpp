/*
 * Maps resource numbers to built-in message texts through a table built at compile time, so each
 * lookup is a single bounds-checked index rather than a search.
 */
#include "link/Resources.h"

#include <array>

namespace hd::link {
namespace {

// Holds one text and the resource number it is stored under.
struct Entry {
    int n;
    const char* text;
};

// The built-in texts, by resource number.
constexpr Entry kEntries[] = {
    {62, "Что-то не сознается телефон, что он произведен Samsung'ом. Продолжаем?"},
    {63, "Вопрос"},
    {240, "Все прошло гладко"},
    {241, "Ошибка открытия COM-порта"},
    {242, "Ошибка записи в COM-порт"},
    {243, "Ошибка чтения из COM-порта"},
    {244, "Сначала откройте COM-порт"},
    {245, "Ошибка при отправке команды"},
    {246, "Необходимо выбрать носитель (Память/SIM-карта)"},
    {247, "Получен неверный ответ"},
    {248, "Неверный параметр"},
    {249, "Нет связи с телефоном"},
    {250, "Возникла непредвиденная ошибка"},
    {251, "Неверный или не указан номер сервис-центра SMS"},
    {252, "Недостаточно памяти для завершения операции"},
    {253, "Ошибка открытия файла '%s'"},
    {254, "Неверный формат файла '%s'"},
    {255, "Ошибка записи в файл '%s'"},
    {256, "Какая-то странная ошибка. Код - "},
    {257, "Необходимо подключиться к телефону"},
    {258, "Ошибка"},
    {259, "Номер сервис-центра SMS содержит недопустимые символы."},
    {274, "Ошибка при кодировании строки в кодировку UTF8"},
    {275, "В телефоне недостаточно памяти для сохранения данных"},
    {383, "Нельзя отправить более %d байт. Вы пытаетесь отправить %d байт."},
};

// Every slot starts as the empty string, so a number with no entry looks up as empty. Each entry's
// number must be below kResourceCount, and when a number repeats the later text wins.
constexpr std::array<const char*, kResourceCount> BuildTable() {
    std::array<const char*, kResourceCount> table{};
    for (auto& t : table) t = "";
    for (const auto& e : kEntries) table[static_cast<std::size_t>(e.n)] = e.text;
    return table;
}

constexpr auto kTable = BuildTable();

}  // namespace

// Negative numbers and numbers from kResourceCount up give the empty string, never null.
const char* BuiltInText(int n) {
    return (n >= 0 && n < kResourceCount) ? kTable[static_cast<std::size_t>(n)] : "";
}

}  // namespace hd::link
