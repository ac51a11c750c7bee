#pragma once

#include "base/Prompter.h"

#include <functional>
#include <string>
#include <utility>

namespace hd::base {

// Shows the progress window when the work reports its first step, so that the question the
// work asks first is not covered by it; hides it again at the end.
class ProgressOnDemand final : public Progress {
public:
    ProgressOnDemand(Progress& inner, std::function<void(bool)> show) : m_inner(inner), m_show(std::move(show)) {}
    ~ProgressOnDemand() override {
        if (m_shown) m_show(false);
    }
    void SetLabels(const std::string& step, const std::string& counts) override {
        Show();
        m_inner.SetLabels(step, counts);
    }
    void SetBar(int total, int done) override {
        Show();
        m_inner.SetBar(total, done);
    }
    bool AbortRequested() override { return m_inner.AbortRequested(); }

private:
    void Show() {
        if (m_shown || !m_show) return;
        m_shown = true;
        m_show(true);
    }

    Progress& m_inner;
    std::function<void(bool)> m_show;
    bool m_shown = false;
};

}  // namespace hd::base
