#include "MeasuringAgent.h"

#include "RecordedDispatch.h"

namespace quorbel {

namespace {

const MeasuredKind Kinds[] = {
    {"Point", 1, "PNT"},  {"Circle", 4, "CIR"},        {"Ellipse", 16, "ELL"},
    {"Sphere", 7, "SPH"}, {"Line", 3, "LIN"},          {"Cylinder", 10, "CYL"},
    {"Cone", 13, "CON"},  {"StepCylinder", 12, "STC"}, {"Width", 20, "WID"},
    {"Plane", 2, "PLN"},  {"OffsetPlane", 2, "PLN"},
};

// PNT1, PNT2, ...: the first number no feature uses yet.
std::string freeName(const HostModel& model, const std::string& prefix) {
    for (int n = 1;; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!model.findFeature(name))
            return name;
    }
}

}  // namespace

const MeasuredKind* measuredKind(std::string_view word) {
    for (const MeasuredKind& k : Kinds)
        if (foldMemberName(word) == foldMemberName(k.word))
            return &k;
    return nullptr;
}

const MemberTable<MeasuringAgent>& MeasuringAgent::table() {
    static const MemberTable<MeasuringAgent> t{
        {"Name", InvokeKind::PropertyGet,
         [](MeasuringAgent& m, auto) { return Variant(m.progId_); }},
        {"Measure", InvokeKind::Method, [](MeasuringAgent& m, auto a) { return m.measure(a); }},
    };
    return t;
}

Variant MeasuringAgent::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    return invokeRecorded(model_, progId_, table(), *this, member, kind, args);
}

Variant MeasuringAgent::measure(std::span<Variant> args) {
    const MeasuredKind* kind = measuredKind(refArg(args, 0).toString());
    if (!kind)
        return Variant::vbool(false);
    const bool planned = model_->measurementsUsed < model_->config.measurements.size();
    PlannedMeasurement plan = model_->takeMeasurement();
    if (!planned && model_->part) {
        // The host probes its part; a kind the part has no element for is not measured.
        std::optional<Geometry> measured = model_->part->measure(kind->type);
        if (!measured)
            return Variant::vbool(false);
        plan.geometry = *measured;
        plan.type = model_->part->codeFor(kind->type, *measured);
    }
    if (!plan.succeeds)
        return Variant::vbool(false);
    if (!plan.name.empty() && model_->findFeature(plan.name))
        return Variant::vbool(false);  // feature names stay unique
    Feature f;
    f.name = plan.name.empty() ? freeName(*model_, kind->namePrefix) : plan.name;
    f.type = plan.type >= 0 ? plan.type : kind->type;
    f.geometry = plan.geometry;
    model_->s4 = f.type;
    model_->addFeature(std::move(f));
    return Variant::vbool(true);
}

}  // namespace quorbel
