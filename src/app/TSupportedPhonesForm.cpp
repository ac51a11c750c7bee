/*
 * Shows the model table's codes in a read-only table of three columns, filled top to bottom and
 * then left to right, with a Close button that accepts the dialog.
 */
#include "app/TSupportedPhonesForm.h"

#include "app/LanguageTable.h"
#include "phone/ModelTable.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hd::app {

// Row 0's code is used as it stands and every later row's code gets an "x" appended, so there is
// exactly one entry per model table row.
QStringList TSupportedPhonesForm::Entries() {
    QStringList entries;
    for (int row = 0; row < phone::kModelCount; ++row) {
        const QString code = QString::fromLatin1(phone::ModelRow(row).code);
        entries << (row == 0 ? code : code + "x");
    }
    return entries;
}

TSupportedPhonesForm::TSupportedPhonesForm(const LanguageTable& texts, QWidget* parent)
    : QDialog(parent), m_list(new QTableWidget(this)) {
    setObjectName("SupportedPhonesForm");
    setWindowTitle(QString::fromStdString(texts.Text(436, "Список поддерживаемых телефонов")));
    m_list->setObjectName("lvPhones");
    const QStringList entries = Entries();
    constexpr int kColumns = 3;
    // Ceiling division: 10 entries give (10 + 2) / 3 = 4 rows, so the last column holds only two
    // entries; with no entries rows is 0 and the fill loop never runs.
    const int rows = (static_cast<int>(entries.size()) + kColumns - 1) / kColumns;
    m_list->setColumnCount(kColumns);
    m_list->setRowCount(rows);
    // Column by column, as a list view in list mode fills them.
    for (int i = 0; i < entries.size(); ++i) {
        auto* item = new QTableWidgetItem(entries[i]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Index i runs down a column first: with 4 rows, entry 5 lands in row 1 of column 1.
        m_list->setItem(i % rows, i / rows, item);
    }
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    auto* close = new QPushButton(QString::fromStdString(texts.Text(140, "Закрыть")), this);
    close->setObjectName("btnClose");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(320, 420);
}

}  // namespace hd::app
