/*
 * Collects a scenario run's events as JSON and renders them as one document. The add methods stamp
 * each event with atCall, the host-call count at that moment, and buffer it. In contrast, calls,
 * posted and accumulators read the shared HostModel only when render runs, so they show its state
 * at the end. render assembles every section, adds the optional ones only when they were set, and
 * passes the whole tree through scrub_ before serialising it.
 */
#include "Transcript.h"

#include <QFile>
#include <QJsonDocument>
#include <cmath>

#include "automation/VariantArray.h"

namespace quorbel {

QJsonValue toJson(const Variant& value) {
    switch (value.type()) {
        case VarType::Int16:
        case VarType::Int32:
            return value.toInt32();
        case VarType::Double:
            return value.toDouble();
        case VarType::Bool:
            return value.toBool();
        case VarType::String:
            return QString::fromStdString(value.toString());
        default:
            // Other variant types fall back to renderVariant's text, so no value is dropped from
            // the transcript.
            return QString::fromStdString(renderVariant(value));
    }
}

Transcript::Transcript(std::shared_ptr<HostModel> model,
                       std::function<std::string(std::string)> scrub)
    : model_(std::move(model)), scrub_(std::move(scrub)) {}

void Transcript::addDialog(QJsonObject dialog) {
    dialog["atCall"] = atCall();
    dialogs_.append(dialog);
}

size_t Transcript::addMessage(QJsonObject message) {
    message["atCall"] = atCall();
    messages_.push_back(std::move(message));
    // The index stays valid because messages_ only grows; updateMessage later merges fields into
    // that entry.
    return messages_.size() - 1;
}

void Transcript::updateMessage(size_t index, const QJsonObject& fields) {
    // Each key in fields overwrites or adds to the stored message; at() throws std::out_of_range
    // for an index that addMessage never returned.
    for (auto it = fields.begin(); it != fields.end(); ++it) messages_.at(index)[it.key()] = *it;
}

void Transcript::addAction(int index, const QString& description) {
    actions_.append(QJsonObject{{"action", index}, {"did", description}, {"atCall", atCall()}});
}

void Transcript::addInspection(QJsonObject inspection) {
    inspection["atCall"] = atCall();
    inspections_.append(inspection);
}

void Transcript::addReport(QJsonObject report) {
    report["atCall"] = atCall();
    reports_.append(report);
}

void Transcript::addHelp(const std::string& fileName, int32_t contextId) {
    help_.append(QJsonObject{{"file", QString::fromStdString(fileName)},
                             {"contextId", contextId},
                             {"atCall", atCall()}});
}

QJsonArray Transcript::calls() const {
    QJsonArray out;
    for (const HostCall& call : model_->calls) {
        std::string line = call.describe();
        // An error takes precedence over the result, and a result that is empty or "Empty" is left
        // off, so such a call shows only its description.
        if (call.error)
            line += " raised " + std::to_string(*call.error);
        else if (!call.result.empty() && call.result != "Empty")
            line += " -> " + call.result;
        out.append(QString::fromStdString(line));
    }
    return out;
}

QJsonArray Transcript::posted() const {
    QJsonArray out;
    for (const PostedInstruction& p : model_->posted)
        out.append(QString("%1  S0=%2").arg(QString::fromStdString(p.text)).arg(p.status));
    return out;
}

QJsonArray Transcript::accumulators() const {
    QJsonArray out;
    for (const std::vector<Variant>& accumulator : model_->accumulators) {
        QJsonArray elements;
        for (const Variant& v : accumulator) elements.append(toJson(v));
        out.append(elements);
    }
    return out;
}

QJsonValue Transcript::registryChanges() const {
    try {
        // Called only when registryBefore_ is set; a failed read becomes a text in the transcript
        // instead of stopping render.
        return RegistryChanges(*registryBefore_, ReadVendorValues());
    } catch (const std::exception& e) {
        return QString("the registry cannot be read: ") + e.what();
    }
}

// The rows that hold anything, by DA index, rounded to six decimals so that the last bits of a
// fit never show.
QJsonObject Transcript::reportTable() const {
    QJsonObject rows;
    for (int row = 0; row < ReportTable::Rows; ++row) {
        QJsonArray values;
        bool any = false;
        for (int column = 0; column < ReportTable::Columns; ++column) {
            // Rounding to 1e-6 turns 0.1234564 into 0.123456, and -1e-9 rounds to -0, which
            // compares equal to 0 and is then written as 0.0.
            double v = std::round(model_->report.at(row, column) * 1e6) / 1e6;
            any = any || v != 0;
            values.append(v == 0 ? 0.0 : v);  // no -0
        }
        if (any)
            rows[QString::number(row)] = values;
    }
    return QJsonObject{{"feature", model_->reportFeature.empty()
                                       ? QJsonValue(QJsonValue::Null)
                                       : QJsonValue(QString::fromStdString(model_->reportFeature))},
                       {"rows", rows}};
}

// A text file as its lines and how they end; null when it does not exist.
QJsonValue Transcript::fileLines(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return QJsonValue::Null;
    const QByteArray bytes = f.readAll();
    QJsonArray lines;
    bool allCrLf = true;
    qsizetype start = 0;
    // Splits on \n and strips one trailing \r. For "a\r\nb" this gives ["a", "b"] with crlf false,
    // because the last line has no newline; an empty file gives no lines and crlf true.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        QByteArray line = bytes.mid(start, end < 0 ? -1 : end - start);
        if (end < 0 || !line.endsWith('\r'))
            allCrLf = false;
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromUtf8(line));
        start = end < 0 ? bytes.size() : end + 1;
    }
    return QJsonObject{{"lines", lines}, {"crlf", allCrLf}};
}

