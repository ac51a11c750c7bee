#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace hd::exchange::ui {

// Shows the part of a name the phone will cut off: the kept part as usual, the rest right after
// it in red and struck through. The limit counts UTF-8 bytes; a limit of 0 marks nothing.
class TruncatedNameDelegate : public QStyledItemDelegate {
  public:
    TruncatedNameDelegate(std::function<bool()> enabled, std::function<int()> limit, QObject* parent)
        : QStyledItemDelegate(parent), m_enabled(std::move(enabled)), m_limit(std::move(limit)) {}

    // The characters of `name` that fit `limit` UTF-8 bytes.
    static int KeptLength(const QString& name, int limit);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    std::function<bool()> m_enabled;
    std::function<int()> m_limit;
};

}  // namespace hd::exchange::ui
