#pragma once

#include "base/Prompter.h"

class QWidget;

namespace hd::app {

// Messages and questions as message boxes over the given window.
class QtPrompter final : public base::Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    base::Answer Show(const base::Message& message) override;
    void ShowException(const std::string& what) override;

private:
    QWidget* m_parent;
};

}  // namespace hd::app
