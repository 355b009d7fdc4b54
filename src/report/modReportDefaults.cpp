/*
 * Loads and stores the inspection report's defaults. Registry keys below the operator's user key
 * hold the print options, the column list and the row list for each type. The program information
 * file keeps last sequence numbers and accepted names. LoadReportDefaults reads the headings, then
 * fills the column headers, then the rows, each from the saved layout when it has entries and from
 * the registry otherwise. Rows are placed through SetRowSelected and SetRowOrder, so the selected
 * rows take positions 0, 1, 2 and so on in list order.
 */
#include "report/modReportDefaults.h"

#include <QString>
#include <algorithm>
#include <charconv>

#include "automation/AutomationError.h"
#include "report/modRptResults.h"
#include "select/FeatureTypeCodes.h"
#include "services/RegEntry.h"
#include "services/Trimmed.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

constexpr const char* sequenceSection = "LastSeqUsed";
constexpr const char* namesSection = "SupportFunctions";
constexpr const char* historyKey = "Common\\ISData";
constexpr int historyLimit = 20;
constexpr int idTextLength = 75;

struct TypeWordRange {
    int16_t first;
    int16_t last;
    const char* word;
};

// Ranges are inclusive and scanned in order, so the first range that contains the type gives the
// registry key word.
constexpr TypeWordRange typeWords[] = {
    {ftype::Point, ftype::Point, "Point"},
    {ftype::Plane, ftype::Plane, "Plane"},
    {ftype::Line, ftype::Line, "Line"},
    {ftype::CircleInner, ftype::CircleOuter, "Circle"},
    {ftype::SphereInner, ftype::SphereOuter, "Sphere"},
    {ftype::CylinderInner, ftype::CylinderOuter, "Cylinder"},
    {ftype::ConeInner, ftype::ConeOuter, "Cone"},
    {ftype::EllipseInner, ftype::EllipseOuter, "Ellipse"},
    {ftype::Distance, ftype::Distance, "Distance"},
    {ftype::Width, ftype::WidthInner, "Width"},
    {ftype::RoundSlot, ftype::RoundSlotOuter, "Cparlnf"},
    {ftype::RectangularSlot, ftype::RectangularSlotOuter, "Cparlnr"},
    {ftype::Angle, ftype::Angle, "Angle"},
    {ftype::Parallelism, ftype::Parallelism, "Parallelism"},
    {ftype::Perpendicularity, ftype::Perpendicularity, "Perpendicularity"},
};

std::string defaultsPath(std::string_view userKey) {
    return std::string(userKey) + "\\InspectionDefaults";
}

// The axis letter an axis token stands for in the working plane, or the token itself.
std::string resolveAxisToken(const std::string& token, int16_t workingPlane) {
    // Row p-2 holds the letters for working plane p. For example, plane 3 maps token "1" to "Y"
    // and token "3" to "X".
    static const char* const letters[3][3] = {{"X", "Y", "Z"}, {"Y", "Z", "X"}, {"Z", "X", "Y"}};
    // Only the single characters 1 to 3 are axis tokens. Mnemonics such as "DI" pass through
    // unchanged.
    if (token.size() != 1 || token[0] < '1' || token[0] > '3')
        return token;
    if (workingPlane < 2 || workingPlane > 4)
        return {};  // names no row: skipped
    return letters[workingPlane - 2][token[0] - '1'];
}

ReportHeadings readHeadings(std::string_view userKey) {
    RegEntry reg;
    reg.OpenKey(defaultsPath(userKey) + "\\Headings");
    ReportHeadings h;
    h.featureName = reg.GetBoolean("FeatureName");
    h.featureType = reg.GetBoolean("FeatureType");
    h.seqNum = reg.GetBoolean("SeqNum");
    h.idData = reg.GetBoolean("IDData");
    h.showValues = reg.GetBoolean("DisplayValues");
    // colHead and showGraph stay false unless DisplayValues is set, which keeps the rule that they
    // depend on it.
    if (h.showValues) {
        h.colHead = reg.GetBoolean("ColumnTitles");
        h.showGraph = reg.GetBoolean("FeatureGraph");
    }
    return h;
}

