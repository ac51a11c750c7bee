#pragma once

#include "base/Prompter.h"
#include "base/TextSource.h"
#include "report/ReportDocument.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace hd::report::ui {

// The print preview of a prepared report: zoom, page navigation, print, and saving the report
// as PDF, HTML, plain text, CSV or ODF.
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    // Asks where to save: the filter chosen fills `format` ("pdf", "html", "txt", "csv", "odt");
    // empty when cancelled. The default shows the system's save dialog. A file name whose
    // extension names one of the formats is written in that format, whatever the filter.
    using SaveChooser = std::function<QString(QString& format)>;

    // A failed save is shown through `prompter` (a message box when none).
    TReportPreview(ReportDocument& report, const base::TextSource& texts, QWidget* parent = nullptr,
                   base::Prompter* prompter = nullptr);
    ~TReportPreview() override;

    void SetSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // Asks for a report saved before as HTML; empty when cancelled.
    using LoadChooser = std::function<QString()>;
    void SetLoadChooser(LoadChooser chooser) { m_chooseLoad = std::move(chooser); }

    QPrintPreviewWidget* Preview() const { return m_preview; }
    int CurrentPage() const;
    int PageCount() const;
    void GoToPage(int page);
    void ZoomIn();
    void ZoomOut();
    double ZoomFactor() const;
    void Save();
    // Shows a report saved before as HTML in place of this one; a file that cannot be read is
    // reported.
    void Load();
    void Print();
    // Goes to the next page (from the current one, the current included the first time) that
    // shows `text`, wrapping to the start; false when no page does.
    bool Find(const QString& text);

private:
    void PaintRequested(QPrinter* printer);
    void UpdatePageControls();
    void ShowError(const std::string& text);

    ReportDocument& m_report;
    const base::TextSource& m_texts;
    base::Prompter* m_prompter;
    QPrinter* m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_pages = nullptr;
    SaveChooser m_chooseSave;
    LoadChooser m_chooseLoad;
    QString m_titlePrefix;
    QString m_lastFind;
    int m_foundPage = 0;
};

// The format a file name's extension names ("pdf", "html" for .html and .htm, "txt", "csv",
// "odt"); empty for any other.
QString FormatOfFileName(const QString& fileName);
// Writes the report in the format named by `format` (see TReportPreview::SaveChooser).
bool ExportReport(ReportDocument& report, const QString& fileName, const QString& format);

}  // namespace hd::report::ui
