#pragma once

#include "link/IrDeviceChooser.h"
#include "link/IrdaLink.h"

#include <functional>
#include <memory>

namespace hd::app {

class THandsetDeskForm;

// The infrared link inside the main window: the system's IrDA sockets (where there are any)
// behind the window's link, the device chooser as a dialog, and the window's event processing
// while the link waits. Must be destroyed before the window.
class IrdaHost : public link::IrDeviceChooser {
public:
    // `sockets` replaces the system's (tests); null keeps the system's, if any.
    explicit IrdaHost(THandsetDeskForm& window, std::unique_ptr<link::IrdaSockets> sockets = nullptr);
    ~IrdaHost() override;

    bool Choose(const std::vector<std::string>& names, int& index) override;
    link::IrdaLink& Irda() { return *m_irda; }

    // Lets a test answer the chooser dialog: called with the dialog shown modally.
    std::function<void(class TIrDeviceSelector&)> onChooserShown;

private:
    THandsetDeskForm& m_window;
    std::unique_ptr<link::IrdaSockets> m_sockets;
    std::unique_ptr<link::IrdaLink> m_irda;
};

}  // namespace hd::app
