#pragma once

#include "report/ReportData.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace hd::report {

// A report template: HTML with a few directives in comments (see resources/Reports/README.txt).
//   <!--var Name = 'text'-->         a variable and the value the template keeps for it
//   <!--band SET--> ... <!--end SET-->  repeated for every row of the data set SET; a band of a
//                                    detail set inside its master's band lists the master
//                                    row's detail rows only; a band never opens inside a
//                                    band of its own data set
//   <!--footer--> ... <!--end footer--> drawn at the foot of every page
// and fields in square brackets: [Variable], [SET.Field], [SET.#] (row number in its band),
// [SET.Field|value=Variable|...|*=Variable] (a value shown as a variable's text),
// [Count(SET)], [Count(SET.Field=value)], [Date], [Time]; in the footer also [Page] and [Pages].
// Every text from data or variables is HTML-escaped; anything else in brackets stays as written.
class ReportTemplate {
public:
    // nullopt when the file cannot be read or holds no body to print.
    static std::optional<ReportTemplate> Load(const QString& fileName);
    static std::optional<ReportTemplate> Parse(const QString& text);

    // The variables with the values the template keeps (string expressions).
    const QHash<QString, QString>& Variables() const { return m_variables; }

    // The body with bands repeated and fields filled; the program's variables take the place
    // of the template's.
    QString ExpandBody(const ReportData& data) const;
    // The footer of page `page` of `pages`; empty when the template has none.
    QString ExpandFooter(const ReportData& data, int page, int pages) const;
    bool HasFooter() const { return !m_footer.empty(); }

    struct Node {
        QString text;              // literal template HTML (empty for a band)
        QString band;              // data set of a band
        std::vector<Node> children;
    };

private:
    std::vector<Node> m_body;
    std::vector<Node> m_footer;
    QHash<QString, QString> m_variables;
};

}  // namespace hd::report
