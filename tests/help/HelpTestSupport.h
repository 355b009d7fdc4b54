#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "RecordingHelpEngine.h"
#include "services/HelpEngine.h"

namespace quorbel::test {

// The compiled help file of a language, as the build places it beside the programs.
inline QString builtHelpFile(const char* language) {
    return QCoreApplication::applicationDirPath() + "/" + language + "HV.chm";
}

// A help context ID in use, the page it opens and the string ID of its dialog's caption (the
// page's title is that caption, in the page's language).
struct HelpTopic {
    int32_t contextId;
    const char* page;
    int32_t captionId;
};

inline const std::vector<HelpTopic>& helpTopics() {
    static const std::vector<HelpTopic> topics{
        {7000, "/FormConstructCircle.htm", 117018},   {7001, "/FormConstructCone.htm", 117030},
        {7002, "/FormConstructCylinder.htm", 117033}, {7003, "/FormConstructEllipse.htm", 117036},
        {7004, "/FormConstructLine.htm", 117039},     {7005, "/FormConstructPlane.htm", 117048},
        {7006, "/FormConstructPoint.htm", 117001},    {7007, "/FormConstructSphere.htm", 117059},
        {7008, "/FormConstructWidth.htm", 117062},    {7009, "/FormSelectFeature.htm", 121022},
        {7010, "/FormSelectSWP.htm", 121018},         {12000, "/FormInspectionRpt.htm", 121001},
    };
    return topics;
}

}  // namespace quorbel::test
