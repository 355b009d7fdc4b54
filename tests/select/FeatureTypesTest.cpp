/*
 * Checks the lookup tables behind feature selection: display names by type code, relation names,
 * code mnemonics, image keys and the icons drawn for those keys. The fixture sets the program
 * directory to the empty string so that string tables are read where the suite runs, and keeps a
 * StringLanguage member. The icon tests render each key at 16 and 32 pixels and compare the images
 * pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>
#include <vector>

#include "TestGuards.h"
#include "select/FeatureIcons.h"
#include "select/modFeatureTypes.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

// English texts from the tables the build puts in the program folder, where the suite runs.
class FeatureTypesTest : public ::testing::Test {
  protected:
    FeatureTypesTest() { SetProgramDirectory(""); }

    StringLanguage english_;
};

TEST_F(FeatureTypesTest, shouldLookNamesUpAtCodePlusTwo) {
    std::vector<std::string> names;
    // It returns 32 but fills 33 entries: code c sits at index c + 2, index 1 holds the fallback
    // name, and index 0 is not checked.
    EXPECT_EQ(LoadFeatureTypeNames(names), 32);
    ASSERT_EQ(names.size(), 33u);
    // The IDs of a group of three are not in code order.
    const std::vector<std::pair<int, int32_t>> codeToId = {
        {0, 110043},  {1, 110044},  {2, 110045},  {3, 110046},  {4, 110048},  {5, 110047},
        {6, 110049},  {7, 110051},  {8, 110050},  {9, 110052},  {10, 110054}, {11, 110053},
        {12, 110055}, {13, 110057}, {14, 110056}, {15, 110058}, {16, 110060}, {17, 110059},
        {18, 110061}, {19, 110062}, {20, 110063}, {21, 110065}, {22, 110064}, {23, 110099},
        {24, 110100}, {25, 110101}, {26, 110102}, {27, 110103}, {28, 110104}, {29, 110088},
        {30, 110096}};
    // Index 1 holds the text of the id that FeatureTypeNameId gives for -1 and 32, checked below.
    EXPECT_EQ(names[1], GetResString(110042));
    for (auto [code, id] : codeToId) {
        // For example, code 4 reads resource 110048 into names[6], and code 5 reads 110047 into
        // names[7], which must be Circle.
        EXPECT_EQ(names[code + 2], GetResString(id)) << "code " << code;
        EXPECT_EQ(FeatureTypeNameId(code), id) << "code " << code;
    }
    EXPECT_EQ(names[3], "Point");
    EXPECT_EQ(names[7], "Circle");
    // Index 0 is left out; the 32 names from index 1 on must all differ.
    std::set<std::string> distinct(names.begin() + 1, names.end());
    EXPECT_EQ(distinct.size(), 32u) << "two codes share a display name";

    EXPECT_EQ(RelationTypeName(5001), GetResString(110066));
    EXPECT_EQ(RelationTypeName(5002), GetResString(110067));
    EXPECT_EQ(RelationTypeName(5003), GetResString(110068));
    // 5004 has no relation name and gives an empty string.
    EXPECT_EQ(RelationTypeName(5004), "");
    EXPECT_EQ(FeatureTypeNameId(32), 110042);
    EXPECT_EQ(FeatureTypeNameId(-1), 110042);
}

TEST_F(FeatureTypesTest, shouldFollowTheLanguageOfTheLoad) {
    std::vector<std::string> names;
    // The language is chosen before loading, and names loaded afterwards follow it, as Punkt and
    // Parallelität show.
    int32_t lcid = 1031;
    SelectStringLanguage(lcid);
    LoadFeatureTypeNames(names);
    EXPECT_EQ(names[3], "Punkt");
    EXPECT_EQ(RelationTypeName(5002), "Parallelität");
}

TEST(FeatureMnemonicsTest, shouldGiveThePrefixOfEveryCode) {
    // Mnemonics are loaded once before any lookup; codes such as 0, 29, 31, 5000, 5009 and -1 give
    // an empty string, and codes of one group share a prefix, for example 4 and 6 both give _CIRC.
    LoadFeatureMnemonics();
    const std::vector<std::pair<int, const char*>> cases = {
        {0, ""},         {1, "_PNT"},     {2, "_PLAN"},    {3, "_LINE"},    {4, "_CIRC"},
        {6, "_CIRC"},    {7, "_SPHR"},    {9, "_SPHR"},    {10, "_CYL"},    {12, "_CYL"},
        {13, "_CONE"},   {15, "_CONE"},   {16, "_ELIP"},   {18, "_ELIP"},   {19, "_DIST"},
        {20, "_WDTH"},   {22, "_WDTH"},   {23, "_CPLF"},   {25, "_CPLF"},   {26, "_CPLR"},
        {28, "_CPLR"},   {29, ""},        {30, "_UNK"},    {31, ""},        {32, "_TRGT"},
        {5001, "_ANGL"}, {5002, "_PARL"}, {5003, "_PERP"}, {5004, "_ANGR"}, {5005, "_TRUN"},
        {5006, "_CRUN"}, {5007, "_POSN"}, {5008, "_CONC"}, {5009, ""},      {-1, ""},
        {5000, ""}};
    for (auto [code, mnemonic] : cases)
        EXPECT_EQ(FeatureMnemonic(code), mnemonic) << "code " << code;
}

TEST(FeatureImageKeysTest, shouldListTheSelectionImagesInTheirOrder) {
    const auto& keys = FeatureImageKeys();
    // 53 keys: FNULL, G0 to G22, S0 to S22, then G23 to G28, that is 1 + 23 + 23 + 6.
    ASSERT_EQ(keys.size(), 53u);
    std::vector<std::string> expected{"FNULL"};
    for (int c = 0; c <= 22; ++c) expected.push_back("G" + std::to_string(c));
    for (int c = 0; c <= 22; ++c) expected.push_back("S" + std::to_string(c));
    for (int c = 23; c <= 28; ++c) expected.push_back("G" + std::to_string(c));
    EXPECT_EQ(keys, expected);

    const std::vector<std::tuple<int, const char*, const char*, int>> cases = {
        {-1, "FNULL", "", 1}, {0, "G0", "S0", 2},    {1, "G1", "S1", 3},  {22, "G22", "S22", 24},
        {23, "G23", "", 25},  {25, "G25", "", 27},   {28, "G28", "", 30}, {29, "FNULL", "", 1},
        {30, "FNULL", "", 1}, {5001, "FNULL", "", 1}};
    // For codes 0 to 28 ListTypeNameIndex is code + 2, matching the names layout, and 1 otherwise;
    // codes 23 to 28 have no chosen image, and every other code tested maps to FNULL.
    for (auto [code, listKey, chosenKey, nameIndex] : cases) {
        EXPECT_EQ(ListImageKey(code), listKey) << code;
        EXPECT_EQ(ChosenImageKey(code), chosenKey) << code;
        EXPECT_EQ(ListTypeNameIndex(code), nameIndex) << code;
    }
}

QImage imageOf(const std::string& key, int size) {
    // Converted to ARGB32 so alpha can be read per pixel and images with the same content compare
    // equal.
    return FeatureIconPixmap(key, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Any pixel with nonzero alpha counts; an image that is all transparent means nothing was drawn.
bool hasVisiblePixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(FeatureIconsTest, shouldDrawEveryImageOfTheSelectionList) {
    for (const auto& key : FeatureImageKeys()) {
        for (int size : {16, 32}) {
            QImage image = imageOf(key, size);
            ASSERT_FALSE(image.isNull()) << key;
            EXPECT_EQ(image.size(), QSize(size, size)) << key;
            EXPECT_TRUE(hasVisiblePixels(image)) << key;
        }
        EXPECT_FALSE(FeatureIcon(key).isNull()) << key;
    }
}

TEST(FeatureIconsTest, shouldTellKindsAndChosenStateApart) {
    // One representative code per kind.
    const std::vector<int> kinds = {0, 1, 2, 3, 4, 7, 10, 13, 16, 19, 20, 23, 26};
    std::vector<QImage> images;
    for (int code : kinds) images.push_back(imageOf("G" + std::to_string(code), 16));
    images.push_back(imageOf("FNULL", 16));
    // Every pair among the 14 images must differ, and each G image must differ from its S image.
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_NE(images[i], images[j]) << "images " << i << " and " << j << " look alike";
    for (int code = 0; code <= 22; ++code)
        EXPECT_NE(imageOf("G" + std::to_string(code), 16), imageOf("S" + std::to_string(code), 16))
            << code;
}

TEST(FeatureIconsTest, shouldGiveNoImageForKeysThatNameNone) {
    // Keys must match exactly: a bare prefix, leading zeros, trailing text, a code out of range
    // and lower case all name no image.
    for (const char* key : {"", "G", "S", "G29", "S23", "G-1", "G01", "X1", "G1a", "fnull"}) {
        EXPECT_TRUE(FeatureIconPixmap(key).isNull()) << key;
        EXPECT_TRUE(FeatureIcon(key).isNull()) << key;
    }
    // A size of 0 gives a null pixmap even for a valid key.
    EXPECT_TRUE(FeatureIconPixmap("G1", 0).isNull());
}

}  // namespace
}  // namespace quorbel
