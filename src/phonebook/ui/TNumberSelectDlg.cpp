/*
 * Builds the frameless one-number dialog and the AskNumber helper around it. A styled frame fills
 * the dialog, and a bold label repeats the caption that a title bar would otherwise show. The pick
 * button hands the field's text to the shared TPhoneSelectTree and writes back whatever it
 * returns. AskNumber runs the dialog modally on the stack and changes the caller's number only
 * when OK closes it.
 */
#include "phonebook/ui/TNumberSelectDlg.h"

#include "phonebook/ui/TPhoneSelectTree.h"
#include "phonebook/ui/UiText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd::phonebook::ui {

TNumberSelectDlg::TNumberSelectDlg(TPhoneSelectTree& picker, const base::TextSource& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_picker(picker) {
    setObjectName("NumberSelectDlg");
    // With no window frame, this panel draws the visible border; the outer layout has zero margins
    // so the panel fills the dialog.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    m_lblTitle = new QLabel(frame);
    m_lblTitle->setObjectName("lblTitle");
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    m_lblTitle->setFont(bold);
    m_lblPrompt = new QLabel(frame);
    m_lblPrompt->setObjectName("lblPrompt");
    auto* field = new QHBoxLayout;
    m_edNumber = new QLineEdit(frame);
    m_edNumber->setObjectName("edNumber");
    m_btnPick = new QToolButton(frame);
    m_btnPick->setObjectName("btnPick");
    m_btnPick->setText("...");
    m_btnPick->setToolTip(Res(texts, 432));
    field->addWidget(m_edNumber, 1);
    field->addWidget(m_btnPick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOk = new QPushButton("OK", frame);
    m_btnOk->setObjectName("btnOk");
    // OK is the default button, so Enter in the field accepts the dialog.
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(Res(texts, 96), frame);
    m_btnCancel->setObjectName("btnCancel");
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    layout->addWidget(m_lblTitle);
    layout->addWidget(m_lblPrompt);
    layout->addLayout(field);
    layout->addLayout(buttons);
    connect(m_btnPick, &QToolButton::clicked, this, &TNumberSelectDlg::PickFromPhonebook);
    // OK and Cancel only close the dialog; the text is read afterwards through Number.
    connect(m_btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The width is fixed at 320 and the height comes from the layout's size hint, so all rows fit.
    resize(320, sizeHint().height());
}

void TNumberSelectDlg::SetTexts(const QString& caption, const QString& label) {
    setWindowTitle(caption);
    // The caption goes to both the window title and the label, because a frameless window has no
    // visible title bar.
    m_lblTitle->setText(caption);
    m_lblPrompt->setText(label);
}

QString TNumberSelectDlg::Number() const { return m_edNumber->text(); }

void TNumberSelectDlg::SetNumber(const QString& number) { m_edNumber->setText(number); }

void TNumberSelectDlg::PickFromPhonebook() {
    // PickNumber returns an optional; when it is empty the field keeps what was typed.
    if (const auto picked = m_picker.PickNumber(m_edNumber->text())) m_edNumber->setText(*picked);
}

bool AskNumber(TPhoneSelectTree& picker, const base::TextSource& texts, QWidget* parent, const QString& caption,
               const QString& label, QString& number) {
    TNumberSelectDlg dialog(picker, texts, parent);
    dialog.SetTexts(caption, label);
    dialog.SetNumber(number);
    // Cancel, or any other close that is not an accept, returns false and leaves `number` as it
    // was.
    if (dialog.exec() != QDialog::Accepted) return false;
    number = dialog.Number();
    return true;
}

}  // namespace hd::phonebook::ui
