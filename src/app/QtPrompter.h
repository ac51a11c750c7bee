#pragma once

#include "link/Prompter.h"

class QWidget;

namespace hd::app {

// Messages and questions as message boxes over the given window.
class QtPrompter final : public link::Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    link::Answer Show(const link::Message& message) override;
    void ShowException(const std::string& what) override;

private:
    QWidget* m_parent;
};

}  // namespace hd::app
