/*
 * Parses a scenario's JSON into a Scenario: the agent to create, the simulated host's
 * configuration and rules, registry values, help files, an INI text, the report's outcome and a
 * list of UI actions. Every value is read through Node, which carries its place as a path such as
 * host.featureLibrary.diameter or actions[2].click. Any type, range or key error therefore throws
 * a ScenarioError that names where it is. Each object is checked against its allowed keys before
 * its fields are read, so a misspelt key fails rather than being ignored. LoadScenario reads a
 * file and passes its bytes to ParseScenario, and UseScenarioLocale applies the parsed locale
 * afterwards.
 */
#include "Scenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLocale>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace quorbel {

// The message starts with the place when there is one, as in "actions[2].click: expected a text,
// found a number". The place is also kept on its own in path_.
ScenarioError::ScenarioError(const QString& path, const QString& what)
    : std::runtime_error((path.isEmpty() ? what : path + ": " + what).toStdString()), path_(path) {}

namespace {

// Words for the "found ..." part of a complaint. An absent key reads as an undefined value, which
// falls to the default, "nothing".
QString kindOf(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return "a Boolean";
        case QJsonValue::Double:
            return "a number";
        case QJsonValue::String:
            return "a text";
        case QJsonValue::Array:
            return "a list";
        case QJsonValue::Object:
            return "an object";
        default:
            return "nothing";
    }
}

// A value of the file with its place, so that every complaint names where it is.
class Node {
  public:
    Node(QJsonValue value, QString path) : value_(std::move(value)), path_(std::move(path)) {}

    const QString& path() const { return path_; }
    const QJsonValue& value() const { return value_; }

    // Both never return, so a reader that ends in a failure needs no value after it.
    [[noreturn]] void fail(const QString& what) const { throw ScenarioError(path_, what); }
    [[noreturn]] void expected(const QString& what) const {
        fail("expected " + what + ", found " + kindOf(value_));
    }

    // Rejects a non-object, then fails at the first key outside allowed, using that key's own
    // path. It does not check that required keys are present; callers do that with has.
    QJsonObject object(const std::set<QString>& allowed) const {
        if (!value_.isObject())
            expected("an object");
        QJsonObject o = value_.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.contains(it.key()))
                child(it.key()).fail("unknown key (allowed: " + listOf(allowed) + ")");
        return o;
    }
    QJsonArray array() const {
        if (!value_.isArray())
            expected("a list");
        return value_.toArray();
    }
    std::string text() const {
        if (!value_.isString())
            expected("a text");
        // Only a JSON string passes here.
        return value_.toString().toStdString();
    }
    bool boolean() const {
        if (!value_.isBool())
            expected("true or false");
        return value_.toBool();
    }
    double number() const {
        if (!value_.isDouble())
            expected("a number");
        // Only a JSON number passes; "5" given as a text fails.
        return value_.toDouble();
    }
    // The range is checked before the conversion: converting a double outside it is undefined.
    int integer(int low, int high) const {
        double d = number();
        if (!(d >= low && d <= high))
            fail(QString("%1 is out of range (%2 to %3)").arg(d).arg(low).arg(high));
        // Checked after the range, so 2.5 with a range of 0 to 1 reports the range. 3.0 passes as
        // 3.
        if (d != std::trunc(d))
            fail("expected a whole number, found " + QString::number(d));
        return static_cast<int>(d);
    }
    Vector3 vector() const {
        QJsonArray a = array();
        // Exactly three entries, each checked as a number at its own place, such as position[1].
        if (a.size() != 3)
            fail("expected a list of three numbers");
        Vector3 v{};
        for (int i = 0; i < 3; ++i) v[i] = at(i).number();
        return v;
    }

    Node child(const QString& key) const {
        // At the root the path is just the key. When the value is not an object, the child is
        // undefined, so reading it fails with "nothing".
        return Node(value_.toObject().value(key), path_.isEmpty() ? key : path_ + "." + key);
    }
    // Gives list entries paths such as host.measurements[3].
    Node at(int i) const { return Node(value_.toArray().at(i), path_ + QString("[%1]").arg(i)); }
    bool has(const QString& key) const { return value_.toObject().contains(key); }

    // Calls f for each present key of the object.
    void ifHas(const QString& key, const std::function<void(const Node&)>& f) const {
        // Runs f once when the key is there, even when its value is null, so the reader's own type
        // check rejects a null. An absent key leaves the target at its default.
        if (has(key))
            f(child(key));
    }
    // Fails unless the value is a list; visits the children in order, each with its indexed path.
    void forEach(const std::function<void(const Node&)>& f) const {
        QJsonArray a = array();
        for (int i = 0; i < a.size(); ++i) f(at(i));
    }

  private:
    static QString listOf(const std::set<QString>& keys) {
        // std::set keeps the keys sorted, so the list of allowed keys reads alphabetically.
        QStringList l(keys.begin(), keys.end());
        return l.join(", ");
    }

    QJsonValue value_;
    QString path_;
};

