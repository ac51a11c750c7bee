/*
 * Overrides key handling so that Page Up and Page Down move the value by m_pageStep, clamped to
 * the spin box's range, while every other key keeps QSpinBox's handling.
 */
#include "app/TPageSpinBox.h"

#include <QKeyEvent>
#include <algorithm>

namespace hd::app {

void TPageSpinBox::keyPressEvent(QKeyEvent* event) {
    // Page Up gives +1 and Page Down gives -1; any other key (0) goes to QSpinBox unchanged.
    const int direction = event->key() == Qt::Key_PageUp ? 1 : event->key() == Qt::Key_PageDown ? -1 : 0;
    if (direction == 0) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    // Within the range, without overflowing at its top.
    const qint64 target = static_cast<qint64>(value()) + static_cast<qint64>(direction) * m_pageStep;
    // For example, value 2147483000 with page 1000 gives 2147484000, beyond int's top, and the
    // clamp brings it back to maximum().
    setValue(static_cast<int>(std::clamp<qint64>(target, minimum(), maximum())));
    // Accepting stops the key from also reaching the parent widget.
    event->accept();
}

}  // namespace hd::app
