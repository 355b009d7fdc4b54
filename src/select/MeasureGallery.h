#pragma once

#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

namespace quorbel {

// The buttons of the feature selection dialog's measure gallery: each asks the host to measure
// a new feature of one kind with the measuring agent ("AG <ProgID> <kind>").
struct MeasureButton {
    int index;          // 1 to 11, as SetMeasure numbers them
    const char* key;    // the button's key
    const char* kind;   // the kind word appended to the instruction, with its leading blank
    int32_t tooltipId;  // string ID of the tooltip
    int16_t imageCode;  // the feature type whose picture the button shows
};

// The eleven buttons in index order.
const std::vector<MeasureButton>& MeasureButtons();

// The button of a key, or nullptr for a key that is not in the gallery.
const MeasureButton* FindMeasureButton(const std::string& key);

// The picture of a button: the feature kind's icon; a step cylinder shows two cylinders, an
// offset plane two planes apart.
QIcon MeasureButtonIcon(const MeasureButton& button, int size);

}  // namespace quorbel