// Maps a scalar to a Variant: null, Boolean and text map directly, while a list or an object
// fails.
Variant variantOf(const Node& n) {
    const QJsonValue& v = n.value();
    switch (v.type()) {
        case QJsonValue::Null:
            return Variant::null();
        case QJsonValue::Bool:
            return Variant(v.toBool());
        case QJsonValue::Double: {
            // A whole number is a 32-bit integer value and must fit one; any other number
            // stays a double.
            double d = v.toDouble();
            // Examples: 3 becomes the 32-bit integer 3, 3.5 stays a double, and 5e9 fails the
            // range check.
            if (d != std::trunc(d))
                return Variant(d);
            return Variant::i4(n.integer(INT32_MIN, INT32_MAX));
        }
        case QJsonValue::String:
            return Variant(v.toString().toStdString());
        default:
            n.expected("a text, number, Boolean or null");
    }
}

int16_t int16Of(const Node& n) {
    // Accepts a whole number in the 16-bit range.
    return static_cast<int16_t>(n.integer(-32768, 32767));
}

// Both keys are optional; index runs from -1 to 1000000. The caller's object call checks the keys.
InstructionMatch matchOf(const Node& n) {
    InstructionMatch m;
    n.ifHas("prefix", [&](const Node& c) { m.prefix = c.text(); });
    n.ifHas("index", [&](const Node& c) { m.index = c.integer(-1, 1000000); });
    return m;
}

// Starts from g and overwrites only the fields that are present. It reads only the keys it knows,
// so the caller's object call must already have rejected any other key.
Geometry geometryOf(const Node& n, Geometry g = {}) {
    n.ifHas("position", [&](const Node& c) { g.position = c.vector(); });
    n.ifHas("thirdPosition", [&](const Node& c) { g.thirdPosition = c.vector(); });
    n.ifHas("direction", [&](const Node& c) { g.direction = c.vector(); });
    n.ifHas("diameter", [&](const Node& c) { g.diameter = c.number(); });
    n.ifHas("diameter2", [&](const Node& c) { g.diameter2 = c.number(); });
    n.ifHas("offset", [&](const Node& c) { g.offset = c.number(); });
    n.ifHas("coneAngle", [&](const Node& c) { g.coneAngle = c.number(); });
    n.ifHas("width", [&](const Node& c) { g.width = c.number(); });
    return g;
}

// Must list exactly the keys that geometryOf reads; a key listed only here would pass the check
// and then be ignored.
const std::set<QString> GeometryKeys{"position",  "thirdPosition", "direction", "diameter",
                                     "diameter2", "offset",        "coneAngle", "width"};

std::set<QString> withGeometry(std::set<QString> keys) {
    keys.insert(GeometryKeys.begin(), GeometryKeys.end());
    return keys;
}

void readFeatures(const Node& n, HostConfig& host) {
    n.forEach([&](const Node& f) {
        // Features are appended in file order after any already in host. name is required, and
        // type keeps Feature's default when it is missing.
        f.object(withGeometry({"name", "type"}));
        if (!f.has("name"))
            f.fail("a feature needs a name");
        Feature feature;
        feature.name = f.child("name").text();
        // type goes through int16Of, so a fraction or a code outside the 16-bit range fails.
        f.ifHas("type", [&](const Node& c) { feature.type = int16Of(c); });
        feature.geometry = geometryOf(f);
        host.features.push_back(std::move(feature));
    });
}

