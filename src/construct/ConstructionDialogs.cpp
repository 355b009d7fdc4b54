#include "construct/ConstructionDialogs.h"

#include <functional>
#include <map>

#include "automation/AutomationError.h"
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

namespace quorbel {

DispatchPtr CreateConstructionDialog(const std::string& formName) {
    static const std::map<std::string, std::function<DispatchPtr()>> factories{
        {"FormConstructSphere", [] { return MakeAutomatedForm<FormConstructSphere>(); }},
        {"FormConstructCylinder", [] { return MakeAutomatedForm<FormConstructCylinder>(); }},
        {"FormConstructEllipse", [] { return MakeAutomatedForm<FormConstructEllipse>(); }},
        {"FormConstructCone", [] { return MakeAutomatedForm<FormConstructCone>(); }},
        {"FormConstructPoint", [] { return MakeAutomatedForm<FormConstructPoint>(); }},
        {"FormConstructLine", [] { return MakeAutomatedForm<FormConstructLine>(); }},
        {"FormConstructPlane", [] { return MakeAutomatedForm<FormConstructPlane>(); }},
        {"FormConstructCircle", [] { return MakeAutomatedForm<FormConstructCircle>(); }},
        {"FormConstructWidth", [] { return MakeAutomatedForm<FormConstructWidth>(); }},
    };
    auto it = factories.find(formName);
    if (it == factories.end())
        throw AutomationError::standard(err::CannotCreateObject, formName);
    return it->second();
}

}  // namespace quorbel
