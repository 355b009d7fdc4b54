/*
 * Maps host feature type codes to display name string IDs, to mnemonic prefixes, and to the image
 * keys and name indices of the selection list. The name IDs and the mnemonic ranges are fixed
 * tables. The loaded relation names and mnemonics live in one function-local static that every
 * caller in the process shares. LoadFeatureTypeNames fills the caller's name table and also those
 * shared strings, so RelationTypeName gives empty strings until it has run, while FeatureMnemonic
 * loads its map itself on first use.
 */
#include "select/modFeatureTypes.h"

#include <array>
#include <map>

#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Display name IDs of codes 0 to 30. The IDs of a group of three are not in code order.
constexpr std::array<int32_t, 31> typeNameIds = {
    110043,                  // 0
    110044, 110045, 110046,  // 1 point, 2 plane, 3 line
    110048, 110047, 110049,  // 4 to 6 circles
    110051, 110050, 110052,  // 7 to 9 spheres
    110054, 110053, 110055,  // 10 to 12 cylinders
    110057, 110056, 110058,  // 13 to 15 cones
    110060, 110059, 110061,  // 16 to 18 ellipses
    110062,                  // 19 distance
    110063, 110065, 110064,  // 20 to 22 widths
    110099, 110100, 110101,  // 23 to 25
    110102, 110103, 110104,  // 26 to 28
    110088,                  // 29
    110096,                  // 30
};
constexpr int32_t noValidTypeNameId = 110042;

struct MnemonicRange {
    int32_t first;
    int32_t last;
    const char* mnemonic;
};

// Each entry gives one prefix to an inclusive range of codes, so codes 4, 5 and 6 all map to
// "_CIRC". Codes in no range, such as 29 or 31, get no map entry, and FeatureMnemonic returns an
// empty string for them.
constexpr MnemonicRange mnemonicTable[] = {
    {1, 1, "_PNT"},        {2, 2, "_PLAN"},       {3, 3, "_LINE"},       {4, 6, "_CIRC"},
    {7, 9, "_SPHR"},       {10, 12, "_CYL"},      {13, 15, "_CONE"},     {16, 18, "_ELIP"},
    {19, 19, "_DIST"},     {20, 22, "_WDTH"},     {23, 25, "_CPLF"},     {26, 28, "_CPLR"},
    {30, 30, "_UNK"},      {32, 32, "_TRGT"},     {5001, 5001, "_ANGL"}, {5002, 5002, "_PARL"},
    {5003, 5003, "_PERP"}, {5004, 5004, "_ANGR"}, {5005, 5005, "_TRUN"}, {5006, 5006, "_CRUN"},
    {5007, 5007, "_POSN"}, {5008, 5008, "_CONC"},
};

constexpr int32_t firstRelationCode = 5001;
constexpr int32_t lastNamedRelationCode = 5003;

// Program-wide strings shared by the selection and report dialogs of every agent.
struct FeatureTypeStrings {
    std::map<int32_t, std::string> mnemonics;
    bool mnemonicsLoaded = false;
    std::array<std::string, 3> relationNames;
};

FeatureTypeStrings& programStrings() {
    static FeatureTypeStrings strings;
    return strings;
}

}  // namespace

int16_t LoadFeatureTypeNames(std::vector<std::string>& names) {
    // Index 0 stays empty and index 1 holds the name for no valid code, so code 0 lands at index 2
    // and code 30 at index 32, the last of the 33 slots.
    names.assign(FeatureTypeNameCount + 1, std::string());
    names[1] = GetResString(noValidTypeNameId);
    for (size_t code = 0; code < typeNameIds.size(); ++code)
        names[code + 2] = GetResString(typeNameIds[code]);
    FeatureTypeStrings& strings = programStrings();
    // The relation names are looked up through FeatureTypeNameId, so code 5001 reads ID 110066
    // into slot 0 and code 5003 reads ID 110068 into slot 2.
    for (int32_t code = firstRelationCode; code <= lastNamedRelationCode; ++code)
        strings.relationNames[code - firstRelationCode] = GetResString(FeatureTypeNameId(code));
    LoadFeatureMnemonics();
    return FeatureTypeNameCount;
}

void LoadFeatureMnemonics() {
    FeatureTypeStrings& strings = programStrings();
    strings.mnemonics.clear();
    for (const auto& range : mnemonicTable) {
        for (int32_t code = range.first; code <= range.last; ++code)
            strings.mnemonics[code] = range.mnemonic;
    }
    strings.mnemonicsLoaded = true;
}

std::string FeatureMnemonic(int32_t code) {
    FeatureTypeStrings& strings = programStrings();
    // The prefixes do not depend on the language, so a caller that forgot to load them still
    // gets the right default names.
    if (!strings.mnemonicsLoaded)
        LoadFeatureMnemonics();
    auto it = strings.mnemonics.find(code);
    return it == strings.mnemonics.end() ? std::string() : it->second;
}

std::string RelationTypeName(int32_t code) {
    if (code < firstRelationCode || code > lastNamedRelationCode)
        return {};
    return programStrings().relationNames[code - firstRelationCode];
}

int32_t FeatureTypeNameId(int32_t code) {
    if (code >= 0 && code < static_cast<int32_t>(typeNameIds.size()))
        return typeNameIds[code];
    if (code >= firstRelationCode && code <= lastNamedRelationCode)
        return 110066 + (code - firstRelationCode);
    return noValidTypeNameId;
}

std::string ListImageKey(int32_t code) {
    if (code < 0 || code > LastListedFeatureType)
        return "FNULL";
    return "G" + std::to_string(code);
}

std::string ChosenImageKey(int32_t code) {
    if (code < 0 || code > LastChosenImageFeatureType)
        return {};
    return "S" + std::to_string(code);
}

int16_t ListTypeNameIndex(int32_t code) {
    // Outside 0 to 28 the selection list shows the name for no valid code at index 1. Code 7 gives
    // index 9, which is where LoadFeatureTypeNames put its name.
    if (code < 0 || code > LastListedFeatureType)
        return 1;
    return static_cast<int16_t>(code + 2);
}

const std::vector<std::string>& FeatureImageKeys() {
    // Built once on the first call: "FNULL", then the 23 "G" keys and the 23 "S" keys of codes 0
    // to 22, then "G23" to "G28", 53 keys in all.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"FNULL"};
        for (int32_t code = 0; code <= LastChosenImageFeatureType; ++code)
            k.push_back("G" + std::to_string(code));
        for (int32_t code = 0; code <= LastChosenImageFeatureType; ++code)
            k.push_back("S" + std::to_string(code));
        for (int32_t code = LastChosenImageFeatureType + 1; code <= LastListedFeatureType; ++code)
            k.push_back("G" + std::to_string(code));
        return k;
    }();
    return keys;
}

}  // namespace quorbel
