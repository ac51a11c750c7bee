#pragma once

#include "base/TextSource.h"

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace hd::app {

// "Выбор телефона": which of several IrDA devices in range to connect. Created per choice.
class TIrDeviceSelector : public QDialog {
    Q_OBJECT
public:
    TIrDeviceSelector(const base::TextSource& texts, const std::vector<std::string>& names, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    int SelectedIndex() const;

private:
    QListWidget* m_list = nullptr;
};

}  // namespace hd::app
