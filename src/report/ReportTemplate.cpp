/*
 * Parses HTML report templates into a tree of literal text and repeated bands, and expands that
 * tree against report data. Parse splits the text at comment directives, keeping a stack of open
 * bands, and stores the body, the footer and the template's variables. ExpandBody and ExpandFooter
 * each build a fresh Scope that merges the template's variables with the program's, then walk the
 * nodes. Each band sets its data set's current row while its children expand. Bracketed fields are
 * then resolved against those open rows, the variables, or counts over whole data sets.
 */
#include "report/ReportTemplate.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace hd::report {
namespace {

// What the expansion knows while it runs: the bands entered, each at its current row.
struct Scope {
    const ReportData& data;
    // Program values replace template values of the same name.
    QHash<QString, QString> variables;  // unquoted values
    QHash<QString, int> currentRow;     // band -> row
    // Counts only the rows the band actually emits, so a filtered detail band numbers 1, 2, 3 even
    // when its rows sit at indexes 4, 9 and 12.
    QHash<QString, int> lineNumber;     // band -> 1-based line within the band
    int page = 0;
    int pages = 0;
    bool footer = false;
};

QString FieldText(const Scope& scope, const QString& set, const QString& field, bool& known) {
    known = false;
    const ReportDataSet* dataSet = scope.data.DataSet(set);
    const auto row = scope.currentRow.constFind(set);
    // A set whose band is not open has no current row, so its fields stay unexpanded outside the
    // band.
    if (!dataSet || row == scope.currentRow.constEnd()) return {};
    if (field == "#") {
        known = true;
        return QString::number(scope.lineNumber.value(set));
    }
    const int index = dataSet->FieldIndex(field);
    if (index < 0) return {};
    known = true;
    return dataSet->Text(*row, index);
}

int CountRows(const Scope& scope, const QString& argument, bool& known) {
    known = false;
    // Example: "Phones.Type = 1" splits at the first dot into the set "Phones" and the condition
    // "Type = 1". The field and value are trimmed, and each row whose text equals "1" exactly is
    // counted. The count always runs over the whole set, not just the rows of an open band.
    const int dot = argument.indexOf('.');
    const QString set = (dot < 0 ? argument : argument.left(dot)).trimmed();
    const ReportDataSet* dataSet = scope.data.DataSet(set);
    if (!dataSet) return 0;
    if (dot < 0) {
        known = true;
        return dataSet->RowCount();
    }
    const QString condition = argument.mid(dot + 1);
    const int eq = condition.indexOf('=');
    // A condition without '=', or one naming an unknown field, leaves known false, so the bracket
    // is shown as written.
    if (eq < 0) return 0;
    const int field = dataSet->FieldIndex(condition.left(eq).trimmed());
    if (field < 0) return 0;
    const QString value = condition.mid(eq + 1).trimmed();
    known = true;
    int count = 0;
    for (int r = 0; r < dataSet->RowCount(); ++r) count += dataSet->Text(r, field) == value ? 1 : 0;
    return count;
}

// The text of one bracketed field, or nullopt when it is not one of ours.
std::optional<QString> Evaluate(const Scope& scope, const QString& expression) {
    static const QRegularExpression countRe(QStringLiteral("^Count\\(([^()]*)\\)$"));
    const QString e = expression.trimmed();
    if (const auto m = countRe.match(e); m.hasMatch()) {
        bool known = false;
        const int count = CountRows(scope, m.captured(1), known);
        return known ? std::optional<QString>(QString::number(count)) : std::nullopt;
    }
    if (e == "Date") return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    if (e == "Time") return QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
    // Page and Pages are recognized only in the footer; elsewhere they fall through to the
    // variable lookup below.
    if (scope.footer && e == "Page") return QString::number(scope.page);
    if (scope.footer && e == "Pages") return QString::number(scope.pages);
    QStringList parts = e.split('|');
    const QString head = parts.takeFirst().trimmed();
    const int dot = head.indexOf('.');
    if (dot < 0) {
        const auto it = scope.variables.constFind(head);
        // A plain name followed by '|' mappings is rejected, since mappings apply only to fields.
        return it == scope.variables.constEnd() || !parts.isEmpty() ? std::nullopt : std::optional<QString>(*it);
    }
    bool known = false;
    const QString value = FieldText(scope, head.left(dot), head.mid(dot + 1), known);
    if (!known) return std::nullopt;
    // value=Variable pairs; "*" matches anything; a target that is no variable is its own text.
    for (const QString& pair : parts) {
        const int eq = pair.indexOf('=');
        if (eq < 0) continue;
        const QString match = pair.left(eq).trimmed();
        // Pairs are tried in order and the first match wins, so a "*" placed early hides the pairs
        // after it. Example: for value "2", "[T.Kind|1=A|2=B|*=C]" gives the text of variable B,
        // or "B" itself when no variable B exists.
        if (match != "*" && match != value) continue;
        const QString target = pair.mid(eq + 1).trimmed();
        return scope.variables.value(target, target);
    }
    return value;
}

QString ExpandText(const Scope& scope, const QString& html) {
    // The pattern excludes brackets and angle brackets, so a match never spans an HTML tag or
    // nested brackets.
    static const QRegularExpression fieldRe(QStringLiteral("\\[([^\\[\\]<>]+)\\]"));
    QString out;
    int last = 0;
    auto it = fieldRe.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const std::optional<QString> value = Evaluate(scope, m.captured(1));
        // An unknown expression is skipped here and later copied along with the surrounding
        // literal, so it stays exactly as written.
        if (!value) continue;
        out += html.mid(last, m.capturedStart() - last);
        // Only substituted values are escaped; the template's own HTML is copied unchanged.
        out += value->toHtmlEscaped();
        last = m.capturedEnd();
    }
    out += html.mid(last);
    return out;
}

