/*
 * Shows a prepared report in a preview dialog with zoom, page navigation, search, printing,
 * loading of a saved report and export. The preview widget asks for painting through
 * paintRequested, which hands the dialog's printer to the report. It signals page changes through
 * previewChanged, which keeps the page spin box and the page count label in step. Save and Load
 * get their file names through the m_chooseSave and m_chooseLoad callbacks set in the constructor.
 * Errors go to the prompter when one is given, otherwise to a message box.
 */
#include "report/ui/TReportPreview.h"

#include "report/ui/ReportPrinting.h"

#include "base/ResultText.h"

#include <QAction>
#include <QFileDialog>
#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace hd::report::ui {
namespace {

struct Format {
    const char* id;
    const char* filter;
};
// The first entry is the filter preselected in the save dialog and also the fallback when the
// selected filter is not found; filters map back to ids by their index here.
constexpr Format kFormats[] = {{"pdf", "PDF (*.pdf)"},
                               {"html", "HTML (*.html *.htm)"},
                               {"txt", "Text (*.txt)"},
                               {"csv", "CSV (*.csv)"},
                               {"odt", "OpenDocument Text (*.odt)"}};

}  // namespace

QString FormatOfFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // "htm" is the only alias. Because the suffix is lowercased, "list.CSV" gives "csv", and a
    // suffix not listed gives an empty format, which leaves the choice to the dialog's filter.
    if (suffix == "htm") return "html";
    for (const Format& f : kFormats)
        if (suffix == QLatin1String(f.id)) return suffix;
    return {};
}

bool ExportReport(ReportDocument& report, const QString& fileName, const QString& format) {
    if (format == "pdf") return report.WritePdf(fileName);
    if (format == "html") return report.WriteHtml(fileName);
    if (format == "txt") return report.WritePlainText(fileName);
    if (format == "csv") return report.WriteCsv(fileName);
    if (format == "odt") return report.WriteOdf(fileName);
    // An unknown format writes nothing and counts as a failed export.
    return false;
}

TReportPreview::TReportPreview(ReportDocument& report, const base::TextSource& texts, QWidget* parent,
                               base::Prompter* prompter)
    : QDialog(parent), m_report(report), m_texts(texts), m_prompter(prompter),
      m_printer(new QPrinter(QPrinter::HighResolution)) {
    setObjectName("ReportPreview");
    // The prefix is kept so that Load can rebuild the window title for a newly loaded report.
    m_titlePrefix = QString::fromStdString(texts.Text(424)) + " - ";
    setWindowTitle(m_titlePrefix + report.Title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(820, 900);
    m_printer->setFullPage(true);
    m_printer->setDocName(report.Title());

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName("frPreview");
    // paintRequested fires whenever the preview rebuilds its pages, including on the updatePreview
    // calls here and in Load.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TReportPreview::PaintRequested);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &TReportPreview::UpdatePageControls);

    auto* bar = new QToolBar(this);
    bar->setObjectName("tbPreview");
    auto add = [this, bar](const char* name, const QIcon& icon, const QString& text, auto slot) {
        QAction* action = bar->addAction(icon, text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    // The zoom buttons show their text: no standard picture says "zoom".
    add("actZoomIn", QIcon(), " + ", &TReportPreview::ZoomIn)->setShortcut(QKeySequence::ZoomIn);
    add("actZoomOut", QIcon(), QStringLiteral(" \u2212 "), &TReportPreview::ZoomOut)->setShortcut(QKeySequence::ZoomOut);
    add("actFitWidth", QIcon(), QStringLiteral("\u2194"), [this] { m_preview->fitToWidth(); })->setToolTip("Fit width");
    add("actFitPage", QIcon(), QStringLiteral("\u25A1"), [this] { m_preview->fitInView(); })->setToolTip("Whole page");
    bar->addSeparator();
    add("actFirstPage", icon(QStyle::SP_MediaSkipBackward), "First page", [this] { GoToPage(1); });
    add("actPrevPage", icon(QStyle::SP_MediaSeekBackward), "Previous page", [this] { GoToPage(CurrentPage() - 1); });
    m_page = new QSpinBox(this);
    m_page->setObjectName("edPage");
    m_page->setMinimum(1);
    bar->addWidget(m_page);
    m_pages = new QLabel(this);
    m_pages->setObjectName("lblPages");
    bar->addWidget(m_pages);
    // Only a value the user types or steps to moves the preview; UpdatePageControls sets the value
    // with signals blocked, so it never loops back here.
    connect(m_page, qOverload<int>(&QSpinBox::valueChanged), this, [this](int page) {
        if (page != CurrentPage()) m_preview->setCurrentPage(page);
    });
    add("actNextPage", icon(QStyle::SP_MediaSeekForward), "Next page", [this] { GoToPage(CurrentPage() + 1); });
    add("actLastPage", icon(QStyle::SP_MediaSkipForward), "Last page", [this] { GoToPage(PageCount()); });
    bar->addSeparator();
    add("actFind", icon(QStyle::SP_FileDialogContentsView), "Find", [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Find"), QString(), QLineEdit::Normal,
                                                   m_lastFind, &ok);
        // Cancelling the input leaves the last search text unchanged.
        if (ok) Find(text);
    })->setShortcut(QKeySequence::Find);
    // F3: the next page with the same text (a shortcut of the window, not a button).
    auto* findNext = new QAction(this);
    findNext->setObjectName("actFindNext");
    findNext->setShortcut(QKeySequence::FindNext);
    addAction(findNext);
    connect(findNext, &QAction::triggered, this, [this] { Find(m_lastFind); });
    add("actPrint", icon(QStyle::SP_DialogYesButton), QString::fromStdString(texts.Text(12)), &TReportPreview::Print);
    add("actLoad", icon(QStyle::SP_DialogOpenButton), "Open", &TReportPreview::Load);
    add("actSave", icon(QStyle::SP_DialogSaveButton), "Save", &TReportPreview::Save);
    bar->addSeparator();
    add("actClose", icon(QStyle::SP_DialogCloseButton), QString::fromStdString(texts.Text(140)), &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);

    m_chooseSave = [this](QString& format) {
        QStringList filters;
        for (const Format& f : kFormats) filters << f.filter;
        QString selected = filters.first();
        const QString name = QFileDialog::getSaveFileName(this, QString(), m_report.Title(), filters.join(";;"), &selected);
        // A filter not in the list gives index -1, which max turns into 0, the PDF entry.
        format = kFormats[std::max<qsizetype>(0, filters.indexOf(selected))].id;
        return name;
    };
    m_chooseLoad = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("HTML (*.html *.htm)"));
    };
    m_preview->updatePreview();
    m_preview->fitToWidth();
}

