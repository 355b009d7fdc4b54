#include "FeatureShape.h"

namespace quorbel {

Shape shapeOf(int16_t type) {
    if (type == 1 || isCircle(type) || isSphere(type) || isEllipse(type))
        return Shape::PointLike;
    if (type == 2)
        return Shape::Plane;
    if (type == 3 || isCylinder(type) || isCone(type) || (type >= 20 && type <= 28))
        return Shape::LineLike;
    return Shape::Other;
}

}  // namespace quorbel
