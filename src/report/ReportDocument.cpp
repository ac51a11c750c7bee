/*
 * Turns a report into a paged QTextDocument and writes it to PDF, HTML, plain text, CSV or ODF.
 * Prepare expands a template body against report data, or LoadSaved takes saved HTML as the body;
 * Lay then builds the document from that body and paginates it for A4. Paint draws a page range
 * onto a paged device, repaginating first when the device's page size differs, and adds the
 * template footer below each page body. The text and CSV exports walk the top level of the
 * laid-out document, turning paragraphs into lines and tables into rows of cells.
 */
#include "report/ReportDocument.h"

#include "base/qt/CsvField.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <functional>

namespace hd::report {
namespace {

// QSaveFile writes to a temporary file and commit replaces the target only if every write
// succeeded, so a failed write leaves any old file unchanged.
bool WriteWhole(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
}

// Selects the cell's whole content; paragraph separators and the two marker characters in the
// selection become line breaks, and the result is trimmed.
QString CellText(const QTextTableCell& cell) {
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, '\n').replace(QChar(0xFDD0), '\n')
        .replace(QChar(0xFDD1), '\n').trimmed();
}

// Walks the top level of the document: every paragraph as one line of one cell, every table
// as its rows of cells.
void Walk(const QTextDocument& document, const std::function<void(const QStringList&)>& line,
          const std::function<void(const std::vector<QStringList>&)>& table) {
    // Only direct children of the root frame are visited: a frame that is not a table is passed
    // over with its contents, and text inside a table is read only through its cells.
    QTextFrame* root = document.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(frame)) {
                std::vector<QStringList> rows;
                for (int r = 0; r < t->rows(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < t->columns(); ++c) {
                        // cellAt on a spanned position returns the spanning cell with its top-left
                        // row and column, so a cell spanning rows also appears only in its top
                        // row, and every row keeps one entry per column.
                        const QTextTableCell cell = t->cellAt(r, c);
                        // A cell spanning columns is written once, in its first column.
                        cells << (cell.column() == c && cell.row() == r ? CellText(cell) : QString());
                    }
                    rows.push_back(cells);
                }
                table(rows);
            }
        } else {
            // Paragraphs that are empty after trimming are dropped, so blank spacer lines do not
            // reach the exports.
            const QString text = it.currentBlock().text().trimmed();
            if (!text.isEmpty()) line({text});
        }
    }
}

}  // namespace

ReportDocument::ReportDocument() : m_document(std::make_unique<QTextDocument>()) {}
// Defined here, where QTextDocument is a complete type, as std::unique_ptr needs for destruction.
ReportDocument::~ReportDocument() = default;
// A moved-from object holds a null m_document until Prepare or LoadSaved runs Lay again; FindPage
// alone handles that state.
ReportDocument::ReportDocument(ReportDocument&&) noexcept = default;
ReportDocument& ReportDocument::operator=(ReportDocument&&) noexcept = default;

base::ResultCode ReportDocument::Prepare(const QString& templateFile, const ReportData& data,
                                         base::ResultData& error) {
    // A template that cannot be loaded leaves the current document as it was.
    const std::optional<ReportTemplate> loaded = ReportTemplate::Load(templateFile);
    if (!loaded) {
        error.fileName = templateFile.toStdString();
        return base::rc::kFileOpen;
    }
    Prepare(*loaded, data);
    return base::rc::kOk;
}

void ReportDocument::Prepare(const ReportTemplate& reportTemplate, const ReportData& data) {
    // Template and data are kept because Paint expands the footer again for each page, with its
    // number and the page count.
    m_template = reportTemplate;
    m_data = data;
    m_title = data.title;
    // The body is expanded once here; repagination later reuses the document built from it.
    m_body = m_template.ExpandBody(m_data);
    Lay();
}

base::ResultCode ReportDocument::LoadSaved(const QString& fileName, base::ResultData& error) {
    // Set before any check, so both failure codes carry the file name.
    error.fileName = fileName.toStdString();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return base::rc::kFileOpen;
    const QString html = QString::fromUtf8(file.readAll());
    // A throwaway document checks that the HTML renders visible text before anything in this
    // object changes.
    QTextDocument probe;
    probe.setHtml(html);
    if (probe.toPlainText().trimmed().isEmpty()) return base::rc::kFileFormat;
    // Clearing the template and data drops the previous report's footer and fields, so the saved
    // HTML is shown by itself.
    m_template = ReportTemplate();
    m_data = ReportData();
    m_body = html;
    m_title = probe.metaInformation(QTextDocument::DocumentTitle);
    // The fallback title is the file name without its last suffix: "sales.q1.html" gives
    // "sales.q1".
    if (m_title.isEmpty()) m_title = QFileInfo(fileName).completeBaseName();
    Lay();
    return base::rc::kOk;
}

