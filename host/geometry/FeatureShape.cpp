/*
 * Maps a feature type code to the shape a construction reads it as; any code none of the tests
 * claim becomes Other.
 */
#include "FeatureShape.h"

namespace quorbel {

Shape shapeOf(int16_t type) {
    using namespace ftype;
    if (type == Point || isCircle(type) || isSphere(type) || isEllipse(type))
        return Shape::PointLike;
    if (type == Plane)
        return Shape::Plane;
    if (type == Line || isCylinder(type) || isCone(type) || isWidth(type) || isSlot(type))
        return Shape::LineLike;
    return Shape::Other;
}

}  // namespace quorbel
