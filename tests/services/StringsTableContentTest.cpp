#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "services/StringTable.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

const char* const blocks[] = {"110000", "117000", "121000", "124000"};

std::string envPath(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Every table of a language, merged, as shipped in the source tree. Issues fail the test.
std::map<int32_t, std::string> shippedLanguage(const std::string& folder, const std::string& code) {
    std::map<int32_t, std::string> all;
    for (const char* block : blocks) {
        std::string path = folder + "/" + code + block + ".str";
        std::vector<StringTableIssue> issues;
        auto table = StringTable::loadFile(path, &issues);
        EXPECT_TRUE(table.has_value()) << path << " cannot be read";
        if (!table)
            continue;
        for (const auto& issue : issues)
            ADD_FAILURE() << path << ":" << issue.line << ": " << issue.reason;
        int32_t blockNumber = std::stoi(block);
        for (const auto& [id, text] : table->entries()) {
            EXPECT_EQ(id / 1000 * 1000, blockNumber)
                << path << ": ID " << id << " of another block";
            all[id] = text;
        }
        const std::string* tmpl = table->find(blockNumber);
        EXPECT_TRUE(tmpl && tmpl->find("%0%") != std::string::npos)
            << path << ": the block template must hold %0%";
    }
    return all;
}

std::set<std::string> placeholdersOf(const std::string& text) {
    std::set<std::string> found;
    static const std::regex placeholder("%[0-9]%");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// String IDs the code uses: the numeric first argument of the text and message calls, and every
// stand-alone six-digit number of the string ID blocks.
std::map<int32_t, std::string> idsUsedIn(const std::string& sourceDir) {
    std::map<int32_t, std::string> used;
    static const std::regex call(
        R"((GetResString|GetResStringFormatted|ShowMessage)\s*\(\s*([0-9]+))");
    static const std::regex literal(R"((^|[^\w.])(1[12][0-9]{4})(?![\w.]))");
    for (const char* top : {"src", "host"}) {
        QDirIterator it(QString::fromStdString(sourceDir + "/" + top),
                        {"*.cpp", "*.h", "*.hpp", "*.cc"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            std::string text = file.readAll().toStdString();
            std::string where = path.toStdString().substr(sourceDir.size() + 1);
            for (auto m = std::sregex_iterator(text.begin(), text.end(), call);
                 m != std::sregex_iterator(); ++m)
                used.emplace(std::stoi((*m)[2].str()), where);
            for (auto m = std::sregex_iterator(text.begin(), text.end(), literal);
                 m != std::sregex_iterator(); ++m) {
                int32_t id = std::stoi((*m)[2].str());
                if (id >= 110000 && id <= 124999)
                    used.emplace(id, where);
            }
        }
    }
    return used;
}

class StringsTableContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sourceDir_ = envPath("QUORBEL_SOURCE_DIR");
        if (sourceDir_.empty())
            FAIL() << "QUORBEL_SOURCE_DIR must name the source tree (CTest sets it)";
        tables_ = sourceDir_ + "/resources/strings";
    }
    std::string sourceDir_;
    std::string tables_;
};

// The languages translated in the source tree: every code with tables there but ENU itself.
std::vector<std::string> translatedLanguages(const std::string& folder) {
    std::set<std::string> codes;
    QDirIterator it(QString::fromStdString(folder), {"*110000.str"}, QDir::Files);
    while (it.hasNext()) {
        const std::string name = it.next().section('/', -1).toStdString();
        if (name.size() == 3 + 10 && !name.starts_with("ENU"))
            codes.insert(name.substr(0, 3));
    }
    return {codes.begin(), codes.end()};
}

// Texts that may read as in English: the product's name, "OK" and words that are the same word
// in that language (docs/strings.md lists them). Any other text identical to the English one is
// an English text left untranslated.
bool mayEqualEnglish(const std::string& code, const std::string& text) {
    static const std::map<std::string, std::set<std::string>> sameWord = {
        {"DEU", {"Ellipse", "Standard", "Format", "Enter"}},
        {"FRA",
         {"Point", "Ellipse", "Distance", "Angle", "Rectangle", "Standard", "Identification",
          "Nominal", "Axes"}},
        {"ITA", {"No"}},
        {"ESP", {"No", "Nominal"}},
        {"PTB", {"Cone", "Nominal", "Enter"}},
        {"NLD", {"Help"}},
        {"DAN", {"Cylinder", "Ellipse"}},
        {"NOR", {"Ellipse"}},
        {"SVE", {"Cylinder"}},
    };
    if (text == "OK" || text == "Quorbel" || text == "⇧")
        return true;
    auto it = sameWord.find(code);
    return it != sameWord.end() && it->second.count(text);
}

TEST_F(StringsTableContentTest, shouldTranslateEveryEnglishTextIntoEveryLanguage) {
    const auto english = shippedLanguage(tables_, "ENU");
    ASSERT_FALSE(english.empty());
    const auto languages = translatedLanguages(tables_);
    ASSERT_GE(languages.size(), 13u) << "translations missing - is the scan broken?";
    for (const std::string& code : languages) {
        SCOPED_TRACE(code);
        const auto translation = shippedLanguage(tables_, code);
        for (const auto& [id, text] : english) {
            auto it = translation.find(id);
            if (it == translation.end()) {
                ADD_FAILURE() << code << " lacks " << id << " (" << text << ")";
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << code << " " << id;
            EXPECT_EQ(placeholdersOf(it->second), placeholdersOf(text))
                << "placeholders of " << code << " " << id;
            EXPECT_TRUE(it->second != text || mayEqualEnglish(code, text))
                << code << " " << id << " is the English text \"" << text << "\"";
        }
        for (const auto& [id, text] : translation)
            EXPECT_TRUE(english.count(id)) << code << " has " << id << " that ENU lacks";
    }
}

TEST_F(StringsTableContentTest, shouldFlagAnEnglishTextLeftInATranslation) {
    EXPECT_FALSE(mayEqualEnglish("FRA", "Construct Point"));
    EXPECT_FALSE(mayEqualEnglish("DEU", "Point"));
    EXPECT_TRUE(mayEqualEnglish("FRA", "Point"));
    EXPECT_TRUE(mayEqualEnglish("JPN", "OK"));
}

TEST_F(StringsTableContentTest, shouldHaveEveryIdTheCodeUsesInEveryLanguage) {
    auto used = idsUsedIn(sourceDir_);
    ASSERT_FALSE(used.empty()) << "no string ID found under src/ - is the scan broken?";
    auto languages = translatedLanguages(tables_);
    languages.push_back("ENU");
    for (const std::string& code : languages) {
        const auto table = shippedLanguage(tables_, code);
        for (const auto& [id, where] : used)
            EXPECT_TRUE(table.count(id)) << code << " lacks " << id << " used in " << where;
    }
}

TEST_F(StringsTableContentTest, shouldGenerateThePseudoLanguageForEveryEnglishText) {
    std::string programDir = envPath("QUORBEL_BINARY_DIR") + "/bin";
    auto english = shippedLanguage(tables_, "ENU");
    auto pseudo = shippedLanguage(programDir, "PIG");
    for (const auto& [id, text] : english) {
        auto it = pseudo.find(id);
        ASSERT_NE(it, pseudo.end()) << "PIG lacks " << id;
        EXPECT_EQ(it->second.front(), '[') << id;
        // A symbol without letters (the Shift keycap) has nothing to accent: its brackets show it.
        const bool letters = std::any_of(text.begin(), text.end(),
                                         [](unsigned char c) { return std::isalpha(c) != 0; });
        if (letters)
            EXPECT_NE(it->second, "[" + text + "]") << "PIG " << id << " looks like English";
        EXPECT_EQ(placeholdersOf(it->second), placeholdersOf(text)) << id;
    }
}

TEST_F(StringsTableContentTest, shouldServeTheShippedTablesFromTheProgramFolder) {
    // The suite runs from the program folder, where the build puts the tables.
    SetProgramDirectory("");
    EnableStrings();
    struct Case {
        int32_t lcid;
        const char* cancel;   // start of text 110005
        const char* missing;  // start of the missing-text template for 124001
    };
    const Case cases[] = {{1033, "Cancel", "Missing text 124001"},
                          {1031, "Abbrechen", "Text 124001 fehlt"},
                          {-1, "[Çåñçél", "[Mîššîñg téxt 124001"}};
    for (Case c : cases) {
        SelectStringLanguage(c.lcid);
        EXPECT_EQ(GetResString(110005).rfind(c.cancel, 0), 0u) << "LCID " << c.lcid;
        EXPECT_EQ(GetResString(124001).rfind(c.missing, 0), 0u) << "LCID " << c.lcid;
    }
    ReleaseStrings();
}

// Every language code of the LCID table, each once.
std::set<std::string> listedLanguageCodes() {
    std::set<std::string> codes;
    for (int32_t lcid = -1; lcid <= 0xFFFF; ++lcid) codes.insert(GetLanguageCode(lcid));
    return codes;
}

// The language whose texts a listed code shows: its own when it has tables in the source tree,
// else those of the translated language it is a regional variant of (same first two letters:
// ENG of ENU, FRC of FRA, NON of NOR).
std::string baseLanguage(const std::string& code, const std::vector<std::string>& translated) {
    if (code == "ENU" || code == "PIG" ||
        std::find(translated.begin(), translated.end(), code) != translated.end())
        return code;
    for (const std::string& base : translated)
        if (base.compare(0, 2, code, 0, 2) == 0)
            return base;
    return code.starts_with("EN") ? "ENU" : "";
}

// Regional variants (ENG, DES, FRC, ESM, ...) have no translation of their own: they ship the
// texts of their language, so that no listed host language shows a missing-table error.
TEST_F(StringsTableContentTest, shouldShipEveryRegionalVariantWithItsLanguagesTexts) {
    const std::string programDir = envPath("QUORBEL_BINARY_DIR") + "/bin";
    const auto translated = translatedLanguages(tables_);
    int variants = 0;
    for (const std::string& code : listedLanguageCodes()) {
        const std::string base = baseLanguage(code, translated);
        SCOPED_TRACE(code);
        ASSERT_FALSE(base.empty()) << code << " has no tables and no language to take them from";
        if (base == code)
            continue;
        ++variants;
        EXPECT_EQ(shippedLanguage(programDir, code), shippedLanguage(tables_, base)) << base;
    }
    EXPECT_GE(variants, 16) << "fewer regional variants than listed - is the scan broken?";
}

TEST_F(StringsTableContentTest, shouldServeEveryListedHostLanguageInItsOwnWords) {
    const auto translated = translatedLanguages(tables_);
    SetProgramDirectory("");
    EnableStrings();
    int32_t lcid = 0;
    for (int32_t listed = -1; listed <= 0xFFFF; ++listed) {
        const std::string code = GetLanguageCode(listed);
        if (code == "ENU" && listed != 1033 && listed != 9999)
            continue;
        const std::string base = baseLanguage(code, translated);
        const std::string programDir = envPath("QUORBEL_BINARY_DIR") + "/bin";
        const auto table = shippedLanguage(code == "PIG" ? programDir : tables_, base);
        lcid = listed;
        SelectStringLanguage(lcid);
        for (int32_t id : {110005, 117001, 121068})
            EXPECT_EQ(GetResString(id), table.at(id)) << "LCID " << listed << " " << code;
    }
    ReleaseStrings();
}

}  // namespace
}  // namespace quorbel
