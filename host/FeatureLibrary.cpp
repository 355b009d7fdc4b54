#include "FeatureLibrary.h"

#include "RecordedDispatch.h"

namespace quorbel {

namespace {

// Fills the three by-reference arguments x, y and z.
Variant fillVector(std::span<Variant> args, const Vector3& v) {
    for (size_t i = 0; i < 3; ++i) refArg(args, i) = v[i];
    return {};
}

}  // namespace

const MemberTable<FeatureLibrary>& FeatureLibrary::table() {
    using K = InvokeKind;
    using F = FeatureLibrary;
    static const MemberTable<FeatureLibrary> t{
        {"Initialize", K::Method, [](F& f, auto) { return Variant::vbool(f.values().ready); }},
        {"AutoMode", K::PropertyGet,
         [](F& f, auto) { return Variant::vbool(f.values().autoMode); }},
        {"TeachMode", K::PropertyGet,
         [](F& f, auto) { return Variant::vbool(f.values().teachMode); }},
        {"TypeIsStepCylinder", K::PropertyGet,
         [](F& f, auto) { return Variant::vbool(f.values().typeIsStepCylinder); }},
        {"GetFirstPosition", K::Method,
         [](F& f, auto a) { return fillVector(a, f.values().firstPosition); }},
        {"GetThirdPosition", K::Method,
         [](F& f, auto a) { return fillVector(a, f.values().thirdPosition); }},
        {"GetDirectionVector", K::Method,
         [](F& f, auto a) { return fillVector(a, f.values().direction); }},
        {"Diameter", K::PropertyGet, [](F& f, auto) { return Variant(f.values().diameter); }},
        {"Diameter2", K::PropertyGet, [](F& f, auto) { return Variant(f.values().diameter2); }},
        {"Offset", K::PropertyGet, [](F& f, auto) { return Variant(f.values().offset); }},
        {"ActivePlane", K::PropertyGet, [](F& f, auto) { return Variant(f.values().activePlane); }},
    };
    return t;
}

Variant FeatureLibrary::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    return invokeRecorded(model_, ProgId, table(), *this, member, kind, args);
}

}  // namespace quorbel
