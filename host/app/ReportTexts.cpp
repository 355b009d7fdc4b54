#include "ReportTexts.h"

#include <map>

#include "automation/AutomationError.h"
#include "select/modFeatureTypes.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// The report dialog's string IDs of the words a printed report shares with it.
constexpr int32_t TitleId = 121001;
constexpr int32_t FeatureNameId = 121002;
constexpr int32_t FeatureTypeId = 121003;
constexpr int32_t SequenceNumberId = 121004;
constexpr int32_t IdentificationId = 121005;
constexpr int32_t GraphId = 121071;
constexpr int32_t FirstColumnId = 121050;
constexpr int32_t UpperLimitId = 121063;
constexpr int32_t LowerLimitId = 121064;

void take(int32_t id, std::string& word) {
    std::string text = GetResString(id);
    if (!text.empty() && text != ResourceFileNotFound)
        word = std::move(text);
}

void takeAll(ReportWords& words) {
    take(TitleId, words.title);
    take(FeatureNameId, words.featureName);
    take(FeatureTypeId, words.featureType);
    take(SequenceNumberId, words.sequenceNumber);
    take(IdentificationId, words.identification);
    take(GraphId, words.graph);
    for (size_t c = 0; c < words.columns.size(); ++c)
        take(FirstColumnId + int32_t(c), words.columns[c]);
    take(UpperLimitId, words.limitColumns[0]);
    take(LowerLimitId, words.limitColumns[1]);
}

// Type names are read now: the tables may be released before the report is written.
std::map<int16_t, std::string> typeNames() {
    std::map<int16_t, std::string> names;
    for (int16_t code = 0; code <= LastListedFeatureType; ++code) {
        std::string name;
        take(FeatureTypeNameId(code), name);
        if (!name.empty())
            names[code] = name;
    }
    return names;
}

}  // namespace

ReportWords ReportWordsFor(const Variant& language) {
    ReportWords words;
    std::map<int16_t, std::string> names;
    // Between constructions no agent holds the string service: the report opens it in the
    // host's language for its own reading and closes it again.
    const bool own = !StringsActive();
    try {
        if (own) {
            EnableStrings();
            int32_t lcid = language.toInt32();
            SelectStringLanguage(lcid);
        }
        takeAll(words);
        names = typeNames();
    } catch (const AutomationError&) {
        // The tables or the language cannot be read: the report stays in English.
    }
    if (own)
        ReleaseStrings();
    const ReportWords english;
    words.typeName = [names, fallback = english.typeName](int16_t type) {
        auto it = names.find(type);
        return it == names.end() ? fallback(type) : it->second;
    };
    return words;
}

}  // namespace quorbel
