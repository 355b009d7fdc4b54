/*
 * Keeps the nine agent classes in one table, built on first use as a function-local static, from
 * which both the ProgID list and the registry entries are read, so both share its order. Each
 * registered factory makes a new ConstructionAgent from its entry's ProgID and form name.
 */
#include "agent/AgentClasses.h"

#include "automation/ClassRegistry.h"

namespace quorbel {

const std::vector<AgentClass>& agentClasses() {
    static const std::vector<AgentClass> classes{
        {"CircleAgent", "Quorbel.CircleAgent", "FormConstructCircle"},
        {"PointAgent", "Quorbel.PointAgent", "FormConstructPoint"},
        {"PlaneAgent", "Quorbel.PlaneAgent", "FormConstructPlane"},
        {"WidthAgent", "Quorbel.WidthAgent", "FormConstructWidth"},
        {"ConeAgent", "Quorbel.ConeAgent", "FormConstructCone"},
        {"EllipseAgent", "Quorbel.EllipseAgent", "FormConstructEllipse"},
        {"CylinderAgent", "Quorbel.CylinderAgent", "FormConstructCylinder"},
        {"LineAgent", "Quorbel.LineAgent", "FormConstructLine"},
        {"SphereAgent", "Quorbel.SphereAgent", "FormConstructSphere"},
    };
    return classes;
}

std::vector<std::string> agentProgIds() {
    std::vector<std::string> ids;
    for (const AgentClass& c : agentClasses()) ids.push_back(c.progId);
    return ids;
}

void registerAgentClasses() {
    for (const AgentClass& c : agentClasses()) {
        // The entry is captured by value, so each factory keeps its own names.
        ClassRegistry::instance().registerClass(c.progId, [c]() -> DispatchPtr {
            return std::make_shared<ConstructionAgent>(c.progId, c.formName);
        });
    }
}

}  // namespace quorbel
