/*
 * Builds the shared pieces of the export and import wizards: radio buttons, pages of a stacked
 * widget, the row of wizard buttons, a label, edit and browse line, and a message through the
 * session prompter. Every widget gets an object name, so it can be found by name later. Pages are
 * added to the stack one at a time, and AddWizardButtons then lays the stack and the button row
 * out as the whole dialog, so it is called once, after the stack exists.
 */
#include "exchange/ui/WizardParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/ResultText.h"

namespace hd::exchange::ui {

// Looks up resource number n in the language texts and converts it from a std::string.
QString Res(const base::TextSource& texts, int n) {
    return QString::fromStdString(texts.Text(n));
}

QRadioButton* Radio(const char* name, const QString& text, QWidget* parent, QLayout* layout) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

// The new layout is built with the page as parent, so it becomes the page's layout; widgets added
// to it land on that page.
QVBoxLayout* AddWizardPage(QStackedWidget* pages, const char* name) {
    auto* page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    pages->addWidget(page);
    return new QVBoxLayout(page);
}

// The row starts with a stretch, which pushes the four buttons to the right edge. The buttons are
// parented to the dialog, and the vertical layout built with the dialog as parent becomes the
// dialog's own layout, stacking the pages above the buttons.
WizardButtons AddWizardButtons(QDialog* dialog, QStackedWidget* pages, const char* actionName,
                               const QString& actionText) {
    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, dialog);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    row->addStretch();
    WizardButtons buttons;
    buttons.back = button("btnBack", QStringLiteral("< Назад"));
    buttons.next = button("btnNext", QStringLiteral("Далее >"));
    buttons.action = button(actionName, actionText);
    buttons.close = button("btnClose", QStringLiteral("Закрыть"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(pages);
    layout->addLayout(row);
    // Sets a starting size of 560 by 420 pixels.
    dialog->resize(560, 420);
    return buttons;
}

// The returned layout has no parent; the caller adds it to a page's layout, which also places the
// edit and button on that page.
BrowseLine MakeBrowseLine(QWidget* parent, const QString& label, const char* editName,
                          const char* buttonName) {
    BrowseLine line;
    line.layout = new QHBoxLayout;
    line.edit = new QLineEdit(parent);
    line.edit->setObjectName(QLatin1String(editName));
    line.browse = new QPushButton(QStringLiteral("..."), parent);
    line.browse->setObjectName(QLatin1String(buttonName));
    line.layout->addWidget(new QLabel(label, parent));
    line.layout->addWidget(line.edit);
    line.layout->addWidget(line.browse);
    return line;
}

// An error gets the error caption and icon, anything else resource 132 and the information icon;
// the message offers only OK, and OK is the answer given.
void WizardMessage(phone::Session& session, const QString& text, bool error) {
    const auto& texts = session.texts;
    session.prompter.Show({error ? base::CaptionError(texts) : texts.Text(132), text.toStdString(),
                           error ? base::MessageIcon::Error : base::MessageIcon::Information,
                           base::Buttons::Ok, base::Answer::Ok});
}

}  // namespace hd::exchange::ui
