/*
 * Checks that the main window's "Экспорт" and "Импорт" commands, wired by ExchangeHost over a
 * PhonebookHost, open their wizards on the phonebook loaded from the simulated phone. A
 * one-contact SIM is written as the simulator's data, and the window connects and loads it at
 * startup. For each command a zero-delay timer is queued before the trigger; it fires inside the
 * modal wizard, inspects it and rejects it so that the trigger returns. Four Next clicks take the
 * export wizard to its record page, whose available list must hold the single contact.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/ExchangeHost.h"
#include "app/PhonebookHost.h"
#include "app/THandsetDeskForm.h"
#include "exchange/ui/TExportDlg.h"
#include "exchange/ui/TImportDlg.h"
#include "gui/TestWindow.h"
#include "support/SimProcess.h"

namespace hd::app {
namespace {

// The main window's "Экспорт" and "Импорт" open the wizards over the window's phonebook.
TEST(ExchangeHost, CommandsOpenTheWizardsOnTheWindowsTables) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    nlohmann::json sm =
        nlohmann::json::array({{{"index", 1}, {"name", "Мама"}, {"number", "+79161234501"}, {"type", 145}}});
    const std::string data = dir.filePath("phone.json").toStdString();
    std::ofstream(data) << nlohmann::json{{"phonebook",
                                           {{"SM", {{"cells", sm}}},
                                            {"ME", {{"cells", nlohmann::json::array()}}}}}}
                               .dump();
    test::SimProcess sim({"--model", "SGH-C100", "--data", data});
    ASSERT_TRUE(sim.Started());
    ASSERT_TRUE(test::WriteConnectingIni(dir.path(), sim.Path(), "LoadDataAtStartup=1\r\n"));
    base::ScriptedPrompter prompter;
    THandsetDeskForm window(test::TestWindowOptions(dir.path(), prompter));
    PhonebookHost phonebook(window);
    ExchangeHost exchange(window, phonebook);
    ASSERT_TRUE(test::ShowAndAwaitStartup(window));
    ASSERT_EQ(phonebook.Store().contacts.Count(), 1);

    int available = -1;
    bool importOpened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<exchange::ui::TExportDlg*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("btnNext")->click();
        dialog->findChild<QPushButton*>("btnNext")->click();
        dialog->findChild<QPushButton*>("btnNext")->click();
        dialog->findChild<QPushButton*>("btnNext")->click();
        // Captured inside the dialog and asserted after the trigger returns.
        available = dialog->findChild<QListWidget*>("lbAvailable")->count();
        dialog->reject();
    });
    window.Action("miExport")->trigger();
    EXPECT_EQ(available, 1);
    QTimer::singleShot(0, [&] {
        auto* dialog = window.findChild<exchange::ui::TImportDlg*>();
        importOpened = dialog != nullptr;
        if (dialog) dialog->reject();
    });
    window.Action("miImport")->trigger();
    EXPECT_TRUE(importOpened);
    // Neither wizard may have shown an error.
    for (const auto& m : prompter.shown) EXPECT_NE(m.icon, base::MessageIcon::Error) << m.text;
}

}  // namespace
}  // namespace hd::app
