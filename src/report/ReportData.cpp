/*
 * Stores a report's named data sets and master-detail links, and converts texts to and from the
 * report engine's quoted string form. Sets live in a hash by name and links in a list in the order
 * they were added; lookups return raw pointers into that storage.
 */
#include "report/ReportData.h"

namespace hd::report {

// Adding under a name already used replaces the earlier set, since QHash::insert overwrites.
void ReportData::AddDataSet(const QString& name, std::shared_ptr<const ReportDataSet> set) {
    m_sets.insert(name, std::move(set));
}

void ReportData::LinkDetail(const QString& detail, const QString& master, const QString& masterField,
                            const QString& detailField) {
    // Neither set has to exist yet; a second link for the same detail is stored, but DetailLink
    // only finds the first.
    m_links.push_back({detail, master, masterField, detailField});
}

// The pointer is owned by the stored shared_ptr; null for an unknown name.
const ReportDataSet* ReportData::DataSet(const QString& name) const {
    const auto it = m_sets.constFind(name);
    return it == m_sets.constEnd() ? nullptr : it->get();
}

// Linear search; the result points into m_links, so it stays valid only until the next LinkDetail
// may reallocate the vector.
const ReportData::Link* ReportData::DetailLink(const QString& detail) const {
    for (const Link& link : m_links) {
        if (link.detail == detail) return &link;
    }
    return nullptr;
}

// Apostrophes are doubled, then the whole is wrapped: it's becomes 'it''s'.
QString QuoteForReport(const QString& text) {
    QString quoted = text;
    quoted.replace('\'', "''");
    return '\'' + quoted + '\'';
}

QString UnquoteReportString(const QString& expression) {
    const QString trimmed = expression.trimmed();
    // Text not wrapped in apostrophes, a lone "'" included, comes back trimmed but otherwise as
    // given.
    if (trimmed.size() < 2 || !trimmed.startsWith('\'') || !trimmed.endsWith('\'')) return trimmed;
    QString text;
    const QString inner = trimmed.mid(1, trimmed.size() - 2);
    for (int i = 0; i < inner.size(); ++i) {
        text += inner[i];
        // A doubled apostrophe yields one, so 'it''s' gives it's; a single apostrophe inside is
        // kept as it is.
        if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
    return text;
}

}  // namespace hd::report
