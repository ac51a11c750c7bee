#pragma once

#include <QDialog>
#include <vector>

#include "exchange/ExchangeSettings.h"
#include "exchange/ExportTables.h"
#include "exchange/ui/ExchangeContext.h"
#include "exchange/ui/WizardParts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace hd::exchange::ui {

class SelectionLists;

// The export wizard: destination, source, conversion options, the converted names, the records
// to export and the file or folder; then the chosen writer. Works on copies of the tables only.
class TExportDlg : public QDialog {
    Q_OBJECT
  public:
    enum Page { kPageKind = 0, kPageSource, kPageOptions, kPageConvert, kPageRecords, kPageFile };
    enum Dest { kDestAddressBook = 0, kDestInternal = 1, kDestVCard = 2, kDestModern = 3 };

    explicit TExportDlg(ExchangeContext& context, QWidget* parent = nullptr);

    int CurrentPage() const;
    int Destination() const;
    bool ScheduleChosen() const;
    // Whether the chosen source holds everything the phone has: a schedule or phonebook read in
    // part is said to be so on the record page, asked about before the export and named after it.
    bool SourceComplete() const;
    const ExportTables& Tables() const { return m_tables; }

  public slots:
    void NextClick();
    void BackClick();
    void ExportClick();
    void CloseClick();

  private:
    void BuildPages();
    void GoTo(int page);
    void EnterSource();
    void EnterOptions();
    void EnterConvert();
    void EnterRecords();
    void EnterFile();
    void RunConversionIfDue();
    void FillGrid();
    void UpdateButtons();
    QString DestinationName(int dest) const;
    void Message(const QString& text, bool error);
    bool RunExport();
    // The file the file destinations write: the name given, with the destination's extension
    // added when it has none.
    QString TargetFileName() const;

    ExchangeContext& m_context;
    ExportSettings m_settings;
    ExportTables m_tables;
    PageHistory m_history;
    bool m_fillingGrid = false;
    DroppedValues m_changed;  // what the last export could not write as it is

    QStackedWidget* m_pages = nullptr;
    QRadioButton* m_destButtons[4] = {};
    QRadioButton* m_rbPhonebook = nullptr;
    QRadioButton* m_rbSchedule = nullptr;
    QCheckBox* m_cbConvert = nullptr;
    QCheckBox* m_cbCapitalise = nullptr;
    QTableWidget* m_grid = nullptr;
    QLabel* m_recordsTitle = nullptr;
    SelectionLists* m_lists = nullptr;
    QLineEdit* m_edFileName = nullptr;
    QLineEdit* m_edFolder = nullptr;
    QWidget* m_fileRow = nullptr;
    QWidget* m_folderRow = nullptr;
    QRadioButton* m_rbNative = nullptr;
    QRadioButton* m_rbUtf8 = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnExport = nullptr;
};

}  // namespace hd::exchange::ui
