#include "exchange/LookAlike.h"

#include <functional>
#include <string>

#include "text/TextRoutines.h"

namespace hd::exchange {
namespace {

const QString kLatin = QStringLiteral("ABEKMHOPCTYXaekmnopcyx");
const QString kCyrillic = QString::fromUtf8("АВЕКМНОРСТУХаекмнорсух");

// Splits with the shared tokenizer and rebuilds the text with every word passed through `word`.
QString MapWords(const QString& text, const std::function<QString(const QString&)>& word) {
    const std::string utf8 = text.toStdString();
    std::string_view rest = utf8;
    QString out;
    while (true) {
        std::string_view token;
        char delimiter = '\0';
        const auto next = media::NextToken(rest, token, delimiter);
        out += word(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
        if (!next) break;
        out += QLatin1Char(delimiter);
        rest = *next;
    }
    return out;
}

bool HasRussian(const QString& token) {
    return media::HasRussianLetter(token.toStdString());
}

}  // namespace

QString LookAlikeToCyrillic(const QString& text, bool capitalise) {
    return MapWords(text, [capitalise](const QString& token) {
        if (!HasRussian(token)) return token;
        QString word = token;
        for (QChar& c : word) {
            const qsizetype at = kLatin.indexOf(c);
            if (at >= 0) c = kCyrillic.at(at);
        }
        if (capitalise) {
            word = word.toLower();
            // A token may begin with delimiters the tokenizer kept in front of it (double
            // spaces); the first letter is what gets the capital.
            for (QChar& c : word) {
                if (c.isLetter()) {
                    c = c.toUpper();
                    break;
                }
            }
        }
        return word;
    });
}

QString UpperCaseRussianWords(const QString& text) {
    return MapWords(text, [](const QString& token) { return HasRussian(token) ? token.toUpper() : token; });
}

}  // namespace hd::exchange
