#pragma once

#include "base/ResultCode.h"
#include "report/ReportData.h"
#include "report/ReportTemplate.h"

#include <QSizeF>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace hd::report {

// A prepared report: the template filled with the data, laid out on pages with the template's
// footer at the foot of each, ready to print, preview or export.
class ReportDocument {
public:
    // Page geometry in points (1/72 inch): A4 unless the device says otherwise.
    static constexpr double kMarginPt = 42.0;       // about 15 mm
    static constexpr double kFooterHeightPt = 24.0;

    ReportDocument();
    ~ReportDocument();
    ReportDocument(ReportDocument&&) noexcept;
    ReportDocument& operator=(ReportDocument&&) noexcept;

    // Reads the template and fills it: 0, or 12 (file name in `error`) when the template is
    // missing, unreadable or has no pages.
    base::ResultCode Prepare(const QString& templateFile, const ReportData& data, base::ResultData& error);
    // The same from a template already read.
    void Prepare(const ReportTemplate& reportTemplate, const ReportData& data);
    // A report saved before as HTML (WriteHtml), shown as it was saved: nothing in it is read as
    // a field again, and it has no footer. 12 when the file cannot be read, 13 when it holds
    // nothing to show (file name in `error`).
    base::ResultCode LoadSaved(const QString& fileName, base::ResultData& error);

    QString Title() const { return m_title; }
    QTextDocument& Document() { return *m_document; }
    // The filled body as an HTML document of its own.
    QString Html() const;

    // Lays the body out for pages of `pageSizePt` and returns the number of pages.
    int Paginate(const QSizeF& pageSizePt);
    int PageCount() const { return m_pages; }
    // Paints pages [from, to] (1-based, clamped) on a device whose page is `pageSizePt`,
    // starting a new device page between them. The device's margins must be 0 (full page).
    void Paint(QPainter& painter, QPagedPaintDevice& device, int from = 1, int to = -1);

    // Exports; false when the file cannot be written (the old file then stays as it was).
    bool WritePdf(const QString& fileName);
    bool WriteHtml(const QString& fileName) const;
    bool WritePlainText(const QString& fileName) const;
    bool WriteCsv(const QString& fileName) const;
    bool WriteOdf(const QString& fileName) const;
    // The texts the exports write.
    QString PlainText() const;
    // The first page at or after `fromPage` (from 1) that shows `text` (case ignored); 0 when
    // none does.
    int FindPage(const QString& text, int fromPage = 1) const;
    QString Csv() const;

private:
    void Lay();

    ReportTemplate m_template;
    ReportData m_data;
    QString m_title;
    QString m_body;
    std::unique_ptr<QTextDocument> m_document;
    QSizeF m_pageSizePt;
    double m_layoutDpi = 96;
    int m_pages = 0;
};

}  // namespace hd::report
