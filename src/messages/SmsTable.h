#pragma once

#include "phonebook/PhonebookTables.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace hd::messages {

// One stored message part, columns in the order the list and the reports know them.
struct SmsRow {
    int index = 0;        // slot in its memory
    QString status;       // "REC READ", "REC UNREAD", "STO SENT", "STO UNSENT"
    QString num;
    int mediaType = 1;    // 1 phone memory, 0 SIM
    QString smsDate;      // service centre time stamp as the handset prints it
    int smsFlags = 0;     // first octet; 64 = user data header
    int messageType = 0;  // protocol identifier
    int flags = 0;        // data coding scheme
    QString smscNum;
    QString body;         // at most 160 characters, or "[EMS]"
    bool visible = true;
    int partId = 0;
    int partNo = 0;
    int partTotal = 0;
    QByteArray rawData;   // user data, header included
    bool isEms = false;
    QString name;         // from the phonebook
    bool deliveryReport = false;  // a status report of a sent message

    bool IsConcatenated() const { return partTotal >= 2; }
};

// SMSData: every message part of both memories, with the memory filter of the message window.
// Row numbers are positions in the full order; the filter only hides rows.
class SMSData {
public:
    bool IsOpen() const { return m_open; }
    void Open();
    void Close();  // also discards the rows

    int Count() const { return static_cast<int>(m_rows.size()); }
    const SmsRow& At(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const std::vector<SmsRow>& Rows() const { return m_rows; }
    int Append(const SmsRow& row);
    void Update(int row, const SmsRow& value);
    void Remove(int row);

    int Current() const { return m_current; }
    void SetCurrent(int row);
    int First() const;

    // SetMessageMemoryFilter: on = only rows of `memory` pass; the first visible row becomes current.
    void SetMessageMemoryFilter(bool on, int memory);
    bool FilterOn() const { return m_filterOn; }
    int FilterMemory() const { return m_filterMemory; }
    bool IsVisible(int row) const { return !m_filterOn || At(row).mediaType == m_filterMemory; }
    std::vector<int> VisibleRows() const;

    // The parts of the message that `row` belongs to, by part number: element k-1 is the row of
    // part k, -1 where it is missing; one element for a single message. Parts belong together
    // only when memory, number, reference and part total agree and they form one consistent set:
    // with two candidates for one part number the time stamps must tell the sets apart, and
    // where they cannot, each such part stands alone. Opening, joining, forwarding, exporting
    // and deleting all ask here, so they agree on what one message is.
    std::vector<int> MessageParts(int row) const;
    // The row that stores the message at `index` of `memory`, -1 when there is none: windows
    // keep a message by this identity, as rows move with every delete and reload.
    int RowOf(int memory, int index) const;
    // Every row once, grouped into messages (rows of present parts, in part order), in the order
    // of each message's first row.
    std::vector<std::vector<int>> Messages() const;

    void Freeze();
    void Unfreeze();

    void AddObserver(phonebook::TableObserver* observer) { m_observers.push_back(observer); }
    void RemoveObserver(phonebook::TableObserver* observer);

private:
    template <typename F>
    void Notify(F&& f) {
        if (m_frozen == 0)
            for (auto* o : m_observers) f(*o);
    }

    std::vector<SmsRow> m_rows;
    std::vector<phonebook::TableObserver*> m_observers;
    int m_current = -1;
    int m_frozen = 0;
    bool m_open = true;
    bool m_filterOn = false;
    int m_filterMemory = 1;
};

}  // namespace hd::messages