void ExpandNodes(Scope& scope, const std::vector<ReportTemplate::Node>& nodes, QString& out);

void ExpandBand(Scope& scope, const ReportTemplate::Node& band, QString& out) {
    const ReportDataSet* set = scope.data.DataSet(band.band);
    if (!set) return;
    // A detail band inside its master's band takes the rows whose key equals the master's.
    const ReportData::Link* link = scope.data.DetailLink(band.band);
    int keyField = -1;
    QString key;
    // The filter applies only while the master's band is open; a detail band placed anywhere else
    // lists all of its rows.
    if (link && scope.currentRow.contains(link->master)) {
        const ReportDataSet* master = scope.data.DataSet(link->master);
        keyField = set->FieldIndex(link->detailField);
        const int masterField = master ? master->FieldIndex(link->masterField) : -1;
        // A link naming a field that either set lacks makes the band emit nothing.
        if (keyField < 0 || masterField < 0) return;
        key = master->Text(scope.currentRow.value(link->master), masterField);
    }
    int line = 0;
    for (int row = 0; row < set->RowCount(); ++row) {
        if (keyField >= 0 && set->Text(row, keyField) != key) continue;
        scope.currentRow.insert(band.band, row);
        scope.lineNumber.insert(band.band, ++line);
        ExpandNodes(scope, band.children, out);
    }
    // Dropping the entries after the last row makes the set's fields unknown again outside the
    // band. Because Parse forbids a band inside a band of its own set, no outer row of the same
    // set is lost here.
    scope.currentRow.remove(band.band);
    scope.lineNumber.remove(band.band);
}

void ExpandNodes(Scope& scope, const std::vector<ReportTemplate::Node>& nodes, QString& out) {
    for (const auto& node : nodes) {
        if (node.band.isEmpty()) out += ExpandText(scope, node.text);
        else ExpandBand(scope, node, out);
    }
}

Scope MakeScope(const ReportData& data, const QHash<QString, QString>& templateVariables) {
    Scope scope{data, {}, {}, {}, 0, 0, false};
    for (auto it = templateVariables.constBegin(); it != templateVariables.constEnd(); ++it) {
        // Template variables go in first, so the program's variables overwrite any with the same
        // name.
        scope.variables.insert(it.key(), UnquoteReportString(it.value()));
    }
    for (auto it = data.Variables().constBegin(); it != data.Variables().constEnd(); ++it) {
        scope.variables.insert(it.key(), UnquoteReportString(it.value()));
    }
    return scope;
}

}  // namespace

