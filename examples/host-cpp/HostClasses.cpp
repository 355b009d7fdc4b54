/*
 * Provides the three host classes that dialogs create by ProgID, each registered as a factory that
 * builds a fresh instance over one shared Part. Each constructor fills HostObject's member tables
 * with lambdas, so a call by name lands in a handler that reads or writes the part's shown
 * feature, its status or its sequence number. A CommonData instance answers S0, S4, S6A and s only
 * after its own Initialize has succeeded. FeatureLibrary and ContextServer need no such step.
 */
#include "HostClasses.h"

#include "HostContext.h"
#include "HostObject.h"

using quorbel::Variant;

namespace {

// Tavrine.Tavrine: the host's status and the report table of the feature computed last.
class CommonData : public HostObject {
  public:
    explicit CommonData(std::shared_ptr<Part> part)
        : HostObject("Tavrine.Tavrine"), part_(std::move(part)) {
        member("Initialize", [this](auto args) {
            // Opens only for process 4711 and handle 1, the values HostContext answers for
            // CommonDataProcess and CommonDataHandle; any other pair sets the instance closed and
            // returns false, even after an earlier success.
            opened_ =
                quorbel::argAt(args, 0).toInt32() == 4711 && quorbel::argAt(args, 1).toInt32() == 1;
            return Variant(opened_);
        });
        member("S0", [this](auto) { return Variant::i2(open().status()); });
        member("S4", [this](auto) {
            const Feature* shown = open().shown();
            // With no pending fit and no stored features, this reports a point type rather than
            // failing.
            return Variant::i2(shown ? shown->type : PointType);
        });
        // The last sequence number, then the decimals of linear and of angular values.
        member("S6A", [this](auto args) {
            // open() runs before the index check, so an unopened instance fails with the
            // invalid-call error even for a bad index. Index 0 is the count of features stored by
            // SF.
            const int16_t values[] = {open().sequence(), 4, 2};
            const int16_t index = quorbel::argAt(args, 0).toInt16();
            if (index < 0 || index > 2)
                fail(quorbel::err::SubscriptOutOfRange, "Subscript out of range");
            return Variant::i2(values[index]);
        });
        member("s", [this](auto args) { return Variant(cell(args)); });
        // The new value is argument 2, after row and column; cell() checks the opened state and
        // the bounds before the write.
        assignment("s", [this](auto args) {
            cell(args) = quorbel::argAt(args, 2).toDouble();
            return Variant();
        });
        member("S1", [](auto) { return Variant::i2(2); });  // working plane XY
        member("S3", [](auto) { return Variant::i2(2); });
        member("LimitTolerancing", [](auto) { return Variant(false); });
        member("MMCTolerancing", [](auto) { return Variant(false); });
        member("DataAddress", [](auto) { return Variant::i4(0); });
    }

  private:
    // Every member but Initialize needs an opened instance.
    Part& open() {
        if (!opened_)
            fail(quorbel::err::InvalidCall, "Invalid procedure call or argument");
        return *part_;
    }
    // Returns a reference into the shown feature's 18 by 6 report, so the read and the assignment
    // share one check. Rows run from 0 to 17 and columns from 0 to 5; anything else, or no shown
    // feature, fails.
    double& cell(std::span<Variant> args) {
        Feature* shown = open().shown();
        const int16_t row = quorbel::argAt(args, 0).toInt16();
        const int16_t column = quorbel::argAt(args, 1).toInt16();
        if (!shown || row < 0 || row >= 18 || column < 0 || column >= 6)
            fail(quorbel::err::SubscriptOutOfRange, "Subscript out of range");
        return shown->report[size_t(row)][size_t(column)];
    }

    std::shared_ptr<Part> part_;
    bool opened_ = false;
};

// QUESSOR.QUESSOR: how the feature computed last was made, and its geometry.
class FeatureLibrary : public HostObject {
  public:
    explicit FeatureLibrary(std::shared_ptr<Part> part)
        : HostObject("QUESSOR.QUESSOR"), part_(std::move(part)) {
        member("Initialize", [](auto) { return Variant(true); });
        // Not a program run: the report proposes no nominals.
        for (const char* mode : {"AutoMode", "TeachMode", "TypeIsStepCylinder"})
            member(mode, [](auto) { return Variant(false); });
        // Both positions come from the shown feature, so the first and third positions always
        // match; with nothing shown both are the origin.
        member("GetFirstPosition", [this](auto args) { return fill(args, position()); });
        member("GetThirdPosition", [this](auto args) { return fill(args, position()); });
        member("GetDirectionVector", [this](auto args) { return fill(args, {0, 0, 1}); });
        member("Diameter", [this](auto) { return Variant(diameter()); });
        member("Diameter2", [this](auto) { return Variant(diameter()); });
        member("Offset", [](auto) { return Variant(0.0); });
        member("ActivePlane", [](auto) { return Variant("XY"); });
    }

  private:
    std::array<double, 3> position() const {
        const Feature* f = part_->shown();
        return f ? f->position : std::array<double, 3>{};
    }
    double diameter() const {
        const Feature* f = part_->shown();
        return f ? f->diameter : 0.0;
    }
    // Writes the three values into by-reference arguments 0 to 2 and returns an empty Variant; the
    // caller reads the results from its own variables.
    static Variant fill(std::span<Variant> args, const std::array<double, 3>& values) {
        for (size_t i = 0; i < 3; ++i) quorbel::refArg(args, i) = Variant(values[i]);
        return Variant();
    }

    std::shared_ptr<Part> part_;
};

// Brennoch.Application: this host runs no light-edition context, so every GetContext answers
// Nothing (the dialogs then keep their full-size fonts).
class ContextServer : public HostObject {
  public:
    ContextServer() : HostObject("Brennoch.Application") {
        member("GetContext", [](auto args) {
            Say("context asked " + quorbel::argAt(args, 0).toString());
            return Variant::nothing();
        });
    }
};

}  // namespace

// Same three ProgIDs as registered below.
std::vector<std::string> HostProgIds() {
    return {"Tavrine.Tavrine", "QUESSOR.QUESSOR", "Brennoch.Application"};
}

void RegisterHostClasses(const std::shared_ptr<Part>& part) {
    quorbel::ClassRegistry& registry = quorbel::ClassRegistry::instance();
    // Each factory captures the shared part by value, so every instance the registry creates shows
    // the same Part, and the factory keeps that part alive. A new CommonData starts closed and
    // needs its own Initialize.
    registry.registerClass("Tavrine.Tavrine",
                           [part] { return std::make_shared<CommonData>(part); });
    registry.registerClass("QUESSOR.QUESSOR",
                           [part] { return std::make_shared<FeatureLibrary>(part); });
    registry.registerClass("Brennoch.Application",
                           [] { return std::make_shared<ContextServer>(); });
}
