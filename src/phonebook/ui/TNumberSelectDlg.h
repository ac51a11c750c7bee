#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace hd::base {
class TextSource;
}

namespace hd::phonebook::ui {

class TPhoneSelectTree;

// A small borderless dialog asking for one number, with a button that picks it from the
// phonebook.
class TNumberSelectDlg : public QDialog {
    Q_OBJECT
public:
    TNumberSelectDlg(TPhoneSelectTree& picker, const base::TextSource& texts, QWidget* parent = nullptr);

    void SetTexts(const QString& caption, const QString& label);
    QString Number() const;
    void SetNumber(const QString& number);
    // The field's button: the picker with the field's text; a pick replaces the text.
    void PickFromPhonebook();

private:
    TPhoneSelectTree& m_picker;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblPrompt = nullptr;
    QLineEdit* m_edNumber = nullptr;
    QToolButton* m_btnPick = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// AskNumber: the number dialog with this caption and label over `number`; on OK `number`
// becomes the field's text and the result is true.
bool AskNumber(TPhoneSelectTree& picker, const base::TextSource& texts, QWidget* parent, const QString& caption,
               const QString& label, QString& number);

}  // namespace hd::phonebook::ui
