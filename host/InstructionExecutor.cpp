/*
 * Parses and carries out the host's two-letter instructions against the shared host model. run
 * applies the configured status rule for the posted instruction. Then execute splits the text into
 * mnemonic and arguments and hands it to one handler per instruction family. Buffer instructions
 * edit the internal buffer, and construction instructions gather named features and pass the
 * computed geometry to construct, which leaves a pending feature that SF later names and stores.
 * Handlers report failure by status code, and refuse leaves a reason in the model that run keeps
 * or replaces with describeStatus text.
 */
#include "InstructionExecutor.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "Construction.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "geometry/PairConstruction.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

// Strips only space characters from both ends; tabs and other whitespace stay.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Splits on every separator, trims each piece and keeps empty pieces: "A, B,,C" gives "A", "B", ""
// and "C". The result always holds at least one element, so an empty input gives one empty string.
std::vector<std::string> splitArgs(std::string_view s, char separator = ',') {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = s.find(separator, start);
        // When no separator remains, end is npos and substr clamps to the rest of the text, so the
        // last piece is taken before the loop returns.
        out.emplace_back(trim(s.substr(start, end - start)));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

bool parseNumber(std::string_view text, double& out) {
    return parseAutomationNumber(text, out);
}

// Accepts only whole numbers inside [lower, upper]. "2.5" fails because the truncated 2 differs
// from 2.5, and "7" with upper 6 fails the range test.
bool parseIndex(std::string_view text, int lower, int upper, int& out) {
    double v = 0;
    if (!parseNumber(text, v) || v != static_cast<int>(v) || v < lower || v > upper)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Does the instruction consist of the mnemonic alone or the mnemonic and its arguments?
bool splitInstruction(std::string_view text, std::string_view& mnemonic, std::string_view& args) {
    // Mnemonics are exactly two characters, and "CB" alone is valid with empty arguments.
    if (text.size() < 2)
        return false;
    mnemonic = text.substr(0, 2);
    if (text.size() == 2) {
        args = {};
        return true;
    }
    // The third character must be a space, so "CBX" is rejected and "CB INTERNAL" gives the
    // arguments "INTERNAL". Spaces after that one stay in args for each handler to trim or reject.
    if (text[2] != ' ')
        return false;
    args = text.substr(3);
    return true;
}

}  // namespace

// run never uses the empty text for Ok, because it clears the reason on success. Codes outside the
// listed ones read "Error <code>.".
std::string describeStatus(int16_t status) {
    switch (status) {
        case hoststatus::Ok:
            return "";
        case hoststatus::UnknownFeature:
            return "A named feature does not exist.";
        case hoststatus::BadArgument:
            return "The instruction's arguments cannot be read.";
        case hoststatus::NotEnoughInputs:
            return "The fit has too few features.";
        case hoststatus::NothingToStore:
            return "There is no feature to apply this to.";
        case hoststatus::NameInUse:
            return "A feature of that name exists already.";
        case hoststatus::MeasureFailed:
            return "The measurement failed.";
        case hoststatus::UnknownInstruction:
            return "The host does not know this instruction.";
        case hoststatus::Impossible:
            return "The inputs admit no such feature.";
        default:
            return "Error " + std::to_string(status) + ".";
    }
}

int16_t InstructionExecutor::run(std::string_view text, int postIndex) {
    // Clearing first keeps a reason left by an earlier instruction from attaching to this one.
    model_.statusReason.clear();
    std::optional<int16_t> configured = model_.configuredStatus(text, postIndex);
    // A configured status other than Ok refuses without executing anything.
    if (configured && *configured != hoststatus::Ok) {
        model_.s0 = *configured;  // refused: no effect
        model_.statusReason = "Refused by the host's configuration.";
        return model_.s0;
    }
    int16_t status = execute(text);
    // A configured Ok forces S0 to Ok whatever execute returned, and any reason refuse set is then
    // cleared. Without a rule, S0 is execute's own status: "CB FOO" gives BadArgument, and because
    // clearBuffer sets no reason, describeStatus supplies the text.
    model_.s0 = configured ? hoststatus::Ok : status;
    if (model_.s0 == hoststatus::Ok)
        model_.statusReason.clear();
    else if (model_.statusReason.empty())
        model_.statusReason = describeStatus(model_.s0);
    return model_.s0;
}

int16_t InstructionExecutor::execute(std::string_view text) {
    std::string_view mnemonic, args;
    if (splitInstruction(text, mnemonic, args)) {
        if (mnemonic == "CB")
            return clearBuffer(args);
        if (mnemonic == "BM")
            return addToBuffer(args);
        if (mnemonic == "CM")
            return setCompensation(args);
        // KK is tested before constructionFor, so circle constructions always go through
        // buildCircleOn rather than the two generic builders.
        if (mnemonic == "KK")
            return buildCircleOn(args);
        // fromBuffer chooses between fitting through the internal buffer and building from two
        // named features.
        if (auto kind = constructionFor(mnemonic))
            return kind->fromBuffer ? buildFromBuffer(mnemonic, args)
                                    : buildFromFeatures(mnemonic, args);
        if (mnemonic == "SF")
            return storeFeature(args);
        if (mnemonic == "DT")
            return computeDeviation(args);
        if (mnemonic == "FM")
            return keepFormat(args);
        if (mnemonic == "DV")
            return setReportValue(args);
        if (mnemonic == "ID" || mnemonic == "RP")
            return annotateStored(mnemonic, args);
        if (mnemonic == "AG")
            return measure(args);
    }
    // Both text that splitInstruction rejects and mnemonics no branch matches end here. The text
    // is recorded either way, and the configuration decides whether it fails with
    // UnknownInstruction or passes as Ok.
    model_.unknownInstructions.emplace_back(text);
    return model_.config.unknownInstructionsFail ? hoststatus::UnknownInstruction : hoststatus::Ok;
}

int16_t InstructionExecutor::clearBuffer(std::string_view args) {
    // Only the word INTERNAL is accepted after trimming, and the match is case-sensitive.
    if (trim(args) != "INTERNAL")
        return hoststatus::BadArgument;
    model_.internalBuffer.clear();
    return hoststatus::Ok;
}

int16_t InstructionExecutor::addToBuffer(std::string_view args) {
    constexpr std::string_view Prefix = "INTERNAL,";
    // The prefix must begin the arguments exactly, with no leading spaces.
    if (args.substr(0, Prefix.size()) != Prefix)
        return hoststatus::BadArgument;
    std::string name(trim(args.substr(Prefix.size())));
    // The name must exist when it is added. Duplicates are not checked, so a name added twice is
    // fed to a fit twice.
    if (!model_.findFeature(name))
        return hoststatus::UnknownFeature;
    model_.internalBuffer.push_back(name);
    return hoststatus::Ok;
}

int16_t InstructionExecutor::setCompensation(std::string_view args) {
    std::string_view word = trim(args);
    // Only the exact uppercase words are accepted; anything else leaves compensation as it was.
    if (word != "OFF" && word != "ON")
        return hoststatus::BadArgument;
    model_.compensation = word == "ON";
    return hoststatus::Ok;
}

int16_t InstructionExecutor::buildFromBuffer(std::string_view mnemonic, std::string_view args) {
    // "BI INTERNAL,PLNE" carries a qualifier after the buffer's name.
    if (splitArgs(args).front() != "INTERNAL")
        return refuse(hoststatus::BadArgument, "The fit names no internal buffer.");
    ConstructionKind kind = *constructionFor(mnemonic);
    std::vector<Feature> inputs;
    // The buffer holds names only, so each feature's current values are copied from the model at
    // fit time. The buffer is not emptied afterwards, so a later fit reuses it unless CB clears
    // it.
    if (!collect(model_.internalBuffer, inputs))
        return hoststatus::UnknownFeature;
    // For a fit that needs 3 features with 2 buffered, the reason reads "The fit needs at least 3
    // features; the buffer holds 2.".
    if (static_cast<int>(inputs.size()) < kind.minimumInputs)
        return refuse(hoststatus::NotEnoughInputs,
                      "The fit needs at least " + std::to_string(kind.minimumInputs) +
                          " features; the buffer holds " + std::to_string(inputs.size()) + ".");
    return construct(kind.type, fitThrough(kind.type, inputs));
}

int16_t InstructionExecutor::buildFromFeatures(std::string_view mnemonic, std::string_view args) {
    std::vector<std::string> names = splitArgs(args);
    std::string axis;
    if (mnemonic == "FI") {
        if (names.size() != 3)
            return refuse(hoststatus::BadArgument, "\"FI\" takes two features and an axis.");
        axis = names.back();  // the signed working plane axis, not a feature
        names.pop_back();
        // The axis must be exactly a sign and an upper-case axis letter: "+X" and "-Z" pass, "X"
        // fails the length test and "*Y" fails the sign test.
        if (axis.size() != 2 || (axis[0] != '+' && axis[0] != '-') ||
            std::string_view("XYZ").find(axis[1]) == std::string_view::npos)
            return refuse(hoststatus::BadArgument,
                          "\"" + axis + "\" is no signed axis (+X, -Y, ...).");
    }
    // For FI this counts the two names left after the axis is removed; other pair constructions
    // pass an empty axis.
    if (names.size() != 2 || names[0].empty() || names[1].empty())
        return refuse(hoststatus::BadArgument, "The construction takes two features.");
    std::vector<Feature> inputs;
    if (!collect(names, inputs))
        return hoststatus::UnknownFeature;
    int16_t type = constructionFor(mnemonic)->type;
    return construct(type, constructFromPair(mnemonic, inputs[0], inputs[1], axis));
}

// "KK R,v,F" radius, "KK O,v,F" distance from apex or centre, "KK I,plane,F" intersection,
// "KK axis,v,F" distance along an axis.
int16_t InstructionExecutor::buildCircleOn(std::string_view args) {
    std::vector<std::string> parts = splitArgs(args);
    static const std::string Methods[] = {"R", "O", "I", "X", "Y", "Z"};
    if (parts.size() != 3 ||
        std::find(std::begin(Methods), std::end(Methods), parts[0]) == std::end(Methods))
        return refuse(hoststatus::BadArgument,
                      "\"KK\" takes R, O, I, X, Y or Z, a value or plane, and a feature.");
    const std::string& how = parts[0];
    // For "I,PLN1,CIR1" the plane goes first, giving names PLN1 and CIR1. For "R,5,CIR1" only CIR1
    // is looked up and 5 becomes the value, so front() and back() are then the same feature.
    std::vector<std::string> names{parts[2]};
    double value = 0;
    if (how == "I")
        names.insert(names.begin(), parts[1]);
    else if (!parseNumber(parts[1], value))
        return refuse(hoststatus::BadArgument, "\"" + parts[1] + "\" is no number.");
    std::vector<Feature> inputs;
    if (!collect(names, inputs))
        return hoststatus::UnknownFeature;
    // Only the intersection method needs a plane. It is passed as a pointer, which is null for
    // every other method.
    if (how == "I" && inputs.front().type != ftype::Plane)
        return refuse(hoststatus::Impossible, inputs.front().name + " is no plane.");
    return construct(ftype::CircleInner,
                     circleOn(how, value, how == "I" ? &inputs.front() : nullptr, inputs.back(),
                              workingPlaneNormal()));
}

int16_t InstructionExecutor::storeFeature(std::string_view args) {
    std::string name(trim(args));
    if (name.empty())
        return hoststatus::BadArgument;
    // A construction must have left a pending feature. It is consumed below, so a second SF in a
    // row returns NothingToStore.
    if (!model_.pending)
        return hoststatus::NothingToStore;
    for (const Feature& f : model_.features)
        if (f.name == name)
            return hoststatus::NameInUse;  // never overwrite a feature the host already has
    // The stored copy takes the report table as it stands now, including values DV and DT changed
    // since the construction. The sequence number grows only when a store succeeds.
    Feature f = *model_.pending;
    f.name = name;
    f.report = model_.report;
    f.sequenceNumber = ++model_.lastSequenceNumber;
    model_.pending.reset();
    model_.addFeature(std::move(f));
    // ID and RP, and their log descriptions, refer to the stored feature through reportFeature.
    model_.reportFeature = name;
    return hoststatus::Ok;
}

int16_t InstructionExecutor::computeDeviation(std::string_view args) {
    int row = 0;
    // The row must be a whole number from 0 to ReportTable::Rows - 1.
    if (!parseIndex(trim(args), 0, ReportTable::Rows - 1, row))
        return hoststatus::BadArgument;
    // Whether limit tolerancing applies comes from the configuration, not from the instruction.
    model_.report.computeDeviation(row, model_.config.limitTolerancing);
    model_.reportChanged();
    return hoststatus::Ok;
}

int16_t InstructionExecutor::keepFormat(std::string_view args) {
    // Only format 0 is accepted, and everything after "0," is kept as given, spaces included.
    if (args.substr(0, 2) != "0,")
        return hoststatus::BadArgument;
    model_.reportFormat = std::string(args.substr(2));
    return hoststatus::Ok;
}

// "DV row,column,value": a nominal or tolerance the report settled on.
int16_t InstructionExecutor::setReportValue(std::string_view args) {
    std::vector<std::string> parts = splitArgs(args);
    int row = 0, column = 0;
    double value = 0;
    // Every part must parse. Row and column must be whole numbers inside their table ranges, and
    // the value must be a finite number, so NaN or infinity is a BadArgument.
    if (parts.size() != 3 || !parseIndex(parts[0], 0, ReportTable::Rows - 1, row) ||
        !parseIndex(parts[1], 0, ReportTable::Columns - 1, column) ||
        !parseNumber(parts[2], value) || !std::isfinite(value))
        return hoststatus::BadArgument;
    model_.report.at(row, column) = value;
    model_.reportChanged();
    return hoststatus::Ok;
}

// "ID text" and "RP format" describe the feature stored last.
int16_t InstructionExecutor::annotateStored(std::string_view mnemonic, std::string_view args) {
    // Returns NothingToStore when no feature has been stored or measured yet.
    if (model_.features.empty())
        return hoststatus::NothingToStore;
    // The front of the feature list is taken as the newest, as describeInstruction also assumes,
    // and the text is kept untrimmed.
    Feature& newest = model_.features.front();
    (mnemonic == "ID" ? newest.identification : newest.reportFormat) = std::string(args);
    return hoststatus::Ok;
}

// "AG progId kind": the measuring agent measures a new feature; the instruction completes only
// after it has finished, so S0 and the feature list already show the result.
int16_t InstructionExecutor::measure(std::string_view args) {
    // The kind word is the last word; the ProgID is everything before it.
    std::string_view text = trim(args);
    // "My.Agent Sphere" splits at the last space into the ProgID "My.Agent" and the kind "Sphere".
    // A single word has no space and is a BadArgument.
    size_t space = text.rfind(' ');
    if (space == std::string_view::npos)
        return hoststatus::BadArgument;
    std::string progId(trim(text.substr(0, space)));
    std::string kind(text.substr(space + 1));
    try {
        // The object comes from the class registry, and the variant returned by Measure is read as
        // a boolean: True gives Ok, False gives MeasureFailed.
        DispatchPtr agent = createObject(progId);
        return agent->call("Measure", kind).toBool() ? hoststatus::Ok : hoststatus::MeasureFailed;
    } catch (const AutomationError&) {
        // No such measuring agent, or it failed: the host reports it through S0 like any
        // other failed measurement; the call log keeps the agent's error.
        return hoststatus::MeasureFailed;
    }
}

// Stops at the first missing name and leaves the features found before it in out. The reason names
// the missing feature, and callers return UnknownFeature without a reason of their own, so this
// reason is what run keeps.
bool InstructionExecutor::collect(const std::vector<std::string>& names,
                                  std::vector<Feature>& out) {
    for (const std::string& name : names) {
        std::optional<Feature> f = model_.findFeature(name);
        if (!f) {
            refuse(hoststatus::UnknownFeature, "The host has no feature " + name + ".");
            return false;
        }
        out.push_back(*f);
    }
    return true;
}

// The reason survives only while the final status is not Ok, because run clears it on success.
int16_t InstructionExecutor::refuse(int16_t status, std::string reason) {
    model_.statusReason = std::move(reason);
    return status;
}

// A computed feature must be finite throughout: the report table never shows a NaN.
static bool finite(const Geometry& g) {
    const double values[] = {g.position[0],      g.position[1],
                             g.position[2],      g.thirdPosition[0],
                             g.thirdPosition[1], g.thirdPosition[2],
                             g.direction[0],     g.direction[1],
                             g.direction[2],     g.diameter,
                             g.diameter2,        g.offset,
                             g.coneAngle,        g.width,
                             g.formError};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The normal of the working plane the common data reports: Z for XY (2), X for YZ (3), Y for
// ZX (4).
Vector3 InstructionExecutor::workingPlaneNormal() const {
    // Any s1 other than 3 or 4, including 2 and unexpected values, gives the Z normal.
    switch (model_.config.s1) {
        case 3:
            return {1, 0, 0};
        case 4:
            return {0, 1, 0};
        default:
            return {0, 0, 1};
    }
}

int16_t InstructionExecutor::construct(int16_t type, const GeometryResult& result) {
    // A result counts as possible only when the construction succeeded and every value is finite.
    const bool possible = result.ok && finite(result.geometry);
    if (!possible && model_.config.refusesImpossibleGeometry)
        return refuse(hoststatus::Impossible,
                      result.ok ? "The inputs gave no finite result." : result.reason);
    // When the result is impossible and the configuration does not refuse it, a pending feature
    // with default geometry and the unmapped type code is still made.
    const Geometry geometry = possible ? result.geometry : Geometry{};
    if (possible && model_.part)
        type = model_.part->codeFor(type, geometry);
    Feature f;
    f.type = type;
    f.geometry = geometry;
    // The new feature's table: true actuals from its geometry where it has one, the configured
    // actuals for the rows it leaves undefined (or all of them without geometry).
    double actuals[ReportTable::Rows];
    // The returned bits mark the rows fillActuals derived from the geometry. Without a possible
    // geometry they are cleared, so every configured actual applies.
    std::bitset<ReportTable::Rows> defined = fillActuals(f, actuals);
    if (!possible)
        defined.reset();
    // Configured actuals fill only undefined rows, and rows outside the table are ignored. With
    // rows 0 to 2 defined and configured values for rows 1 and 5, row 1 keeps its true actual and
    // row 5 takes the configured one.
    for (const auto& [row, value] : model_.config.constructedActuals)
        if (row >= 0 && row < ReportTable::Rows && !defined.test(size_t(row)))
            actuals[row] = value;
    // The model's report becomes this feature's table so DV and DT work on it before SF stores it.
    // reportFeature is cleared because the table no longer belongs to a stored feature.
    model_.report.clear();
    for (int row = 0; row < ReportTable::Rows; ++row)
        model_.report.at(row, ReportTable::Actual) = actuals[row];
    f.report = model_.report;
    model_.reportFeature.clear();

    // The feature library values mirror the new geometry, or the default geometry when the result
    // was impossible.
    FeatureLibraryValues& lib = model_.featureLibrary;
    lib.firstPosition = geometry.position;
    lib.thirdPosition = geometry.thirdPosition;
    lib.direction = geometry.direction;
    lib.diameter = geometry.diameter;
    lib.diameter2 = geometry.diameter2;
    lib.offset = geometry.offset;

    model_.s4 = type;
    // Replacing pending discards any earlier construction that SF never stored.
    model_.pending = std::move(f);
    return hoststatus::Ok;
}

}  // namespace quorbel
