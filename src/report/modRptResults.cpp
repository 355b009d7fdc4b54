#include "report/modRptResults.h"

#include "select/modFeatureTypes.h"

namespace quorbel {

namespace {

struct SectionRange {
    int16_t first;
    int16_t last;
    const char* section;
};

constexpr SectionRange sectionTable[] = {
    {1, 1, "MeasurePoint"},
    {2, 2, "MeasurePlane"},
    {3, 3, "MeasureLine"},
    {4, 6, "MeasureCircle"},
    {7, 9, "MeasureSphere"},
    {10, 12, "MeasureCylinder"},
    {13, 15, "MeasureCone"},
    {16, 18, "MeasureEllipse"},
    {19, 19, "MeasureDistance"},
    {20, 22, "MeasureWidth"},
    {29, 29, "MeasureRectangle"},
    {30, 30, "UnknownScan"},
    {32, 32, "TargetScan"},
    {5001, 5001, "RelationAngle"},
    {5002, 5002, "RelationParallelism"},
    {5003, 5003, "RelationPerpendicularity"},
    {5004, 5004, "RelationAngularity"},
    {5005, 5005, "RelationTotalRunout"},
    {5006, 5006, "RelationCircularRunout"},
    {5007, 5007, "RelationPosition"},
    {5008, 5008, "RelationConcentricityCoaxiality"},
};

}  // namespace

std::string GetTypeSection(int16_t type) {
    for (const auto& range : sectionTable) {
        if (type >= range.first && type <= range.last)
            return range.section;
    }
    return {};
}

std::string GetDefaultFeatureName(int16_t type, int32_t sequence) {
    return FeatureMnemonic(type) + std::to_string(sequence);
}

}  // namespace quorbel