void readFeatureLibrary(const Node& n, FeatureLibraryValues& lib) {
    // The library has its own key set: firstPosition instead of position, and no cone angle or
    // width.
    n.object({"ready", "autoMode", "teachMode", "typeIsStepCylinder", "firstPosition",
              "thirdPosition", "direction", "diameter", "diameter2", "offset", "activePlane"});
    n.ifHas("ready", [&](const Node& c) { lib.ready = c.boolean(); });
    n.ifHas("autoMode", [&](const Node& c) { lib.autoMode = c.boolean(); });
    n.ifHas("teachMode", [&](const Node& c) { lib.teachMode = c.boolean(); });
    n.ifHas("typeIsStepCylinder", [&](const Node& c) { lib.typeIsStepCylinder = c.boolean(); });
    n.ifHas("firstPosition", [&](const Node& c) { lib.firstPosition = c.vector(); });
    n.ifHas("thirdPosition", [&](const Node& c) { lib.thirdPosition = c.vector(); });
    n.ifHas("direction", [&](const Node& c) { lib.direction = c.vector(); });
    n.ifHas("diameter", [&](const Node& c) { lib.diameter = c.number(); });
    n.ifHas("diameter2", [&](const Node& c) { lib.diameter2 = c.number(); });
    n.ifHas("offset", [&](const Node& c) { lib.offset = c.number(); });
    n.ifHas("activePlane", [&](const Node& c) { lib.activePlane = c.text(); });
}

void readReportTable(const Node& n, ReportTable& table) {
    QJsonArray rows = n.array();
    // At most ReportTable::Rows rows, each of at most ReportTable::Columns numbers. Cells the file
    // leaves out keep their earlier values.
    if (rows.size() > ReportTable::Rows)
        n.fail(QString("the report table has %1 rows").arg(ReportTable::Rows));
    for (int r = 0; r < rows.size(); ++r) {
        Node row = n.at(r);
        QJsonArray values = row.array();
        if (values.size() > ReportTable::Columns)
            row.fail(QString("a report row has %1 values").arg(ReportTable::Columns));
        for (int c = 0; c < values.size(); ++c) table.at(r, c) = row.at(c).number();
    }
}

// Any key is accepted. Each value goes through variantOf and is added to sessionProperties or
// replaces the entry already there.
void readSessionProperties(const Node& n, HostConfig& host) {
    if (!n.value().isObject())
        n.expected("an object");
    QJsonObject o = n.value().toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        host.sessionProperties[it.key().toStdString()] = variantOf(n.child(it.key()));
}

