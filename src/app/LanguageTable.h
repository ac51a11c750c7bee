#pragma once

#include "base/TextSource.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hd::app {

// The language table (mdResources): one row per resource number 0..459 while a language file
// is loaded, closed otherwise. Texts are kept as UTF-8; a language file may be UTF-8 or in the
// system code page.
class LanguageTable final : public base::TextSource {
public:
    static constexpr int kMaxTextLength = 200;  // characters of "DATA"

    // Asks the user for a language file when the configured one is missing; `folder` is where
    // the dialog starts. Returns the chosen path, or "" when cancelled.
    using FileChooser = std::function<std::string(const std::string& folder)>;

    // Loads the language file at `path`. A missing file lets the user choose one (this run only);
    // a cancelled choice, or a file named "russian.lng" in any letter case, leaves the built-in
    // texts. Always 0.
    int LoadLanguage(const std::string& path, const FileChooser& chooseFile);

    bool LanguageLoaded() const override { return m_loaded; }
    std::string LangText(int n) const override;

    // Closes the table; the built-in texts apply again.
    void Close();
    // A failed load of the translation table may switch the language off without closing it.
    void SetLanguageLoaded(bool loaded) { m_loaded = loaded; }
    bool IsOpen() const { return m_open; }
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // The file the texts came from (after a choice in the dialog, the chosen one).
    const std::string& LoadedPath() const { return m_path; }
    // Texts of this program that have no resource number, from the file's section "Program"
    // (files made for the numbered texts alone lack it): the value, or "" when the key is missing.
    std::string ProgramText(const std::string& key) const;

private:
    void Fill(const std::string& path);

    bool m_loaded = false;
    bool m_open = false;
    std::string m_path;
    std::vector<std::pair<int, std::string>> m_rows;  // ID, DATA
    std::vector<std::pair<std::string, std::string>> m_programTexts;
};

// Strict UTF-8 check (no overlong forms, surrogates or code points above U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

}  // namespace hd::app
