#pragma once

#include "messages/MessageStore.h"
#include "media/qt/QtImageDecoder.h"
#include "messages/ui/MessagesContext.h"
#include "messages/ui/TSMSFrm.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hd::messages::ui {
class TEMSLoader;
}

namespace hd::app {

class PhonebookHost;
class ReportHost;
class THandsetDeskForm;

// The messages inside the main window: owns SMSData, creates the message window in the client
// area and registers its loader, memory filter, the "SMS" menu commands and the phonebook's
// "send a message"; names come from the phonebook and follow each phonebook load. It must be
// destroyed before the phonebook host and the window.
class MessagesHost : public QObject {
    Q_OBJECT
public:
    // Asks for an export file name with the given suffix; "" when cancelled.
    using FileChooser = std::function<QString(const QString& suffix)>;

    MessagesHost(THandsetDeskForm& window, PhonebookHost& phonebook, FileChooser chooseFile = {});
    ~MessagesHost() override;

    messages::MessageStore& Store() { return m_store; }
    messages::ui::TSMSFrm& MessagesView() const { return *m_view; }
    messages::ui::MessagesContext& Context() { return *m_context; }
    // For pictures of the program: "messages" shows the message window and gives the main window,
    // "composer" opens a composer with a message being written and gives it; otherwise nothing.
    // "ems-sender" opens the picture loader (with the picture named by
    // HANDSETDESK_SCREENSHOT_PICTURE) and "ems-message" the composer on the first EMS message.
    QWidget* ScreenshotWidget(const QString& what);
    // Opens the composer for a new message to `number` (the call history's "Послать сообщение").
    void SendTo(const QString& number, const QString& name);
    // Offers the message window's rows to "Печать" / "Предварительный просмотр".
    void OfferReport(ReportHost& reports);
    // The EMS picture / operator logo loader of the "miEMS" command, not yet shown; the caller
    // owns it.
    messages::ui::TEMSLoader* CreateEmsLoader();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    base::ResultCode LoadFromPhone();
    void TakeSettings();
    void SendFromPhonebook();

    THandsetDeskForm& m_window;
    PhonebookHost& m_phonebook;
    messages::MessageStore m_store;
    std::unique_ptr<messages::ui::MessagesContext> m_context;
    QPointer<messages::ui::TSMSFrm> m_view;
    media::QtImageDecoder m_decoder;
};

}  // namespace hd::app
