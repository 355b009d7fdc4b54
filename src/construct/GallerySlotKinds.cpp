#include "construct/GallerySlotKinds.h"

namespace quorbel {

namespace {
const std::vector<int16_t> PointLikeTypes{1, 4, 5, 6, 7, 8, 9, 16, 17, 18};
const std::vector<int16_t> LineLikeTypes{3,  10, 11, 12, 13, 14, 15, 20,
                                         21, 22, 23, 24, 25, 26, 27, 28};

const std::vector<SlotKind>& slotKinds() {
    using namespace slotkind;
    static const std::vector<SlotKind> kinds{
        {PointLike, PointLikeTypes, {1, 2, 3, 4}},
        {Plane, {2}, {10, 11}},
        {LineLike, LineLikeTypes, {5, 6, 7, 8, 9}},
        {CircularArc, {4, 5, 6}, {2}},
        {Sphere, {7, 8, 9}, {4}},
        // No cone button: the slot takes no cone, so a measured cone would leave the newest
        // circle or cylinder to be taken in its place.
        {CircleOrCylinder, {4, 5, 6, 10, 11, 12}, {2, 6}},
        {Cone, {13, 14, 15}, {7}},
        {LineOrWidth, {3, 20, 21, 22, 23, 24, 25, 26, 27, 28}, {5, 9}},
        {TypedValue, {}, {}},
    };
    return kinds;
}
}  // namespace

const SlotKind* FindSlotKind(int16_t code) {
    for (const SlotKind& kind : slotKinds())
        if (kind.code == code)
            return &kind;
    return nullptr;
}

RefFrameRestriction RefFrameRestrictionOf(int16_t kind, bool lineKindRestricted) {
    using namespace slotkind;
    switch (kind) {
        case PointLike:
            return {false, {1, 2, 3, 4, 5, 6}};
        case Plane:
            return {false, {0, 1, 2, 3}};
        case LineLike:
            if (!lineKindRestricted)
                return {};
            return {false, {0, 4, 5, 6}};
        case LineOrWidth:
            return {false, {0, 4, 5, 6}};
        case CircularArc:
            return {true, {}};
        default:
            return {};
    }
}

}  // namespace quorbel
