/*
 * Builds exact-match filter texts with embedded quotes doubled, and supplies the desktop address
 * book, which this code always returns as null.
 */
#include "exchange/AddressBook.h"

namespace hd::exchange {

QString FilterText(const QString& property, const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('[') + property + QStringLiteral("]=\"") + quoted + QLatin1Char('"');
}

std::unique_ptr<AddressBookApplication> CreateDesktopAddressBook() {
    return nullptr;
}

}  // namespace hd::exchange
