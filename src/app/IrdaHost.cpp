/*
 * Connects the window's phone link to infrared sockets and answers the link's device choice with a
 * modal selector dialog; the link keeps pointers to the sockets and to this host.
 */
#include "app/IrdaHost.h"

#include "app/THandsetDeskForm.h"
#include "app/TIrDeviceSelector.h"

#include <QApplication>
#include <QTimer>

namespace hd::app {

// m_sockets is declared before m_irda, so the sockets already exist when the link receives their
// raw pointer.
IrdaHost::IrdaHost(THandsetDeskForm& window, std::unique_ptr<link::IrdaSockets> sockets)
    : m_window(window), m_sockets(sockets ? std::move(sockets) : link::PlatformIrdaSockets()) {
    m_irda = std::make_unique<link::IrdaLink>(window.PhoneLink(), m_sockets.get(), *this);
    // Socket events and the rest of the interface go on while the link waits.
    m_irda->SetProcessMessages([] { QApplication::processEvents(); });
    m_irda->Attach();
}

IrdaHost::~IrdaHost() = default;

bool IrdaHost::Choose(const std::vector<std::string>& names, int& index) {
    TIrDeviceSelector selector(m_window.Texts(), names, &m_window);
    // A zero-delay timer fires once the dialog's event loop runs, so the test hook sees the dialog
    // already shown.
    if (onChooserShown) QTimer::singleShot(0, &selector, [this, &selector] { onChooserShown(selector); });
    if (selector.exec() != QDialog::Accepted) return false;
    index = selector.SelectedIndex();
    // An accepted dialog with no selection gives a negative index and counts as no choice.
    return index >= 0;
}

}  // namespace hd::app
