#pragma once

#include <string>

namespace hd::base {

// Where user-visible texts come from: the loaded language table, or nothing (built-in texts).
// The application's language table implements it; the core only asks through it.
class TextSource {
public:
    virtual ~TextSource() = default;
    virtual bool LanguageLoaded() const = 0;
    // Text of resource n; only meaningful while LanguageLoaded() is true.
    virtual std::string LangText(int n) const = 0;

    // The text of resource n when a language is loaded, else the given built-in wording.
    std::string Text(int n, const std::string& builtIn) const {
        return LanguageLoaded() ? LangText(n) : builtIn;
    }
    // The same with the wording from the built-in resource table (Resources.h).
    std::string Text(int n) const;
};

// No language file: every text is the built-in one.
class BuiltInTexts final : public TextSource {
public:
    bool LanguageLoaded() const override { return false; }
    std::string LangText(int n) const override;
};

// Common texts shared by every window.
inline constexpr int kResCaptionError = 258;
inline constexpr int kResCaptionQuestion = 63;
inline constexpr int kResTextNotConnected = 257;
inline constexpr int kResTextBadSmscNumber = 259;
std::string CaptionError(const TextSource& texts);
std::string CaptionQuestion(const TextSource& texts);
std::string TextNotConnected(const TextSource& texts);
std::string TextBadSMSCNumber(const TextSource& texts);

}  // namespace hd::base
