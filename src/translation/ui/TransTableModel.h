#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <vector>

namespace hd::translation::ui {

// One row of the editor's table mdTransTable.
struct TransRow {
    QString winChar;    // one character
    QString phoneChar;  // hexadecimal digits
    std::uint16_t phoneCharCode = 0;
    std::uint16_t direction = 0;  // 1 both ways, 2 PC to phone, 4 phone to PC, 0 none yet
};

// mdTransTable as the grid shows it. A phone code is posted only when it is hexadecimal:
// otherwise setData refuses it and announces the row through PostRefused.
class TransTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColGlyph, ColPhoneChar, ColWinChar, ColDirection, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Appends and posts a row; false (nothing appended) when its phone code is not hexadecimal.
    bool AppendRow(const QString& winChar, const QString& phoneChar, std::uint16_t direction);
    void Clear();
    const std::vector<TransRow>& Rows() const { return m_rows; }
    void SetHeader(int column, const QString& text);

signals:
    void PostRefused(int row, int column);

private:
    std::vector<TransRow> m_rows;
    QString m_headers[ColumnCount];
};

}  // namespace hd::translation::ui
