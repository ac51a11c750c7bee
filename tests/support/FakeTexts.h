#pragma once

#include "base/TextSource.h"

#include <map>
#include <string>

namespace hd::test {

// A loaded language whose texts are given per resource; others read "R<n>".
class FakeTexts final : public base::TextSource {
public:
    bool LanguageLoaded() const override { return true; }
    std::string LangText(int n) const override {
        const auto it = texts.find(n);
        return it != texts.end() ? it->second : "R" + std::to_string(n);
    }
    std::map<int, std::string> texts;
};

}  // namespace hd::test