void readHost(const Node& n, HostConfig& host) {
    // Each key is read on its own, so key order in the file does not matter.
    n.object({"language",
              "sessionProperties",
              "commonDataProcess",
              "commonDataHandle",
              "hostMlbVersion",
              "userKey",
              "onlineContext",
              "offlineContext",
              "commonDataOpens",
              "s1",
              "s3",
              "lastSequenceNumber",
              "linearDecimals",
              "angularDecimals",
              "limitTolerancing",
              "mmcTolerancing",
              "dataAddress",
              "featureLibrary",
              "constructedActuals",
              "measuringAgents",
              "measurements",
              "agentComplete",
              "unknownInstructionsFail",
              "reportTable"});
    // language takes any scalar through variantOf, so a whole-number LCID becomes a 32-bit
    // integer.
    n.ifHas("language", [&](const Node& c) { host.language = variantOf(c); });
    n.ifHas("sessionProperties", [&](const Node& c) { readSessionProperties(c, host); });
    n.ifHas("commonDataProcess", [&](const Node& c) { host.commonDataProcess = variantOf(c); });
    n.ifHas("commonDataHandle", [&](const Node& c) { host.commonDataHandle = variantOf(c); });
    n.ifHas("hostMlbVersion", [&](const Node& c) { host.hostMlbVersion = c.text(); });
    n.ifHas("userKey", [&](const Node& c) { host.userKey = c.text(); });
    n.ifHas("onlineContext", [&](const Node& c) { host.onlineContext = c.boolean(); });
    n.ifHas("offlineContext", [&](const Node& c) { host.offlineContext = c.boolean(); });
    n.ifHas("commonDataOpens", [&](const Node& c) { host.commonDataOpens = c.boolean(); });
    n.ifHas("s1", [&](const Node& c) { host.s1 = int16Of(c); });
    n.ifHas("s3", [&](const Node& c) { host.s3 = int16Of(c); });
    n.ifHas("lastSequenceNumber", [&](const Node& c) { host.lastSequenceNumber = int16Of(c); });
    n.ifHas("linearDecimals", [&](const Node& c) { host.linearDecimals = int16Of(c); });
    n.ifHas("angularDecimals", [&](const Node& c) { host.angularDecimals = int16Of(c); });
    n.ifHas("limitTolerancing", [&](const Node& c) { host.limitTolerancing = c.boolean(); });
    n.ifHas("mmcTolerancing", [&](const Node& c) { host.mmcTolerancing = c.boolean(); });
    // dataAddress is checked against the 32-bit range.
    n.ifHas("dataAddress",
            [&](const Node& c) { host.dataAddress = c.integer(INT32_MIN, INT32_MAX); });
    n.ifHas("featureLibrary", [&](const Node& c) { readFeatureLibrary(c, host.featureLibrary); });
    n.ifHas("reportTable", [&](const Node& c) { readReportTable(c, host.reportTable); });
    n.ifHas("constructedActuals", [&](const Node& c) {
        if (!c.value().isObject())
            c.expected("an object");
        QJsonObject o = c.value().toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            Node value = c.child(it.key());
            bool ok = false;
            // JSON keys are always texts, so rows are given as decimal row numbers in text form;
            // "x" or "1.5" fails toInt.
            int row = it.key().toInt(&ok);
            if (!ok || row < 0 || row >= ReportTable::Rows)
                value.fail("the key must be a report row from 0 to 17");
            host.constructedActuals[row] = value.number();
        }
    });
    n.ifHas("measuringAgents", [&](const Node& c) {
        // The file's list replaces the agents the host held before; it does not add to them.
        host.measuringAgentProgIds.clear();
        c.forEach([&](const Node& e) { host.measuringAgentProgIds.push_back(e.text()); });
    });
    n.ifHas("measurements", [&](const Node& c) {
        // Planned measurements are appended in file order; every key is optional.
        c.forEach([&](const Node& e) {
            e.object(withGeometry({"succeeds", "name", "type"}));
            PlannedMeasurement m;
            e.ifHas("succeeds", [&](const Node& v) { m.succeeds = v.boolean(); });
            e.ifHas("name", [&](const Node& v) { m.name = v.text(); });
            e.ifHas("type", [&](const Node& v) { m.type = int16Of(v); });
            m.geometry = geometryOf(e);
            host.measurements.push_back(std::move(m));
        });
    });
    n.ifHas("agentComplete", [&](const Node& c) {
        // Only the three named answers parse; anything else fails.
        auto answer = agentCompleteAnswerFromString(c.text());
        if (!answer)
            c.fail("expected QueuedTerminate, ImmediateTerminate or None");
        host.agentComplete = *answer;
    });
    n.ifHas("unknownInstructionsFail",
            [&](const Node& c) { host.unknownInstructionsFail = c.boolean(); });
}

// Both keys are optional; delayMs runs from 0 to 3600000, one hour.
Completion completionOf(const Node& n) {
    Completion c;
    n.ifHas("timing", [&](const Node& t) {
        auto timing = completionTimingFromString(t.text());
        if (!timing)
            t.fail("expected Immediate, Deferred or Never");
        c.timing = *timing;
    });
    n.ifHas("delayMs", [&](const Node& d) { c.delayMs = d.integer(0, 3600000); });
    return c;
}

// The host members a scenario may call: in hostCalls rules, in host actions and in the report's
// whileOpen.
const std::set<std::string> HostCallMembers{"Terminate", "ShowSelf", "PostDisable", "PostEnable",
                                            "CommandComplete"};

std::string hostMemberOf(const Node& n) {
    std::string member = n.text();
    if (!HostCallMembers.contains(member))
        n.fail("expected Terminate, ShowSelf, PostDisable, PostEnable or CommandComplete");
    return member;
}