void TReportPreview::Load() {
    const QString fileName = m_chooseLoad();
    if (fileName.isEmpty()) return;
    base::ResultData error;
    const base::ResultCode result = m_report.LoadSaved(fileName, error);
    // On failure the previously shown report, its title and its pages stay as they were.
    if (result != base::rc::kOk) {
        ShowError(base::ResultText(result, error, m_texts));
        return;
    }
    setWindowTitle(m_titlePrefix + m_report.Title());
    m_printer->setDocName(m_report.Title());
    m_preview->updatePreview();
    GoToPage(1);
}

void TReportPreview::ShowError(const std::string& text) {
    if (m_prompter != nullptr) {
        m_prompter->Show({base::CaptionError(m_texts), text, base::MessageIcon::Error, base::Buttons::Ok,
                          base::Answer::Ok});
    } else {
        QMessageBox::critical(this, QString::fromStdString(base::CaptionError(m_texts)), QString::fromStdString(text));
    }
}

TReportPreview::~TReportPreview() {
    // The preview is deleted before the printer it was built with; otherwise, as a child, it would
    // be destroyed by the QDialog destructor after m_printer was already gone.
    delete m_preview;
    delete m_printer;
}

void TReportPreview::PaintRequested(QPrinter* printer) {
    QPainter painter(printer);
    m_report.Paint(painter, *printer);
}

void TReportPreview::UpdatePageControls() {
    // The spin box minimum is 1, so with no pages the range stays 1 to 1 instead of becoming
    // empty.
    m_page->setMaximum(std::max(1, PageCount()));
    m_page->blockSignals(true);
    m_page->setValue(CurrentPage());
    m_page->blockSignals(false);
    m_pages->setText(QStringLiteral(" / %1 ").arg(PageCount()));
}

int TReportPreview::CurrentPage() const { return m_preview->currentPage(); }
int TReportPreview::PageCount() const { return m_preview->pageCount(); }

void TReportPreview::GoToPage(int page) {
    // Example: with 5 pages, GoToPage(0) shows page 1 and GoToPage(9) shows page 5; with 0 pages
    // the range is 1 to 1.
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(1, PageCount())));
    UpdatePageControls();
}

// Each step scales the current zoom by 1.25, so one step in and one step out return to the same
// zoom.
void TReportPreview::ZoomIn() { m_preview->zoomIn(1.25); }
void TReportPreview::ZoomOut() { m_preview->zoomOut(1.25); }
double TReportPreview::ZoomFactor() const { return m_preview->zoomFactor(); }

void TReportPreview::Save() {
    QString format;
    const QString fileName = m_chooseSave(format);
    if (fileName.isEmpty()) return;
    // The extension typed wins over the filter left selected: "list.csv" is a CSV file.
    if (const QString typed = FormatOfFileName(fileName); !typed.isEmpty()) format = typed;
    if (ExportReport(m_report, fileName, format)) return;
    // The file name goes into the result data so the message can name the file that could not be
    // written.
    ShowError(base::ResultText(base::rc::kFileWrite, {fileName.toStdString(), 0, 0}, m_texts));
}

bool TReportPreview::Find(const QString& text) {
    if (text.isEmpty()) return false;
    // Again for the same text: the next page on, then from the start.
    const int from = text == m_lastFind && m_foundPage > 0 ? CurrentPage() + 1 : CurrentPage();
    m_lastFind = text;
    int page = m_report.FindPage(text, from);
    if (page == 0 && from > 1) page = m_report.FindPage(text, 1);
    m_foundPage = page;
    // FindPage gives 0 when no page holds the text, and then the search ends with a beep and
    // leaves the page where it was.
    if (page == 0) {
        QApplication::beep();
        return false;
    }
    GoToPage(page);
    return true;
}

void TReportPreview::Print() {
    // A failed print is shown as a file-write error naming the output file or the printer.
    PrintReport(m_report, *m_printer, this, [this](const QString& target) {
        ShowError(base::ResultText(base::rc::kFileWrite, {target.toStdString(), 0, 0}, m_texts));
    });
}

}  // namespace hd::report::ui