std::optional<ReportTemplate> ReportTemplate::Load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return Parse(QString::fromUtf8(file.readAll()));
}

std::optional<ReportTemplate> ReportTemplate::Parse(const QString& text) {
    // The lazy match ends each directive at the first "-->", and the option lets a directive span
    // several lines.
    static const QRegularExpression directiveRe(
        QStringLiteral("<!--\\s*(var|band|end|footer)\\b\\s*(.*?)\\s*-->"),
        QRegularExpression::DotMatchesEverythingOption);
    ReportTemplate result;
    // The open bands and sections as a stack of child lists.
    std::vector<std::vector<Node>*> stack{&result.m_body};
    // This runs parallel to stack: the first entry is empty while the body is read and "footer"
    // while the footer is read; the rest are the open band names.
    std::vector<QString> open{QString()};
    int last = 0;
    auto append = [&](const QString& literal) {
        // Literal text goes into the child list on top, which is the innermost open band or the
        // current section; empty pieces between adjacent directives are dropped.
        if (!literal.isEmpty()) stack.back()->push_back(Node{literal, {}, {}});
    };
    auto it = directiveRe.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        append(text.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
        const QString kind = m.captured(1);
        const QString argument = m.captured(2);
        if (kind == "var") {
            const int eq = argument.indexOf('=');
            // A var without '=', or with nothing before it, is ignored; a repeated name keeps the
            // last value.
            if (eq > 0) result.m_variables.insert(argument.left(eq).trimmed(), argument.mid(eq + 1).trimmed());
        } else if (kind == "band") {
            if (argument.isEmpty()) return std::nullopt;
            // A band inside a band of its own data set would repeat the set once for each of its
            // rows, level by level (rows to the power of the depth), and lose the outer row when
            // it ends. open[0] is the body or footer section, the rest are the open bands.
            if (std::find(open.begin() + 1, open.end(), argument) != open.end()) return std::nullopt;
            stack.back()->push_back(Node{{}, argument, {}});
            stack.push_back(&stack.back()->back().children);
            open.push_back(argument);
        } else if (kind == "footer") {
            // A footer may start only outside every band, and only while no footer content has
            // been stored yet.
            if (stack.size() != 1 || !result.m_footer.empty()) return std::nullopt;
            stack.back() = &result.m_footer;
            open.back() = "footer";
        } else {  // end
            // The argument must name the innermost open band, so closing an outer band first fails
            // the whole parse.
            if (stack.size() > 1 && open.back() == argument) {
                stack.pop_back();
                open.pop_back();
            } else if (stack.size() == 1 && open.back() == "footer" && argument == "footer") {
                stack.back() = &result.m_body;
                open.back().clear();
            } else {
                return std::nullopt;  // an end that closes nothing open
            }
        }
    }
    append(text.mid(last));
    // A band or footer still open at the end of the text fails the parse.
    if (stack.size() != 1 || !open.back().isEmpty()) return std::nullopt;
    // A body of nothing but white space has no page to print.
    bool printable = false;
    // A band counts as printable even if its data set later turns out empty.
    for (const Node& node : result.m_body) printable = printable || !node.band.isEmpty() || !node.text.trimmed().isEmpty();
    if (!printable) return std::nullopt;
    return result;
}

QString ReportTemplate::ExpandBody(const ReportData& data) const {
    Scope scope = MakeScope(data, m_variables);
    QString out;
    ExpandNodes(scope, m_body, out);
    return out;
}

QString ReportTemplate::ExpandFooter(const ReportData& data, int page, int pages) const {
    // Each call builds a new scope, so a page's footer never sees row state from the body or from
    // another page.
    Scope scope = MakeScope(data, m_variables);
    scope.footer = true;
    scope.page = page;
    scope.pages = pages;
    QString out;
    ExpandNodes(scope, m_footer, out);
    return out;
}

}  // namespace hd::report
