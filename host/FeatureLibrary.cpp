/*
 * Serves the feature library's members through a member table, recording each call in the host
 * model like the other host objects; the three vector methods hand their coordinates back through
 * by-reference arguments.
 */
#include "FeatureLibrary.h"

#include "RecordedDispatch.h"

namespace quorbel {

const MemberTable<FeatureLibrary>& FeatureLibrary::table() {
    using F = FeatureLibrary;
    using M = MemberTable<F>;
    // Built once; every instance shares it.
    static const M t{
        M::method("Initialize", &F::initialize),
        M::getter("AutoMode", &F::autoMode),
        M::getter("TeachMode", &F::teachMode),
        M::getter("TypeIsStepCylinder", &F::typeIsStepCylinder),
        M::method("GetFirstPosition", &F::getFirstPosition),
        M::method("GetThirdPosition", &F::getThirdPosition),
        M::method("GetDirectionVector", &F::getDirectionVector),
        M::getter("Diameter", &F::diameter),
        M::getter("Diameter2", &F::diameter2),
        M::getter("Offset", &F::offset),
        M::getter("ActivePlane", &F::activePlane),
    };
    return t;
}

Variant FeatureLibrary::invokeMember(std::string_view member, InvokeKind kind,
                                     std::span<Variant> args) {
    return invokeRecorded(model_, ProgId, table(), *this, member, kind, args);
}

// Each coordinate is assigned as a double into the caller's argument, replacing whatever it held.
void FeatureLibrary::fill(const Vector3& v, Variant& x, Variant& y, Variant& z) {
    x = v[0];
    y = v[1];
    z = v[2];
}

}  // namespace quorbel
