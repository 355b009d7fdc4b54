/*
 * Writes an inspection report as CSV text: a heading line, then one line for each report line of
 * each page, each starting with the page's feature name, type, sequence number and identification.
 * Fields that contain a separator, quote or line break are quoted, with inner quotes doubled, and
 * lines end in CRLF. writeInspectionReportCsv builds the whole text first, then writes it through
 * QSaveFile and returns an error message or an empty string.
 */
#include "ReportCsv.h"

#include <QSaveFile>
#include <algorithm>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/HostNumber.h"

namespace quorbel {

namespace {

constexpr char Separator = ',';
constexpr std::string_view LineEnd = "\r\n";

// Plain text passes unchanged. 1,5 becomes "1,5", and a"b becomes "a""b".
std::string field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void appendLine(std::string& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += Separator;
        out += field(fields[i]);
    }
    out += LineEnd;
}

// Five fixed titles come first, then one per report column, whose titles depend on whether the
// report uses limit tolerancing.
std::vector<std::string> heading(const InspectionReport& report, const ReportWords& words) {
    std::vector<std::string> fields{words.featureName, words.featureType, words.sequenceNumber,
                                    words.identification, words.characteristic};
    for (int c = 0; c < ReportTable::Columns; ++c)
        fields.push_back(words.columnTitle(c, report.limitTolerancing));
    return fields;
}

std::vector<std::string> pageFields(const ReportPage& page, const ReportWords& words) {
    // Sequence numbers of 0 or less print as an empty field.
    return {page.featureName, words.typeName(page.type),
            page.sequenceNumber > 0 ? std::to_string(page.sequenceNumber) : std::string(),
            page.identification};
}

std::vector<std::string> lineFields(const ReportPage& page, const ReportLine& line) {
    std::vector<std::string> fields{line.characteristic};
    for (int c = 0; c < ReportTable::Columns; ++c) {
        // A cell is printed only when the page layout lists its column and the line has a value
        // there. Otherwise the field is empty, so every line keeps the heading's field count.
        const bool printed = std::find(page.layout.columns.begin(), page.layout.columns.end(), c) !=
                             page.layout.columns.end();
        const std::optional<double> value = line.cell(c);
        fields.push_back(printed && value ? HostNumber(*value) : std::string());
    }
    return fields;
}

}  // namespace

std::string inspectionReportCsv(const InspectionReport& report, const ReportWords& words) {
    std::string out;
    appendLine(out, heading(report, words));
    for (const ReportPage& page : report.pages) {
        const std::vector<std::string> first = pageFields(page, words);
        // A page without lines still gets one line: its four page fields, padded with an empty
        // characteristic and empty column fields to the heading's width.
        if (page.lines.empty()) {
            std::vector<std::string> fields = first;
            fields.resize(first.size() + 1 + ReportTable::Columns);
            appendLine(out, fields);
        }
        for (const ReportLine& line : page.lines) {
            std::vector<std::string> fields = first;
            for (std::string& f : lineFields(page, line)) fields.push_back(std::move(f));
            appendLine(out, fields);
        }
    }
    return out;
}

QString writeInspectionReportCsv(const InspectionReport& report, const ReportWords& words,
                                 const QString& path) {
    std::string text;
    try {
        // An AutomationError raised while building the text is returned as a message before any
        // file is opened.
        text = inspectionReportCsv(report, words);
    } catch (const AutomationError& e) {
        return QString("The report holds a value that cannot be written: %1")
            .arg(QString::fromStdString(e.description()));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return QString("%1 cannot be written: %2").arg(path, file.errorString());
    return {};
}

}  // namespace quorbel
