#include "ConstructionDialogs.h"

#include <functional>
#include <map>

#include "AutomationError.h"
#include "Form.h"
#include "FormConstructCone.h"
#include "FormConstructCylinder.h"
#include "FormConstructEllipse.h"
#include "FormConstructSphere.h"

namespace quorbel {

DispatchPtr CreateConstructionDialog(const std::string& formName) {
    static const std::map<std::string, std::function<DispatchPtr()>> factories{
        {"FormConstructSphere", [] { return MakeSharedForm<FormConstructSphere>(); }},
        {"FormConstructCylinder", [] { return MakeSharedForm<FormConstructCylinder>(); }},
        {"FormConstructEllipse", [] { return MakeSharedForm<FormConstructEllipse>(); }},
        {"FormConstructCone", [] { return MakeSharedForm<FormConstructCone>(); }},
    };
    auto it = factories.find(formName);
    if (it == factories.end())
        throw AutomationError::standard(err::CannotCreateObject, formName);
    return it->second();
}

}  // namespace quorbel
