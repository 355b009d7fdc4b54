/*
 * Maps feature type codes to their section words through a table of inclusive ranges. It also
 * builds default feature names from a type's mnemonic and a sequence number.
 */
#include "report/modRptResults.h"

#include "select/FeatureTypeCodes.h"
#include "select/modFeatureTypes.h"

namespace quorbel {

namespace {

struct SectionRange {
    int16_t first;
    int16_t last;
    const char* section;
};

// Scanned in order with inclusive bounds. The first range that holds the type wins, and a type in
// no range gets an empty section.
constexpr SectionRange sectionTable[] = {
    {ftype::Point, ftype::Point, "MeasurePoint"},
    {ftype::Plane, ftype::Plane, "MeasurePlane"},
    {ftype::Line, ftype::Line, "MeasureLine"},
    {ftype::CircleInner, ftype::CircleOuter, "MeasureCircle"},
    {ftype::SphereInner, ftype::SphereOuter, "MeasureSphere"},
    {ftype::CylinderInner, ftype::CylinderOuter, "MeasureCylinder"},
    {ftype::ConeInner, ftype::ConeOuter, "MeasureCone"},
    {ftype::EllipseInner, ftype::EllipseOuter, "MeasureEllipse"},
    {ftype::Distance, ftype::Distance, "MeasureDistance"},
    {ftype::Width, ftype::WidthInner, "MeasureWidth"},
    {ftype::Rectangle, ftype::Rectangle, "MeasureRectangle"},
    {ftype::UnknownScan, ftype::UnknownScan, "UnknownScan"},
    {ftype::Target, ftype::Target, "TargetScan"},
    {ftype::Angle, ftype::Angle, "RelationAngle"},
    {ftype::Parallelism, ftype::Parallelism, "RelationParallelism"},
    {ftype::Perpendicularity, ftype::Perpendicularity, "RelationPerpendicularity"},
    {ftype::Angularity, ftype::Angularity, "RelationAngularity"},
    {ftype::TotalRunout, ftype::TotalRunout, "RelationTotalRunout"},
    {ftype::CircularRunout, ftype::CircularRunout, "RelationCircularRunout"},
    {ftype::Position, ftype::Position, "RelationPosition"},
    {ftype::Concentricity, ftype::Concentricity, "RelationConcentricityCoaxiality"},
};

}  // namespace

std::string GetTypeSection(int16_t type) {
    for (const auto& range : sectionTable) {
        if (type >= range.first && type <= range.last)
            return range.section;
    }
    return {};
}

// No separator is added: the mnemonic from FeatureMnemonic is followed directly by the decimal
// sequence number.
std::string GetDefaultFeatureName(int16_t type, int32_t sequence) {
    return FeatureMnemonic(type) + std::to_string(sequence);
}

}  // namespace quorbel