void ReportDocument::Lay() {
    // A fresh document on each call, so nothing from an earlier layout remains.
    m_document = std::make_unique<QTextDocument>();
    m_document->setHtml(m_body);
    m_document->setMetaInformation(QTextDocument::DocumentTitle, m_title);
    // Margins are applied by Paginate and Paint, in points, so the document itself has none.
    m_document->setDocumentMargin(0);
    // Without a paint device of its own the document is laid out at the screen's resolution.
    m_layoutDpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
    // Every lay starts at A4; Paint repaginates later if the device's page differs.
    Paginate(QPageSize(QPageSize::A4).size(QPageSize::Point));
}

QString ReportDocument::Html() const {
    // A body that already is a full HTML document, as after LoadSaved, is returned unwrapped.
    if (m_body.contains("<html", Qt::CaseInsensitive)) return m_body;
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + m_title.toHtmlEscaped() +
           "</title></head><body>\n" + m_body + "\n</body></html>\n";
}

int ReportDocument::FindPage(const QString& text, int fromPage) const {
    if (text.isEmpty() || !m_document) return 0;
    const double pageHeight = m_document->pageSize().height();
    QTextCursor cursor(m_document.get());
    for (;;) {
        // find without flags ignores case and continues after the previous match, so each turn
        // reaches the next occurrence.
        cursor = m_document->find(text, cursor);
        if (cursor.isNull()) return 0;
        // The page of the line the match starts on.
        const QTextBlock block = cursor.block();
        const QRectF blockRect = m_document->documentLayout()->blockBoundingRect(block);
        double y = blockRect.top();
        if (const QTextLayout* layout = block.layout()) {
            const QTextLine line = layout->lineForTextPosition(cursor.selectionStart() - block.position());
            if (line.isValid()) y += line.y();
        }
        // Layout y divided by body height: with a height of 978.7, a match at y 2000 is on page 3.
        const int page = pageHeight > 0 ? static_cast<int>(y / pageHeight) + 1 : 1;
        // Matches on earlier pages are skipped; the page returned never exceeds the page count.
        if (page >= fromPage) return std::min(page, m_pages);
    }
}

int ReportDocument::Paginate(const QSizeF& pageSizePt) {
    m_pageSizePt = pageSizePt;
    // Layout units are pixels at the layout DPI while points are 1/72 inch, hence this factor.
    const double scale = m_layoutDpi / 72.0;
    const double footer = m_template.HasFooter() ? kFooterHeightPt : 0;
    // With A4 at 595 × 842 pt, 42 pt margins, a 24 pt footer and 96 DPI (scale 1.333), the body is
    // 511 × 734 pt, about 681.3 × 978.7 layout units.
    const QSizeF body((pageSizePt.width() - 2 * kMarginPt) * scale,
                      (pageSizePt.height() - 2 * kMarginPt - footer) * scale);
    m_document->setPageSize(body);
    // Never below 1, so an empty document still has one page to paint.
    m_pages = std::max(1, m_document->pageCount());
    return m_pages;
}

void ReportDocument::Paint(QPainter& painter, QPagedPaintDevice& device, int from, int to) {
    const QSizeF pagePt = device.pageLayout().fullRectPoints().size();
    // Repaginating here changes m_pageSizePt and m_pages for later calls too, FindPage and
    // PageCount included.
    if (pagePt != m_pageSizePt) Paginate(pagePt);
    // With 5 pages, from 0 becomes 1 and to -1 becomes 5; to 2 with from 3 becomes 3.
    from = std::clamp(from, 1, m_pages);
    to = to < 1 ? m_pages : std::clamp(to, from, m_pages);
    // Layout units to device pixels.
    const double toDevice = device.logicalDpiY() / m_layoutDpi;
    const double scale = m_layoutDpi / 72.0;
    const QSizeF body = m_document->pageSize();
    for (int page = from; page <= to; ++page) {
        // The device starts on its first page, so a new one is needed only between pages.
        if (page > from) device.newPage();
        painter.save();
        // After this scale all coordinates are layout units; the translation then moves the origin
        // to the top-left margin.
        painter.scale(toDevice, toDevice);
        painter.translate(kMarginPt * scale, kMarginPt * scale);
        painter.save();
        const QRectF visible(0, (page - 1) * body.height(), body.width(), body.height());
        // The clip is set before shifting, so it stays on the page body while the document moves
        // up by the pages above it.
        painter.setClipRect(QRectF(QPointF(0, 0), body));
        painter.translate(0, -visible.top());
        QAbstractTextDocumentLayout::PaintContext context;
        // Limits the layout's drawing to this page's slice of the document.
        context.clip = visible;
        // Text is drawn black whatever the application's palette.
        context.palette.setColor(QPalette::Text, Qt::black);
        m_document->documentLayout()->draw(&painter, context);
        // Undoes the clip and shift, leaving the origin at the body's top-left for the footer.
        painter.restore();
        if (m_template.HasFooter()) {
            QTextDocument footer;
            footer.setDefaultFont(m_document->defaultFont());
            footer.setDocumentMargin(0);
            // Built per page because the footer HTML is expanded with this page's number and the
            // page count.
            footer.setHtml(m_template.ExpandFooter(m_data, page, m_pages));
            footer.setTextWidth(body.width());
            // Moves below the body, then down by the unused part of the footer band, so the
            // footer's last line sits at the band's bottom.
            painter.translate(0, body.height() + (kFooterHeightPt * scale - footer.size().height()));
            QAbstractTextDocumentLayout::PaintContext footerContext;
            footerContext.palette.setColor(QPalette::Text, Qt::black);
            footer.documentLayout()->draw(&painter, footerContext);
        }
        // Balances the save before scaling, so each page starts from the caller's painter state.
        painter.restore();
    }
}