// Trims spaces and parses a leading decimal number, ignoring any trailing characters, so "12abc"
// gives 12. Text that does not start with a number leaves value at 0 and yields 0. A value outside
// the int16_t range raises Overflow.
int16_t leadingInteger(std::string_view text) {
    std::string t(Trimmed(text, " "));
    long long value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range || value > INT16_MAX || value < INT16_MIN)
        throw AutomationError::standard(err::Overflow, "FormInspectionRpt");
    return static_cast<int16_t>(value);
}

void loadColumns(const ReportDefaultsSource& source, const SavedLayout& saved, RptResults& layout,
                 ColumnHeaders& headers) {
    // Every header starts unused, so the headers beyond a short list stay -1.
    headers.fill(-1);
    // Saved columns get the same titles and selected marks as stored ones, so that the column
    // lists never offer a column that is already shown.
    layout.TolMode(source.limitTolerancing ? 1 : 0);
    // A saved column is taken by its index with no duplicate check. An index outside 0 to 6 leaves
    // that header unused.
    if (!saved.columns.empty()) {
        for (size_t k = 0; k < saved.columns.size() && k < headers.size(); ++k) {
            int16_t index = leadingInteger(saved.columns[k]);
            if (index < 0 || index >= RptResults::colCount)
                continue;
            headers[k] = index;
            layout.SetColSelected(index, true);
        }
        return;
    }
    RegEntry reg;
    reg.OpenKey(defaultsPath(source.userKey) + "\\Columns");
    // The tolerancing mode picks the value name: "Limit" under limit tolerancing, "Bilateral"
    // otherwise.
    auto tokens = SplitReportList(reg.GetString(source.limitTolerancing ? "Limit" : "Bilateral"));
    for (size_t k = 0; k < tokens.size() && k < headers.size(); ++k) {
        int16_t index = layout.ColMnemonicToIndex(tokens[k]);
        // A column named twice would be deselected while its other header still shows it.
        if (index < 0 || layout.GetColSelected(index))
            continue;
        headers[k] = index;
        layout.SetColSelected(index, true);
    }
}

// Selects the row and gives it the next place behind the rows placed so far.
void placeRow(RptResults& layout, int16_t index, int16_t& placed) {
    // An invalid index, such as -1 for an unknown mnemonic, takes no place. A row that is already
    // selected takes none either, so a duplicate counts once.
    if (index < 0 || index >= RptResults::rowCount || layout.GetRowSelected(index))
        return;
    layout.SetRowSelected(index, true);
    // The row is still unplaced, so its order is at least placed. The move shifts only unplaced
    // rows, and the rows placed earlier keep positions 0 to placed-1.
    layout.SetRowOrder(index, placed++);
}

void loadRows(const ReportDefaultsSource& source, const SavedLayout& saved, RptResults& layout) {
    // Only the selection is cleared. After placement, the unselected rows end up behind the placed
    // ones, in their earlier relative order.
    for (int16_t i = 0; i < RptResults::rowCount; ++i) layout.SetRowSelected(i, false);
    int16_t placed = 0;
    if (!saved.rows.empty()) {
        for (int16_t index : saved.rows) placeRow(layout, index, placed);
        return;
    }
    std::string word = ReportTypeWord(source.type);
    std::string key = defaultsPath(source.userKey) + (word.empty() ? "" : "\\" + word);
    RegEntry reg;
    reg.OpenKey(key);
    for (const auto& token : SplitReportList(reg.GetString("Rows"))) {
        // Under a working plane outside 2 to 4, an axis token resolves to empty and is skipped.
        std::string mnemonic = resolveAxisToken(token, source.workingPlane);
        if (!mnemonic.empty())
            placeRow(layout, layout.RowMnemonicToIndex(mnemonic), placed);
    }
}

std::string cutToCharacters(const std::string& text, int count) {
    QString q = QString::fromStdString(text);
    if (q.size() <= count)
        return text;
    // count is in UTF-16 units. When the last kept unit is the first half of a pair, the cut moves
    // one unit earlier, so 75 units ending in a high surrogate keep 74.
    int end = count;
    // Keep a character made of two UTF-16 units whole.
    if (q.at(end - 1).isHighSurrogate())
        --end;
    return q.left(end).toStdString();
}

}  // namespace

std::string ReportTypeWord(int16_t type) {
    for (const auto& range : typeWords) {
        if (type >= range.first && type <= range.last)
            return range.word;
    }
    return {};
}

