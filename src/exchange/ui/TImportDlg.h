/*
 * Declares the import wizard: a stack of pages from the choice of source to a summary, moved
 * through by the Back, Next, Import and Close slots. The dialog holds the import settings, the
 * tables read from the source, the contact and schedule reports and the values the source reader
 * dropped, and hands them out read-only through Tables, Report and ScheduleReport. A PageHistory
 * records each page Next left, so that Back walks the same path in reverse rather than stepping
 * one page down. The exchange context is held by reference, so it has to outlive the dialog.
 */
#pragma once

#include <QDialog>
#include <vector>

#include "exchange/ContactImporter.h"
#include "exchange/ExchangeSettings.h"
#include "exchange/ImportTables.h"
#include "exchange/ui/ExchangeContext.h"
#include "exchange/ui/WizardParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace hd::exchange::ui {

class SelectionLists;

// The import wizard: source, kind, destination, file, the records to take and how to treat
// records already on the phone; then the contact or schedule writer.
class TImportDlg : public QDialog {
    Q_OBJECT
  public:
    // Pages numbered from 0 in the order the wizard goes forward, from the source choice to the
    // summary.
    enum Page {
        kPageSource = 0,
        kPageKind,
        kPageOptionsInt,
        kPageFile,
        kPageRecords,
        kPageOptions2,
        kPageSummary
    };
    // Three sources numbered 0 to 2, the same count as the entries of m_sourceButtons.
    enum Source { kSourceAddressBook = 0, kSourceInternal = 1, kSourceVCard = 2 };

    explicit TImportDlg(ExchangeContext& context, QWidget* parent = nullptr);

    int CurrentPage() const;
    int SourceChoice() const;
    bool ScheduleChosen() const;
    const ImportTables& Tables() const { return m_tables; }
    const ImportReport& Report() const { return m_report; }
    const ScheduleImportReport& ScheduleReport() const { return m_scheduleReport; }

  public slots:
    void NextClick();
    void BackClick();
    void ImportClick();
    void CloseClick();

  private:
    void BuildPages();
    void GoTo(int page);
    void EnterKind();
    void EnterOptionsInt();
    void EnterFile();
    bool ReadSource();
    void EnterRecords();
    void EnterOptions2();
    void ShowSummary(base::ResultCode result);
    void UpdateButtons();
    QString SourceName(int source) const;
    void Message(const QString& text, bool error);
    ImportDestination Destination() const;
    int Mode() const;
    bool FixedTruncPart() const;

    ExchangeContext& m_context;
    ImportSettings m_settings;
    ImportTables m_tables;
    ImportReport m_report;
    ScheduleImportReport m_scheduleReport;
    DroppedValues m_readDropped;  // what the reader of the source left out
    PageHistory m_history;

    QStackedWidget* m_pages = nullptr;
    // One radio button per Source value; all three start as null pointers.
    QRadioButton* m_sourceButtons[3] = {};
    QRadioButton* m_rbPhonebook = nullptr;
    QRadioButton* m_rbSchedule = nullptr;
    QRadioButton* m_rbNative = nullptr;
    QRadioButton* m_rbPhone = nullptr;
    QRadioButton* m_rbSim = nullptr;
    QCheckBox* m_cbUpCase = nullptr;
    QLineEdit* m_edFileName = nullptr;
    SelectionLists* m_lists = nullptr;
    QCheckBox* m_cbShowTruncPart = nullptr;
    QRadioButton* m_rbMode1 = nullptr;
    QRadioButton* m_rbMode2 = nullptr;
    QRadioButton* m_rbMode3 = nullptr;
    QLabel* m_summary = nullptr;
    QListWidget* m_dropped = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnImport = nullptr;
};

}  // namespace hd::exchange::ui
