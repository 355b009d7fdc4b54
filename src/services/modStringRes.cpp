#include "services/modStringRes.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "automation/AutomationError.h"
#include "services/RegEntry.h"
#include "services/StringTable.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

struct StringLibrary {
    std::shared_ptr<const StringTable> handle;
    std::string key;
};

// Process-wide state of the string service.
struct StringService {
    std::string language;
    bool active = false;
    std::vector<StringLibrary> libraries;
    std::string programDirectory;  // empty: the executable's folder
    bool readingFallbackFolder = false;
};

StringService& service() {
    static StringService s;
    return s;
}

struct LanguageEntry {
    int32_t lcid;
    const char* code;
};

constexpr LanguageEntry languageTable[] = {
    {1028, "CHT"}, {1030, "DAN"}, {1031, "DEU"}, {1034, "ESP"}, {1036, "FRA"}, {1040, "ITA"},
    {1041, "JPN"}, {1042, "KOR"}, {1043, "NLD"}, {1044, "NOR"}, {1046, "PTB"}, {1053, "SVE"},
    {2052, "CHS"}, {2055, "DES"}, {2057, "ENG"}, {2058, "ESM"}, {2060, "FRB"}, {2064, "ITS"},
    {2067, "NLB"}, {2068, "NON"}, {2070, "PTG"}, {3079, "DEA"}, {3081, "ENA"}, {3082, "ESN"},
    {3084, "FRC"}, {4105, "ENC"}, {4108, "FRS"}, {5129, "ENZ"}, {6153, "ENI"}, {-1, "PIG"},
};

int32_t blockOf(int32_t id) {
    return id / 1000 * 1000;
}

std::shared_ptr<const StringTable> loadTable(const std::string& path) {
    auto table = StringTable::loadFile(path);
    if (!table)
        return nullptr;
    return std::make_shared<const StringTable>(std::move(*table));
}

// The install folder's "Bin" below the registry's "Common" key, the second place the tables
// may live. A text request made while reading the registry (its error texts) must not come back
// here, or a missing key would recurse without end: such a request finds no table.
std::optional<std::string> fallbackFolder() {
    StringService& s = service();
    if (s.readingFallbackFolder)
        return std::nullopt;
    s.readingFallbackFolder = true;
    try {
        RegEntry reg;
        reg.OpenKey("Common");
        std::string install = reg.GetString("InstallDirectory");
        s.readingFallbackFolder = false;
        bool backslashes =
            install.find('\\') != std::string::npos && install.find('/') == std::string::npos;
        return install + (backslashes ? "\\Bin" : "/Bin");
    } catch (...) {
        s.readingFallbackFolder = false;
        throw;
    }
}

// The table of an ID's block in the current language, loaded on first request. A table that
// cannot be loaded is not remembered, so the next request tries again.
std::shared_ptr<const StringTable> LoadStringLibrary(int32_t id) {
    StringService& s = service();
    if (!s.active)
        return nullptr;
    std::string key = StringLibraryKey(s.language, id);
    for (const auto& library : s.libraries) {
        if (library.key == key)
            return library.handle;
    }
    auto handle = loadTable(GetProgramDirectory() + key);
    if (!handle) {
        auto folder = fallbackFolder();
        if (folder)
            handle = loadTable(LocalFilePath(*folder + key));
    }
    if (!handle)
        return nullptr;
    s.libraries.push_back({handle, key});
    return handle;
}

std::string executableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace

void EnableStrings() {
    StringService& s = service();
    s.active = true;
    s.libraries.clear();
}

bool SelectStringLanguage(int32_t& lcid) {
    StringService& s = service();
    if (lcid == 0) {
        RegEntry reg;
        reg.OpenKey("Common");
        std::string text = reg.GetString("DefaultLanguage");
        if (text.empty())
            text = "1033";
        lcid = Variant(text).toInt32();
    }
    std::string code = GetLanguageCode(lcid);
    if (code != s.language) {
        s.libraries.clear();
        s.language = code;
        s.active = true;
    }
    return true;
}

std::string GetLanguageCode(int32_t lcid) {
    for (const auto& entry : languageTable) {
        if (entry.lcid == lcid)
            return entry.code;
    }
    return "ENU";
}

bool StringsActive() {
    return service().active;
}

std::string GetResString(int32_t id) {
    if (!service().active)
        return {};
    auto table = LoadStringLibrary(id);
    if (!table)
        return std::string(ResourceFileNotFound);
    const std::string* text = table->find(id);
    // Like a string resource, a text ends at its first zero character, and an empty text
    // counts as missing.
    std::string found = text ? text->substr(0, text->find('\0')) : std::string();
    if (!found.empty())
        return found;
    if (id % 1000 != 0)
        return GetResStringFormatted(blockOf(id), {Variant(std::to_string(id))});
    return std::string(ResourceFileNotFound);
}

std::string GetResStringFormatted(int32_t id, const std::vector<Variant>& args) {
    if (!service().active)
        return {};
    std::string text = GetResString(id);
    for (size_t i = 0; i < args.size() && i < 10; ++i) {
        if (args[i].isMissing())
            continue;
        try {
            std::string placeholder = "%" + std::to_string(i) + "%";
            text = ReplaceText(text, placeholder, args[i].toString());
        } catch (const AutomationError&) {
            // An argument without a text form leaves its placeholder as it is.
        }
    }
    return text;
}

void ReleaseStrings() {
    StringService& s = service();
    if (s.active)
        s.libraries.clear();
    s.language.clear();
    s.active = false;
}

std::string StringLibraryKey(std::string_view languageCode, int32_t id) {
    int32_t block = blockOf(id);
    std::string digits = std::to_string(block < 0 ? -static_cast<int64_t>(block) : block);
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    return "/" + std::string(languageCode) + (block < 0 ? "-" : "") + digits + ".str";
}

std::string CurrentStringLanguage() {
    return service().language;
}

std::vector<std::string> LoadedStringLibraries() {
    std::vector<std::string> keys;
    for (const auto& library : service().libraries) keys.push_back(library.key);
    return keys;
}

std::string GetProgramDirectory() {
    const std::string& dir = service().programDirectory;
    return dir.empty() ? executableDirectory() : dir;
}

void SetProgramDirectory(std::string directory) {
    service().programDirectory = std::move(directory);
}

}  // namespace quorbel
