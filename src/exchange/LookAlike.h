#pragma once

#include <QString>

namespace hd::exchange {

// Names typed on Latin keyboards often mix Latin letters that look like Cyrillic ones into
// Russian words. In every word that holds a Russian letter, the 22 Latin look-alikes become the
// Cyrillic letters they imitate; with `capitalise` such a word is then lower-cased with its first
// letter upper-cased. Words without a Russian letter and the delimiters stay as they are.
QString LookAlikeToCyrillic(const QString& text, bool capitalise);

// The import's upper-case option: every word holding a Russian letter is upper-cased.
QString UpperCaseRussianWords(const QString& text);

}  // namespace hd::exchange
