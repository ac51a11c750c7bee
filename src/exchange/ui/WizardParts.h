#pragma once

#include <QString>
#include <vector>

#include "base/TextSource.h"
#include "phone/Session.h"

class QDialog;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace hd::exchange::ui {

// What the export and import wizards build their pages and messages with.

// The text of a language resource.
QString Res(const base::TextSource& texts, int n);

// A radio button with the object name `name`, added to `layout`.
QRadioButton* Radio(const char* name, const QString& text, QWidget* parent, QLayout* layout);

// A new page of `pages` with the object name `name`; its layout.
QVBoxLayout* AddWizardPage(QStackedWidget* pages, const char* name);

// "< Назад", "Далее >", the wizard's own action and "Закрыть" in a row below `pages`, which
// together fill `dialog`.
struct WizardButtons {
    QPushButton* back = nullptr;
    QPushButton* next = nullptr;
    QPushButton* action = nullptr;
    QPushButton* close = nullptr;
};
WizardButtons AddWizardButtons(QDialog* dialog, QStackedWidget* pages, const char* actionName,
                               const QString& actionText);

// A line of `label`, an edit and a "..." button that browses for a file or folder.
struct BrowseLine {
    QHBoxLayout* layout = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
};
BrowseLine MakeBrowseLine(QWidget* parent, const QString& label, const char* editName,
                          const char* buttonName);

// A message through the session's prompter: the error caption and icon, or "Сообщение" (132).
void WizardMessage(phone::Session& session, const QString& text, bool error);

// The pages Next left, for Back.
class PageHistory {
  public:
    void Push(int page) { m_pages.push_back(page); }
    // Next stayed on its page after all.
    void Forget() {
        if (!m_pages.empty()) m_pages.pop_back();
    }
    bool Empty() const { return m_pages.empty(); }
    // The page Back returns to; -1 when there is none.
    int Pop() {
        if (m_pages.empty()) return -1;
        const int page = m_pages.back();
        m_pages.pop_back();
        return page;
    }

  private:
    std::vector<int> m_pages;
};

}  // namespace hd::exchange::ui