// Reads the rule lists that sit at the scenario's top level beside host; each list is appended in
// file order. completion alone is a single object, and it replaces host.completion.
void readRules(const Node& root, HostConfig& host) {
    root.ifHas("status", [&](const Node& n) {
        n.forEach([&](const Node& e) {
            e.object({"prefix", "index", "status"});
            if (!e.has("status"))
                e.fail("a status rule needs a status");
            // The match may be empty, but the status itself is required.
            host.statusRules.push_back({matchOf(e), int16Of(e.child("status"))});
        });
    });
    root.ifHas("completion", [&](const Node& n) {
        n.object({"timing", "delayMs"});
        host.completion = completionOf(n);
    });
    root.ifHas("completions", [&](const Node& n) {
        n.forEach([&](const Node& e) {
            e.object({"prefix", "index", "timing", "delayMs"});
            host.completionRules.push_back({matchOf(e), completionOf(e)});
        });
    });
    root.ifHas("hostCalls", [&](const Node& n) {
        n.forEach([&](const Node& e) {
            // The delayMs here belongs to the call rather than to a completion.
            e.object({"prefix", "index", "member", "delayMs"});
            if (!e.has("member"))
                e.fail("a host call needs a member (Terminate, ShowSelf, PostDisable, ...)");
            HostCallRule rule;
            rule.after = matchOf(e);
            rule.member = hostMemberOf(e.child("member"));
            e.ifHas("delayMs", [&](const Node& d) { rule.delayMs = d.integer(0, 3600000); });
            host.hostCalls.push_back(std::move(rule));
        });
    });
    root.ifHas("raises", [&](const Node& n) {
        n.forEach([&](const Node& e) {
            e.object({"object", "member", "prefix", "index", "number", "description"});
            // member is required; object, the match, number and description are optional.
            if (!e.has("member"))
                e.fail("a raise rule needs the member that raises");
            RaiseRule rule;
            e.ifHas("object", [&](const Node& c) { rule.object = c.text(); });
            rule.member = e.child("member").text();
            // The instruction match is set only when prefix or index is given; otherwise the rule
            // keeps its default match.
            if (e.has("prefix") || e.has("index"))
                rule.instruction = matchOf(e);
            e.ifHas("number",
                    [&](const Node& c) { rule.number = c.integer(INT32_MIN, INT32_MAX); });
            e.ifHas("description", [&](const Node& c) { rule.description = c.text(); });
            host.raises.push_back(std::move(rule));
        });
    });
}

int16_t resultCodeOf(const Node& n, const std::map<QString, int16_t>& names,
                     const QString& choices) {
    // A number is taken as a 16-bit code as it stands, whether or not the code is listed. A text
    // must equal one of the names, ignoring case, so "ok" gives 1.
    if (n.value().isDouble())
        return int16Of(n);
    if (!n.value().isString())
        n.expected(choices + " or a number");
    for (const auto& [name, code] : names)
        if (name.compare(n.value().toString(), Qt::CaseInsensitive) == 0)
            return code;
    // Quotes the text found, which kindOf alone would only call "a text".
    n.fail("expected " + choices + " or a number, found '" + n.value().toString() + "'");
}

ScenarioReport readReport(const Node& n) {
    // Keys that are absent leave ScenarioReport's defaults in place.
    n.object({"result", "name", "instructions", "noInstructionList", "whileOpen"});
    ScenarioReport report;
    n.ifHas("result", [&](const Node& c) {
        report.outcome.result =
            resultCodeOf(c, {{"OK", 1}, {"Cancel", 2}, {"Repeat", 4}}, "OK, Cancel, Repeat");
    });
    n.ifHas("name", [&](const Node& c) { report.outcome.name = c.text(); });
    n.ifHas("instructions", [&](const Node& c) {
        c.forEach([&](const Node& e) { report.outcome.instructions.push_back(e.text()); });
    });
    n.ifHas("noInstructionList",
            [&](const Node& c) { report.outcome.noInstructionList = c.boolean(); });
    // whileOpen names one host member, checked as for hostCalls.
    n.ifHas("whileOpen", [&](const Node& c) { report.whileOpen = hostMemberOf(c); });
    return report;
}

void readRegistry(const Node& n, Scenario& s, const QString& baseDir) {
    n.object({"store", "values"});
    // A relative store path is resolved against baseDir, the scenario file's directory; an
    // absolute path is kept as it is.
    n.ifHas("store", [&](const Node& c) {
        s.registryStore =
            QDir(baseDir).absoluteFilePath(QString::fromStdString(c.text())).toStdString();
    });
    // Two levels: a registry key, then value names mapped to texts. Each value becomes one
    // registry entry, appended in iteration order, and only texts are accepted as values.
    n.ifHas("values", [&](const Node& c) {
        if (!c.value().isObject())
            c.expected("an object of keys");
        QJsonObject keys = c.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k) {
            Node key = c.child(k.key());
            if (!key.value().isObject())
                key.expected("an object of values");
            QJsonObject values = key.value().toObject();
            for (auto v = values.begin(); v != values.end(); ++v)
                s.registry.push_back(
                    {k.key().toStdString(), v.key().toStdString(), key.child(v.key()).text()});
        }
    });
}

