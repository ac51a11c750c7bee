#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <vector>

#include "exchange/DroppedValue.h"
#include "exchange/dav/ContentLines.h"

namespace hd::exchange::dav {

// A contact of a CardDAV address book seen through the address-book properties the exchange
// algorithms use: FullName (FN) and the number properties, each one TEL, EMAIL or URL line of
// the card filled in order of its kind (the first mobile number is MobileTelephoneNumber, the
// second OtherTelephoneNumber, a number without a kind OtherTelephoneNumber, ...). Lines that
// fill no property, and every other line of the card, are written back unchanged.
class ContactCard {
  public:
    // A card read from the server; empty for a new one, which gets `uid`.
    // `dropped` receives what the phone cannot keep of a stored card: the vCard reader's list, and
    // the numbers that find no property of their kind.
    ContactCard(const QByteArray& text, const QString& uid, DroppedValues* dropped = nullptr);

    QString Property(const QString& name) const { return m_properties.value(name); }
    void SetProperty(const QString& name, const QString& value) { m_properties[name] = value; }
    // The properties with a value; the number properties in the order they are written.
    const QMap<QString, QString>& Properties() const { return m_properties; }

    // The card as a vCard 3.0 text (the version of a card read from the server is kept).
    QByteArray Text() const;

    // The number properties in writing order, and the kind (0..6) each writes.
    static const std::vector<std::pair<QString, int>>& NumberProperties();

  private:
    std::vector<ContentLine> m_lines;
    QSet<int> m_managed;  // indices of lines that fill a property
    QMap<QString, QString> m_properties;
    QString m_readName;
    QString m_uid;
};

}  // namespace hd::exchange::dav
