/*
 * Builds a dialog that lists the given device names beside OK and Cancel buttons. The first row is
 * preselected. A double-click or OK accepts the dialog and Cancel rejects it. After exec returns,
 * the caller reads SelectedIndex, which is a position in the names vector it passed in.
 */
#include "app/TIrDeviceSelector.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace hd::app {

TIrDeviceSelector::TIrDeviceSelector(const base::TextSource& texts, const std::vector<std::string>& names,
                                     QWidget* parent)
    : QDialog(parent) {
    setObjectName("IrDeviceSelector");
    setWindowTitle(QString::fromStdString(texts.Text(453)));
    m_list = new QListWidget(this);
    m_list->setObjectName("lbDevices");
    for (const std::string& name : names) m_list->addItem(QString::fromStdString(name));
    // Preselecting row 0 lets OK pick the first device without a click. With no names, the current
    // row stays -1.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    // Double-clicking a row both selects it and accepts the dialog, so SelectedIndex returns that
    // row.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* btnOk = new QPushButton(QString::fromStdString(texts.Text(95)), this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton(QString::fromStdString(texts.Text(96)), this);
    btnCancel->setObjectName("btnCancel");
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // A starting size only; the list takes all spare width (stretch 1) next to the button column.
    resize(320, 180);
}

// Equals the index into the constructor's names vector, or -1 when the list was empty.
int TIrDeviceSelector::SelectedIndex() const { return m_list->currentRow(); }

}  // namespace hd::app
