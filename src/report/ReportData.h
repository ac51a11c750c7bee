#pragma once

#include "report/ReportDataSet.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace hd::report {

// Everything one run of a report reads: the named data sets, how detail sets hang on their
// master (a detail band lists the detail rows whose key equals the master row's key), the
// variables the program sets and the document title.
class ReportData {
public:
    void AddDataSet(const QString& name, std::shared_ptr<const ReportDataSet> set);
    // Rows of `detail` belong to the row of `master` whose `masterField` equals their `detailField`.
    void LinkDetail(const QString& detail, const QString& master, const QString& masterField,
                    const QString& detailField);
    const ReportDataSet* DataSet(const QString& name) const;

    // A variable as the program sets it: an engine string expression ('text', quotes doubled).
    void SetVariable(const QString& name, const QString& expression) { m_variables.insert(name, expression); }
    const QHash<QString, QString>& Variables() const { return m_variables; }

    QString title;

    struct Link {
        QString detail, master, masterField, detailField;
    };
    const Link* DetailLink(const QString& detail) const;

private:
    QHash<QString, std::shared_ptr<const ReportDataSet>> m_sets;
    std::vector<Link> m_links;
    QHash<QString, QString> m_variables;
};

// 'text' with every apostrophe inside doubled: how a text reaches the report as a string value.
QString QuoteForReport(const QString& text);
// The reverse for a quoted value; a value that is not a quoted string stands for itself.
QString UnquoteReportString(const QString& expression);

}  // namespace hd::report