// The INI text: as written, or built from sections of key = value.
std::string iniTextOf(const Node& n) {
    // A text is used as it stands. An object of sections becomes a "[name]" line for each section,
    // followed by "key=value" lines, with every line ended by CR LF. For example, {"General":
    // {"Name": "x"}} gives "[General]", CR LF, "Name=x", CR LF.
    if (n.value().isString())
        return n.text();
    if (!n.value().isObject())
        n.expected("the file's text or an object of sections");
    std::string text;
    QJsonObject sections = n.value().toObject();
    for (auto s = sections.begin(); s != sections.end(); ++s) {
        Node section = n.child(s.key());
        if (!section.value().isObject())
            section.expected("an object of keys");
        // Section names, key names and values go in as written, with no escaping.
        text += "[" + s.key().toStdString() + "]\r\n";
        QJsonObject keys = section.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k)
            text += k.key().toStdString() + "=" + section.child(k.key()).text() + "\r\n";
    }
    return text;
}

// Each JSON key that names what an action does, paired with its kind; readAction requires exactly
// one of them.
const std::map<QString, ScenarioAction::Kind> Verbs{
    {"click", ScenarioAction::Kind::Click},       {"typeKeys", ScenarioAction::Kind::TypeKeys},
    {"pressKey", ScenarioAction::Kind::PressKey}, {"setText", ScenarioAction::Kind::SetText},
    {"choose", ScenarioAction::Kind::Choose},     {"closeBox", ScenarioAction::Kind::CloseBox},
    {"answer", ScenarioAction::Kind::Answer},     {"inspect", ScenarioAction::Kind::Inspect},
    {"host", ScenarioAction::Kind::Host},         {"waitMs", ScenarioAction::Kind::Wait},
};

// The codes that an answer action accepts by name; describe maps a code back to its name.
const std::map<QString, int16_t> AnswerNames{
    {"OK", 1}, {"Cancel", 2}, {"Abort", 3}, {"Retry", 4}, {"Ignore", 5}, {"Yes", 6}, {"No", 7}};

// How typeKeys gives its control the focus: "click" (the default) or "Tab".
bool readFocusBy(const Node& n, const ScenarioAction& action) {
    // Relies on readAction having set kind and control before it reads focusBy.
    if (action.kind != ScenarioAction::Kind::TypeKeys || action.control.isEmpty())
        n.fail("focusBy belongs to a typeKeys that names its control");
    const std::string how = n.text();
    if (how != "click" && how != "Tab")
        n.fail("expected click or Tab");
    return how == "Tab";
}

