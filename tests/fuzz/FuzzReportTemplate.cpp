// The report template reader on arbitrary text, then filled with data holding markup: whatever
// the template, no data text reaches the page unescaped.
#include "report/ReportTemplate.h"
#include "report/TableDataSet.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Give most inputs a band so the repetition and fields are exercised.
    const QString withBand = (size > 0 && (data[0] & 1)) ? "<!--band S-->" + text + "[S.A][S.#]<!--end S-->" : text;
    const auto reportTemplate = hd::report::ReportTemplate::Parse(withBand);
    if (!reportTemplate) return 0;
    hd::report::ReportData reportData;
    auto set = std::make_shared<hd::report::TableDataSet>(QStringList{"A", "B"});
    set->AddRow({"<script>x</script>", "1"});
    set->AddRow({"a&b", "2"});
    reportData.AddDataSet("S", set);
    reportData.SetVariable("V", "'<i>'");
    const QString body = reportTemplate->ExpandBody(reportData);
    if (!text.contains("<script>") && body.contains("<script>")) __builtin_trap();
    reportTemplate->ExpandFooter(reportData, 1, 2);
    return 0;
}
