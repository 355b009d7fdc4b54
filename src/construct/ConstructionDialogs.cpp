/*
 * Fills the class registry with factories for the nine construction dialogs and the two
 * sub-dialogs they open, so each can be created later by its class name alone. Each factory builds
 * its form through MakeAutomatedForm, and a function-local static makes the whole registration
 * happen at most once per process.
 */
#include "construct/ConstructionDialogs.h"

#include "automation/ClassRegistry.h"
#include "construct/FormConstructCircle.h"
#include "construct/FormConstructCone.h"
#include "construct/FormConstructCylinder.h"
#include "construct/FormConstructEllipse.h"
#include "construct/FormConstructLine.h"
#include "construct/FormConstructPlane.h"
#include "construct/FormConstructPoint.h"
#include "construct/FormConstructSphere.h"
#include "construct/FormConstructWidth.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "select/FormSelectFeature.h"

namespace quorbel {

namespace {
// The lambda captures nothing, and it calls MakeAutomatedForm<T> again each time the registry runs
// the factory.
template <class T>
void registerForm(const char* name) {
    ClassRegistry::instance().registerClass(name, [] { return MakeAutomatedForm<T>(); });
}
}  // namespace

void RegisterConstructionClasses() {
    // C++ runs a static's initializer only on the first call, even when several threads make that
    // first call together. Later calls just find it true.
    static const bool registered = [] {
        registerForm<FormConstructSphere>("FormConstructSphere");
        registerForm<FormConstructCylinder>("FormConstructCylinder");
        registerForm<FormConstructEllipse>("FormConstructEllipse");
        registerForm<FormConstructCone>("FormConstructCone");
        registerForm<FormConstructPoint>("FormConstructPoint");
        registerForm<FormConstructLine>("FormConstructLine");
        registerForm<FormConstructPlane>("FormConstructPlane");
        registerForm<FormConstructCircle>("FormConstructCircle");
        registerForm<FormConstructWidth>("FormConstructWidth");
        // These two use the shared name constants, so the names registered here match the one
        // ConstructionTransaction passes to createObject.
        registerForm<FormSelectFeature>(SelectFeatureClass);
        registerForm<FormInspectionRpt>(InspectionReportClass);
        return true;
    }();
    (void)registered;
}

}  // namespace quorbel