ScenarioAction readAction(const Node& n) {
    n.object({"dialog", "control", "click", "typeKeys", "pressKey", "setText", "choose", "closeBox",
              "answer", "inspect", "host", "waitMs", "focusBy"});
    ScenarioAction a;
    // The action keeps its place, so it can be named after parsing.
    a.path = n.path();
    QStringList verbs;
    // Every verb present is collected. kind ends up as the last one found, which matters only when
    // exactly one is found.
    for (const auto& [name, kind] : Verbs)
        if (n.has(name)) {
            verbs.append(name);
            a.kind = kind;
        }
    if (verbs.size() != 1)
        n.fail(verbs.isEmpty() ? "an action needs one of click, typeKeys, pressKey, setText, "
                                 "choose, closeBox, answer, inspect, host, waitMs"
                               : "an action does one thing; found " + verbs.join(", "));
    const QString verb = verbs.front();
    Node v = n.child(verb);
    n.ifHas("dialog", [&](const Node& c) { a.dialog = QString::fromStdString(c.text()); });
    n.ifHas("control", [&](const Node& c) { a.control = QString::fromStdString(c.text()); });

    n.ifHas("focusBy", [&](const Node& c) { a.focusByTab = readFocusBy(c, a); });

    using K = ScenarioAction::Kind;
    switch (a.kind) {
        case K::Click:
            // The control comes from the click value itself; a separate control key is rejected.
            a.control = QString::fromStdString(v.text());
            if (n.has("control"))
                n.child("control").fail("click names its control itself: \"click\": \"cmdOK\"");
            break;
        case K::TypeKeys:
        case K::SetText:
            // typeKeys and setText both take their text from the verb's value.
            a.text = QString::fromStdString(v.text());
            break;
        case K::PressKey: {
            // Parsed from Qt's portable key text. "Shift+Tab" is one key with a modifier and
            // passes, while "Ctrl+A, B" holds two keys and fails.
            QKeySequence seq(QString::fromStdString(v.text()));
            if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown)
                v.fail("expected one key such as Return, Escape, Tab, F1 or Shift+Tab");
            a.key = seq[0];
            break;
        }
        case K::Choose:
            // A number chooses by row index and a text by item text; describe shows the row only
            // when it is 0 or more.
            if (v.value().isDouble())
                a.row = v.integer(0, 1000000);
            else
                a.text = QString::fromStdString(v.text());
            break;
        case K::CloseBox:
            // The value carries no information, but it must be true.
            if (!v.boolean())
                v.fail("closeBox takes true");
            break;
        case K::Answer:
            a.answer = resultCodeOf(v, AnswerNames, "OK, Cancel, Abort, Retry, Ignore, Yes, No");
            // Without a dialog the answer goes to frmMessageBox. This runs before the dialog
            // check, so an answer never fails for lack of a dialog.
            if (a.dialog.isEmpty())
                a.dialog = "frmMessageBox";
            break;
        case K::Inspect:
            v.forEach([&](const Node& e) { a.controls.append(QString::fromStdString(e.text())); });
            // The list must name at least one control.
            if (a.controls.isEmpty())
                v.fail("name at least one control");
            break;
        case K::Host:
            a.member = hostMemberOf(v);
            break;
        case K::Wait:
            // waitMs accepts up to ten minutes.
            a.waitMs = v.integer(0, 600000);
            break;
    }
    // typeKeys may leave out its control; it then types into whatever has the focus.
    const bool needsControl = a.kind == K::SetText || a.kind == K::Choose;
    if (needsControl && a.control.isEmpty())
        n.fail(verb + " needs a control");
    // Only host and waitMs act outside a dialog, and both reject a control key.
    const bool needsDialog = a.kind != K::Host && a.kind != K::Wait;
    if (needsDialog && a.dialog.isEmpty())
        n.fail(verb + " needs the dialog it acts on");
    if (!needsDialog && n.has("control"))
        n.child("control").fail(verb + " takes no control");
    return a;
}

void readAgent(const Node& n, Scenario& s) {
    n.object({"progId", "commandLine"});
    if (!n.has("progId"))
        n.fail("the agent needs a progId (Quorbel.SphereAgent, ...)");
    // progId must be text; commandLine is optional.
    s.progId = n.child("progId").text();
    n.ifHas("commandLine", [&](const Node& c) { s.commandLine = c.text(); });
}

}  // namespace

QString ScenarioAction::describe() const {
    switch (kind) {
        case Kind::Click:
            return QString("click %1 in %2").arg(control, dialog);
        case Kind::TypeKeys:
            return QString("type '%1' into %2 of %3")
                .arg(text, control.isEmpty() ? "the focus" : control, dialog);
        case Kind::PressKey:
            return QString("press %1 in %2").arg(QKeySequence(key).toString(), dialog);
        case Kind::SetText:
            return QString("set the text of %1 in %2").arg(control, dialog);
        case Kind::Choose:
            return QString("choose %1 in %2 of %3")
                .arg(row >= 0 ? QString("row %1").arg(row) : "'" + text + "'", control, dialog);
        case Kind::CloseBox:
            return QString("close box of %1").arg(dialog);
        case Kind::Answer:
            // A code missing from AnswerNames is shown as its number.
            for (const auto& [name, code] : AnswerNames)
                if (code == answer)
                    return QString("answer %1 in %2").arg(name, dialog);
            return QString("answer %1 in %2").arg(answer).arg(dialog);
        case Kind::Inspect:
            return QString("inspect %1 in %2").arg(controls.join(", "), dialog);
        case Kind::Host:
            return QString("host calls %1").arg(QString::fromStdString(member));
        case Kind::Wait:
            return QString("wait %1 ms").arg(waitMs);
    }
    // Reached only for a kind the switch does not list.
    return {};
}