QJsonValue Transcript::scrubbed(const QJsonValue& value) const {
    if (value.isString())
        return QString::fromStdString(scrub_(value.toString().toStdString()));
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray()) out.append(scrubbed(v));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject o = value.toObject();
        // Only values pass through scrub_; object keys are kept as they are.
        for (auto it = o.begin(); it != o.end(); ++it) out[it.key()] = scrubbed(*it);
        return out;
    }
    return value;
}

QByteArray Transcript::render() const {
    QJsonObject t;
    // Written as null rather than left out when setInitialize was never called, so the key is
    // always present.
    t["initialize"] = initialize_ ? QJsonValue(*initialize_) : QJsonValue::Null;
    t["calls"] = calls();
    t["posted"] = posted();
    t["accumulators"] = accumulators();
    t["dialogs"] = dialogs_;
    QJsonArray messages;
    for (const QJsonObject& m : messages_) messages.append(m);
    t["messages"] = messages;
    t["actions"] = actions_;
    t["inspections"] = inspections_;
    t["reports"] = reports_;
    // Only runs that open help show it, so that other transcripts stay as they were.
    if (!help_.isEmpty())
        t["help"] = help_;
    if (!cadPathFile_.empty()) {
        QJsonObject cad{{"path", QString::fromStdString(cadPathFile_)}};
        cad["file"] = fileLines(cadPathFile_);
        t["cadPathFile"] = cad;
    }
    if (!programInformationFile_.empty())
        t["programInformationFile"] = fileLines(programInformationFile_);
    if (agentTerminated_)
        t["agentTerminated"] = *agentTerminated_;
    if (openAtEnd_)
        t["openAtEnd"] = *openAtEnd_;
    // Both host-state sections appear only after recordHostState has been called.
    if (registryBefore_) {
        t["registryChanges"] = registryChanges();
        t["reportTable"] = reportTable();
    }
    if (!error_.isEmpty())
        t["error"] = error_;
    // Scrubbing runs on the finished tree, so every string, including call lines, file lines and
    // the error, passes through scrub_.
    return QJsonDocument(scrubbed(t).toObject()).toJson(QJsonDocument::Indented);
}

}  // namespace quorbel
