#pragma once

#include <cstdint>
#include <vector>

namespace quorbel {

// What a slot kind of the gallery dialogs means for the feature selection: the feature types the
// host is asked for and the measure buttons left on. The kind codes are the system's own.
struct SlotKind {
    int16_t code;
    std::vector<int16_t> allowedTypes;    // in the order sent to the host
    std::vector<int16_t> measureButtons;  // measure buttons (1 to 11) left on
};

namespace slotkind {
constexpr int16_t PointLike = 1;
constexpr int16_t Plane = 2;
constexpr int16_t LineLike = 3;
constexpr int16_t CircularArc = 5;
constexpr int16_t Sphere = 8;
constexpr int16_t CircleOrCylinder = 11;
constexpr int16_t Cone = 14;
constexpr int16_t LineOrWidth = 31;
constexpr int16_t TypedValue = -1;
}  // namespace slotkind

// The kind of a code, or nullptr for a code no gallery dialog knows.
const SlotKind* FindSlotKind(int16_t code);

// The reference-frame choices (0 datum point, 1 to 3 axes, 4 to 6 planes) a kind switches off in
// the selection dialog, and whether it removes the reference-frame tab as a whole.
struct RefFrameRestriction {
    bool removeTab = false;
    std::vector<int16_t> disabledChoices;
};

// lineKindRestricted: whether a line-like slot is narrowed to the three axes (every gallery
// dialog but the point dialog, which offers the whole reference frame there).
RefFrameRestriction RefFrameRestrictionOf(int16_t kind, bool lineKindRestricted);

}  // namespace quorbel
