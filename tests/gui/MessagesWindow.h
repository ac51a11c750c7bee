#pragma once

// The main window with the phonebook and message hosts, connected at start-up to a simulated
// handset and loaded from it, with the service centre set; questions are answered Yes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/MessagesHost.h"
#include "app/PhonebookHost.h"
#include "app/THandsetDeskForm.h"
#include "base/Prompter.h"
#include "gui/TestWindow.h"
#include "support/SimFixtures.h"

namespace hd::test {

class MessagesWindowTest : public SimCliTest<> {
  protected:
    // Starts an SGH-E700 holding `data` and the window that connects to it.
    void Start(const nlohmann::json& data) {
        ASSERT_NO_FATAL_FAILURE(StartSim({"--model", "SGH-E700", "--data", WriteData(data)}));
        ASSERT_TRUE(WriteConnectingIni(dir.path(), sim->Path(),
                                       "LoadDataAtStartup=1\r\nSMSCNumber=+79168999100\r\n"));
        window = std::make_unique<app::THandsetDeskForm>(TestWindowOptions(dir.path(), prompter));
        phonebook = std::make_unique<app::PhonebookHost>(*window);
        messages = std::make_unique<app::MessagesHost>(*window, *phonebook);
        ASSERT_TRUE(ShowAndAwaitStartup(*window));
        ASSERT_TRUE(window->Connected());
    }
    void TearDown() override {
        messages.reset();
        phonebook.reset();
        window.reset();
    }

    base::ScriptedPrompter prompter{true};
    std::unique_ptr<app::THandsetDeskForm> window;
    std::unique_ptr<app::PhonebookHost> phonebook;
    std::unique_ptr<app::MessagesHost> messages;
};

}  // namespace hd::test
