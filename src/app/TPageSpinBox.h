#pragma once

#include <QSpinBox>

namespace hd::app {

// A spin box whose Page Up and Page Down keys move by a page of their own, not by ten steps.
class TPageSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    explicit TPageSpinBox(int pageStep, QWidget* parent = nullptr) : QSpinBox(parent), m_pageStep(pageStep) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int m_pageStep;
};

}  // namespace hd::app