bool ReportDocument::WritePdf(const QString& fileName) {
    // Written beside the target and renamed over it only when complete.
    const QString partial = fileName + ".part";
    {
        // The writer's scope closes before the size check and the renames, so the file is complete
        // by then.
        QPdfWriter writer(partial);
        writer.setTitle(m_title);
        writer.setCreator("HandsetDesk");
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Zero margins because Paint places the margins itself and needs a full-page device.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter;
        if (!painter.begin(&writer)) {
            QFile::remove(partial);
            return false;
        }
        Paint(painter, writer);
        // A write that failed on the way (a full disk) must not replace the old file.
        if (!painter.end()) {
            QFile::remove(partial);
            return false;
        }
    }
    // An empty output counts as failure and never replaces the target.
    if (QFileInfo(partial).size() == 0) {
        QFile::remove(partial);
        return false;
    }
    // A backup left from an earlier run is removed first, so the rename below can use its name.
    QFile::remove(fileName + ".old");
    // The existing file is moved aside, not deleted, so it can be put back if the final rename
    // fails.
    if (QFileInfo::exists(fileName) && !QFile::rename(fileName, fileName + ".old")) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, fileName)) {
        // Puts the previous file back under its own name.
        QFile::rename(fileName + ".old", fileName);
        QFile::remove(partial);
        return false;
    }
    // The backup goes only after the new file is in place.
    QFile::remove(fileName + ".old");
    return true;
}

// The HTML is written as UTF-8, the charset Html declares when it wraps the body.
bool ReportDocument::WriteHtml(const QString& fileName) const { return WriteWhole(fileName, Html().toUtf8()); }

QString ReportDocument::PlainText() const {
    QString out;
    Walk(
        *m_document, [&out](const QStringList& cells) { out += cells.join(' ') + '\n'; },
        [&out](const std::vector<QStringList>& rows) {
            // Columns as wide as their widest line, framed with pseudo-graphics.
            std::vector<int> widths;
            for (const QStringList& row : rows) {
                // widths grows to the longest row, so rows with fewer cells share the same
                // columns.
                widths.resize(std::max<std::size_t>(widths.size(), static_cast<std::size_t>(row.size())));
                for (int c = 0; c < row.size(); ++c) {
                    for (const QString& part : row[c].split('\n')) {
                        widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)],
                                                                       static_cast<int>(part.size()));
                    }
                }
            }
            QString rule = "+";
            // Widths 3 and 5 give "+-----+-------+": each column gets one space of padding on both
            // sides.
            for (int w : widths) rule += QString(w + 2, '-') + '+';
            out += rule + '\n';
            for (const QStringList& row : rows) {
                std::vector<QStringList> lines;
                // A row is as tall as its tallest cell; a cell "a\nbc" makes it two text lines.
                int height = 1;
                for (const QString& cell : row) {
                    lines.push_back(cell.split('\n'));
                    height = std::max(height, static_cast<int>(lines.back().size()));
                }
                for (int l = 0; l < height; ++l) {
                    QString text = "|";
                    for (std::size_t c = 0; c < widths.size(); ++c) {
                        // Missing cells and lines past a cell's end print as blanks of the
                        // column's width.
                        const QString part = c < lines.size() && l < lines[c].size() ? lines[c][l] : QString();
                        text += ' ' + part.leftJustified(widths[c]) + " |";
                    }
                    out += text + '\n';
                }
                out += rule + '\n';
            }
        });
    return out;
}

QString ReportDocument::Csv() const {
    QString out;
    auto line = [&out](const QStringList& cells) {
        QStringList fields;
        // Each field passes through base::CsvField with ';' as the separator; every line ends in
        // CR LF.
        for (const QString& cell : cells) fields << base::CsvField(cell, QLatin1Char(';'));
        out += fields.join(';') + "\r\n";
    };
    // Each table row becomes one CSV line and each paragraph a one-field line, in document order.
    Walk(*m_document, line, [&line](const std::vector<QStringList>& rows) {
        for (const QStringList& row : rows) line(row);
    });
    return out;
}

bool ReportDocument::WritePlainText(const QString& fileName) const { return WriteWhole(fileName, PlainText().toUtf8()); }

bool ReportDocument::WriteCsv(const QString& fileName) const { return WriteWhole(fileName, Csv().toUtf8()); }

bool ReportDocument::WriteOdf(const QString& fileName) const {
    // The ODF writer closes its device, which a save file must not be: it writes to memory.
    QBuffer buffer;
    // Opened before the writer is made, so it writes into an open device.
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "ODF");
    if (!writer.write(m_document.get())) return false;
    // buffer.data() holds the whole ODF output once write has returned.
    return WriteWhole(fileName, buffer.data());
}

}  // namespace hd::report
