#pragma once

#include <QDialog>

class QTableWidget;

namespace hd::app {

class LanguageTable;

// The list of supported handset models, one entry per model table row in table order, laid out
// in three columns.
class TSupportedPhonesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSupportedPhonesForm(const LanguageTable& texts, QWidget* parent = nullptr);
    // The entries as shown: "Generic", then each row's code followed by "x".
    static QStringList Entries();

private:
    QTableWidget* m_list;
};

}  // namespace hd::app
