/*
 * Implements the measuring agent's Measure call. A kind word is matched to a type code and name
 * prefix, and either a planned measurement from the configuration or a probe of the host's part
 * supplies the geometry. The new feature is then added to the model under a unique name. Calls
 * reach the agent through invokeRecorded, which records them in the model before the member table
 * runs them.
 */
#include "MeasuringAgent.h"

#include "RecordedDispatch.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

// Plane and OffsetPlane share the plane type code and the PLN prefix, so both produce PLN names.
const MeasuredKind Kinds[] = {
    {"Point", ftype::Point, "PNT"},
    {"Circle", ftype::CircleInner, "CIR"},
    {"Ellipse", ftype::EllipseInner, "ELL"},
    {"Sphere", ftype::SphereInner, "SPH"},
    {"Line", ftype::Line, "LIN"},
    {"Cylinder", ftype::CylinderInner, "CYL"},
    {"Cone", ftype::ConeInner, "CON"},
    {"StepCylinder", ftype::CylinderOuter, "STC"},
    {"Width", ftype::Width, "WID"},
    {"Plane", ftype::Plane, "PLN"},
    {"OffsetPlane", ftype::Plane, "PLN"},
};

// PNT1, PNT2, ...: the first number no feature uses yet.
std::string freeName(const HostModel& model, const std::string& prefix) {
    // With PNT1 and PNT3 taken, the loop returns PNT2.
    for (int n = 1;; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!model.findFeature(name))
            return name;
    }
}

}  // namespace

const MeasuredKind* measuredKind(std::string_view word) {
    // Both words pass through foldMemberName, so kind words match by the same rule as member
    // names.
    for (const MeasuredKind& k : Kinds)
        if (foldMemberName(word) == foldMemberName(k.word))
            return &k;
    return nullptr;
}

const MemberTable<MeasuringAgent>& MeasuringAgent::table() {
    using M = MemberTable<MeasuringAgent>;
    static const M t{
        M::getter("Name", &MeasuringAgent::name),
        M::method("Measure", &MeasuringAgent::measure),
    };
    return t;
}

Variant MeasuringAgent::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    return invokeRecorded(model_, progId_, table(), *this, member, kind, args);
}

bool MeasuringAgent::measure(const std::string& kindWord) {
    const MeasuredKind* kind = measuredKind(kindWord);
    if (!kind)
        return false;
    // Whether a plan remains is read before takeMeasurement is called, and that call is made in
    // every case.
    const bool planned = model_->measurementsUsed < model_->config.measurements.size();
    PlannedMeasurement plan = model_->takeMeasurement();
    // The part supplies the geometry and type code only when no planned measurement remains and a
    // part exists. The plan's success flag and name still apply afterwards.
    if (!planned && model_->part) {
        // The host probes its part; a kind the part has no element for is not measured.
        std::optional<Geometry> measured = model_->part->measure(kind->type);
        if (!measured)
            return false;
        plan.geometry = *measured;
        plan.type = model_->part->codeFor(kind->type, *measured);
    }
    if (!plan.succeeds)
        return false;
    // A planned name already in use fails the measurement rather than replacing that feature.
    if (!plan.name.empty() && model_->findFeature(plan.name))
        return false;  // feature names stay unique
    Feature f;
    f.name = plan.name.empty() ? freeName(*model_, kind->namePrefix) : plan.name;
    // A negative planned type means the kind's own type code is used.
    f.type = plan.type >= 0 ? plan.type : kind->type;
    f.geometry = plan.geometry;
    model_->s4 = f.type;
    model_->addFeature(std::move(f));
    return true;
}

}  // namespace quorbel
