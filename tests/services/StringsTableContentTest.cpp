#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "TestGuards.h"
#include "services/RegEntry.h"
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

TEST_F(StringsTableContentTest, shouldTranslateEveryEnglishTextIntoGerman) {
    auto english = shippedLanguage(tables_, "ENU");
    auto german = shippedLanguage(tables_, "DEU");
    ASSERT_FALSE(english.empty());
    for (const auto& [id, text] : english) {
        auto it = german.find(id);
        if (it == german.end()) {
            ADD_FAILURE() << "DEU lacks " << id << " (" << text << ")";
            continue;
        }
        EXPECT_FALSE(it->second.empty()) << "DEU " << id;
        EXPECT_EQ(placeholdersOf(it->second), placeholdersOf(text)) << "placeholders of " << id;
    }
    for (const auto& [id, text] : german)
        EXPECT_TRUE(english.count(id)) << "DEU has " << id << " that ENU lacks";
}

TEST_F(StringsTableContentTest, shouldHaveEveryIdTheCodeUsesInEnglishAndGerman) {
    auto english = shippedLanguage(tables_, "ENU");
    auto german = shippedLanguage(tables_, "DEU");
    auto used = idsUsedIn(sourceDir_);
    ASSERT_FALSE(used.empty()) << "no string ID found under src/ - is the scan broken?";
    for (const auto& [id, where] : used) {
        EXPECT_TRUE(english.count(id)) << "ENU lacks " << id << " used in " << where;
        EXPECT_TRUE(german.count(id)) << "DEU lacks " << id << " used in " << where;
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

// English and German variants (ENG, ENA, DES, ...) have no translation of their own: they ship
// the texts of ENU and DEU, so that no host language of theirs shows a missing-table error.
TEST_F(StringsTableContentTest, shouldShipEveryEnglishAndGermanVariantWithItsLanguagesTexts) {
    const std::string programDir = envPath("QUORBEL_BINARY_DIR") + "/bin";
    const auto english = shippedLanguage(tables_, "ENU");
    const auto german = shippedLanguage(tables_, "DEU");
    int variants = 0;
    for (const std::string& code : listedLanguageCodes()) {
        if (code == "ENU" || code == "DEU" || (!code.starts_with("EN") && !code.starts_with("DE")))
            continue;
        SCOPED_TRACE(code);
        ++variants;
        EXPECT_EQ(shippedLanguage(programDir, code), code.starts_with("EN") ? english : german);
    }
    EXPECT_GT(variants, 0) << "no English or German variant listed - is the scan broken?";
}

TEST_F(StringsTableContentTest, shouldServeEveryEnglishAndGermanHostLanguage) {
    SetProgramDirectory("");
    EnableStrings();
    int32_t lcid = 0;
    for (int32_t listed = -1; listed <= 0xFFFF; ++listed) {
        const std::string code = GetLanguageCode(listed);
        const char* cancel = code.starts_with("EN")   ? "Cancel"
                             : code.starts_with("DE") ? "Abbrechen"
                             : code == "PIG"          ? "[Çåñçél"
                                                      : nullptr;
        if (!cancel || (code == "ENU" && listed != 1033 && listed != 9999))
            continue;
        lcid = listed;
        SelectStringLanguage(lcid);
        EXPECT_EQ(GetResString(110005).rfind(cancel, 0), 0u) << "LCID " << listed << " " << code;
    }
    // A language with a code of its own and no translation still reports the missing table
    // (after looking in the install folder as well).
    test::TemporaryRegistry registry;
    RegEntry common;
    common.CreateKey("Common");
    common.SetString("InstallDirectory", registry.filePath("install"));
    lcid = 1036;
    SelectStringLanguage(lcid);
    EXPECT_EQ(GetResString(110005), ResourceFileNotFound);
    ReleaseStrings();
}

}  // namespace
}  // namespace quorbel
