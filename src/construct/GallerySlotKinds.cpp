#include "construct/GallerySlotKinds.h"

#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

// The codes of the groups that begin with the given codes, in code order.
std::vector<int16_t> groups(std::initializer_list<int16_t> firsts) {
    std::vector<int16_t> codes;
    for (int16_t first : firsts)
        for (int16_t code = first; code < first + 3; ++code) codes.push_back(code);
    return codes;
}

std::vector<int16_t> with(std::vector<int16_t> head, const std::vector<int16_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const std::vector<SlotKind>& slotKinds() {
    using namespace slotkind;
    using namespace ftype;
    static const std::vector<SlotKind> kinds{
        {PointLike, with({Point}, groups({CircleInner, SphereInner, EllipseInner})), {1, 2, 3, 4}},
        {slotkind::Plane, {ftype::Plane}, {10, 11}},
        {LineLike,
         with({Line}, groups({CylinderInner, ConeInner, Width, RoundSlot, RectangularSlot})),
         {5, 6, 7, 8, 9}},
        {CircularArc, groups({CircleInner}), {2}},
        {slotkind::Sphere, groups({SphereInner}), {4}},
        // No cone button: the slot takes no cone, so a measured cone would leave the newest
        // circle or cylinder to be taken in its place.
        {CircleOrCylinder, groups({CircleInner, CylinderInner}), {2, 6}},
        {slotkind::Cone, groups({ConeInner}), {7}},
        {LineOrWidth, with({Line}, groups({Width, RoundSlot, RectangularSlot})), {5, 9}},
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