Scenario ParseScenario(const QByteArray& json, const QString& name, const QString& baseDir) {
    QJsonParseError error;
    // On failure, fromJson reports the error and its byte offset through error.
    QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // Name the line and column, which an editor shows, rather than the byte offset.
        int line = 1, column = 1;
        for (int i = 0; i < error.offset && i < json.size(); ++i) {
            if (json[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw ScenarioError(QString("line %1, column %2").arg(line).arg(column),
                            "not valid JSON: " + error.errorString());
    }
    if (!doc.isObject())
        throw ScenarioError(QString(), "a scenario is a JSON object");
    // The root has an empty path, so each child's path starts with its own key.
    Node root(doc.object(), QString());
    // Any other top-level key is rejected before any value is read.
    root.object({"description", "agent", "host", "features", "status", "completion", "completions",
                 "hostCalls", "raises", "registry", "helpFiles", "programInformationFile", "report",
                 "actions", "timeoutMs", "settleMs", "locale"});

    Scenario s;
    s.name = name.toStdString();
    // A description must be text, but it is not kept.
    root.ifHas("description", [](const Node& c) { c.text(); });
    // The only required key; its error names the path agent.
    if (!root.has("agent"))
        throw ScenarioError("agent", "missing: the agent to create ({\"progId\": ...})");
    readAgent(root.child("agent"), s);
    // The parts are read in this fixed order whatever their order in the file, so an error in an
    // earlier part is reported first.
    root.ifHas("host", [&](const Node& c) { readHost(c, s.host); });
    root.ifHas("features", [&](const Node& c) { readFeatures(c, s.host); });
    // Rules are read from the root itself, not from host.
    readRules(root, s.host);
    root.ifHas("registry", [&](const Node& c) { readRegistry(c, s, baseDir); });
    root.ifHas("helpFiles", [&](const Node& c) {
        s.helpFiles.clear();
        c.forEach([&](const Node& e) {
            std::string file = e.text();
            // A help file is a name, not a path: empty names and names containing '/' fail. The
            // list replaces the default help files.
            if (file.empty() || file.find('/') != std::string::npos)
                e.fail("a help file is a plain file name such as ENUHV.chm");
            s.helpFiles.push_back(file);
        });
    });
    root.ifHas("programInformationFile",
               [&](const Node& c) { s.programInformationFile = iniTextOf(c); });
    root.ifHas("report", [&](const Node& c) { s.report = readReport(c); });
    root.ifHas("actions", [&](const Node& c) {
        // Actions keep their file order.
        c.forEach([&](const Node& e) { s.actions.push_back(readAction(e)); });
    });
    // timeoutMs runs from 100 ms to one hour, and settleMs from 0 to ten minutes.
    root.ifHas("timeoutMs", [&](const Node& c) { s.timeoutMs = c.integer(100, 3600000); });
    root.ifHas("settleMs", [&](const Node& c) { s.settleMs = c.integer(0, 600000); });
    root.ifHas("locale", [&](const Node& c) {
        const std::string name = c.text();
        // The name must come back unchanged from Qt's normalisation. "de_DE" passes, while "de"
        // comes back as "de_DE" and fails.
        if (QLocale(QString::fromStdString(name)).name().toStdString() != name)
            c.fail("a locale is a language and country such as de_DE");
        s.locale = name;
    });
    return s;
}

void UseScenarioLocale(const Scenario& scenario) {
    // Qt's default locale is always set, to en_US when the scenario names none.
    QLocale::setDefault(QLocale(QString::fromStdString(scenario.locale.value_or("en_US"))));
    // An operator's machine has the C library's locale set as Qt's; without the key the
    // process keeps the one it was started under.
    if (!scenario.locale)
        return;
    // Asks the C library for the UTF-8 variant, such as de_DE.UTF-8; setlocale returns null when
    // the system lacks it.
    const std::string name = *scenario.locale + ".UTF-8";
    if (!std::setlocale(LC_ALL, name.c_str()))
        throw ScenarioError("locale", QString::fromStdString("the locale " + name +
                                                             " is not installed on this machine"));
}

Scenario LoadScenario(const QString& file) {
    QFile f(file);
    // An unreadable file fails with no place, naming the file and Qt's reason.
    if (!f.open(QIODevice::ReadOnly))
        throw ScenarioError(QString(),
                            "cannot read the scenario file " + file + ": " + f.errorString());
    QFileInfo info(file);
    // The scenario's name is the file name without its last suffix, so "a.b.json" gives "a.b". Its
    // directory becomes baseDir for the registry store.
    return ParseScenario(f.readAll(), info.completeBaseName(), info.absolutePath());
}

}  // namespace quorbel