// For example, "X, Y,,DI," gives X, Y, an empty token and DI. The trailing comma stops the loop
// without adding a token.
std::vector<std::string> SplitReportList(std::string_view list) {
    std::vector<std::string> tokens;
    if (list.empty())
        return tokens;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        size_t end = comma == std::string_view::npos ? list.size() : comma;
        tokens.emplace_back(Trimmed(list.substr(start, end - start), " "));
        if (comma == std::string_view::npos || comma + 1 == list.size())
            break;
        start = comma + 1;
    }
    return tokens;
}

ReportHeadings LoadReportDefaults(const ReportDefaultsSource& source, const SavedLayout& saved,
                                  RptResults& layout, ColumnHeaders& headers) {
    ReportHeadings headings = readHeadings(source.userKey);
    loadColumns(source, saved, layout, headers);
    loadRows(source, saved, layout);
    return headings;
}

// featureName, featureType and seqNum are not written, so they keep their stored values.
void SaveReportHeadings(std::string_view userKey, const ReportHeadings& headings) {
    RegEntry reg;
    reg.OpenKey(defaultsPath(userKey) + "\\Headings");
    reg.SetBoolean("IDData", headings.idData);
    reg.SetBoolean("DisplayValues", headings.showValues);
    reg.SetBoolean("ColumnTitles", headings.colHead);
    reg.SetBoolean("FeatureGraph", headings.showGraph);
}

int16_t ReadNextSequenceNumber(std::string_view programFile, int16_t type) {
    std::string section = GetTypeSection(type);
    if (section.empty())
        return 1;
    std::string text(Trimmed(ReadIniString(programFile, sequenceSection, section), " "));
    if (text.empty())
        return 1;
    // This guard keeps last + 1 within the int16_t range: a stored 32767 raises Overflow instead
    // of wrapping.
    int16_t last = leadingInteger(text);
    if (last == INT16_MAX)
        throw AutomationError::standard(err::Overflow, "FormInspectionRpt");
    return static_cast<int16_t>(last + 1);
}

bool WriteLastSequenceNumber(std::string_view programFile, int16_t type, int16_t sequence) {
    std::string section = GetTypeSection(type);
    if (section.empty())
        return true;
    return WriteIniString(programFile, sequenceSection, section, std::to_string(sequence)) != 0;
}

bool IsNameRecorded(std::string_view programFile, std::string_view name, std::string_view kind) {
    // The key is the name followed directly by the kind word, so name "CIR1" and kind "Construct"
    // give "CIR1Construct". Only a stored value of 1, after trimming, counts as recorded.
    std::string key = std::string(name) + std::string(kind);
    return Trimmed(ReadIniString(programFile, namesSection, key), " ") == "1";
}

void RecordName(std::string_view programFile, std::string_view name, std::string_view kind) {
    WriteIniString(programFile, namesSection, std::string(name) + std::string(kind), "1");
}

std::vector<std::string> LoadIdHistory() {
    std::vector<std::string> history;
    RegEntry reg;
    // A missing history key gives an empty list, not an error.
    if (!reg.TestKey(historyKey))
        return history;
    reg.OpenKey(historyKey);
    std::shared_ptr<VariantArray> values;
    int16_t count = reg.QueryValues(values);
    for (int16_t i = 0; i < count; ++i)
        history.push_back(cutToCharacters((*values)(1, i).toString(), idTextLength));
    return history;
}

void UpdateIdHistory(std::vector<std::string>& history, const std::string& text) {
    // A text already in the list is not moved, but the list is still stored again as it is.
    if (std::find(history.begin(), history.end(), text) == history.end()) {
        if (static_cast<int>(history.size()) > historyLimit)
            history.pop_back();
        history.insert(history.begin(), text);
    }
    RegEntry reg;
    if (reg.TestKey(historyKey))
        reg.OpenKey(historyKey);
    else
        reg.CreateKey(historyKey);
    for (size_t j = 0; j < history.size(); ++j) {
        // Two digits at least: MRU00 to MRU20.
        const std::string name = (j < 10 ? "MRU0" : "MRU") + std::to_string(j);
        reg.DeleteValue(name);
        reg.SetString(name, history[j]);
    }
}

}  // namespace quorbel
