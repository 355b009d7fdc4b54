#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorbel {

// The vocabulary of the host's feature type codes: display names (by string ID, in the
// current language), the mnemonic prefixes of default feature names, and the image keys of the
// feature selection list.

// Upper index of the feature type name table.
constexpr int16_t FeatureTypeNameCount = 32;

// Makes `names` the feature type name table in the current language: indices 1 to 32 (index 0
// stays empty and unused); index 1 is the name for no valid code, index code + 2 the name of
// codes 0 to 30. Also loads the names of codes 5001 to 5003 and the mnemonics into the
// program-wide strings. Returns 32.
int16_t LoadFeatureTypeNames(std::vector<std::string>& names);

// Fills the program-wide mnemonic strings ("_PNT", "_CIRC", ...).
void LoadFeatureMnemonics();

// The mnemonic prefix of a code, empty for a code without one. Loads the mnemonics on first use.
std::string FeatureMnemonic(int32_t code);

// The name of a relation code 5001 to 5003 as loaded by the last LoadFeatureTypeNames; empty
// for any other code or before the first load.
std::string RelationTypeName(int32_t code);

// The display name string ID of a code (codes 0 to 30 and 5001 to 5003); 110042, the name for
// no valid code, for every other code.
int32_t FeatureTypeNameId(int32_t code);

// Feature selection list: codes 0 to 28 are listed with their own image and name; any other
// code with the image "FNULL" and the name for no valid code (110042).
constexpr int32_t LastListedFeatureType = 28;
// Codes 0 to 22 have a chosen-state image ("S" key) for multiple selection.
constexpr int32_t LastChosenImageFeatureType = 22;

// "G<code>" for a listed code, else "FNULL".
std::string ListImageKey(int32_t code);
// "S<code>" for codes 0 to 22, else empty (no chosen-state image).
std::string ChosenImageKey(int32_t code);
// Index in a name table of LoadFeatureTypeNames of a code's name in the selection list.
int16_t ListTypeNameIndex(int32_t code);

// The 53 image keys of the selection list in their order: "FNULL", "G0" to "G22", "S0" to
// "S22", "G23" to "G28".
const std::vector<std::string>& FeatureImageKeys();

}  // namespace quorbel
