/*
 * Turns an instruction the host has just carried out into a short log phrase by reading the host
 * model's state afterwards, not the instruction's status. Mnemonics are tested in a fixed order,
 * and the first one that matches, with the model state it needs, gives the phrase. Anything else
 * reads "done".
 */
#include "InstructionWords.h"

#include <map>

#include "Construction.h"

namespace quorbel {

namespace {

// The kind of a type code in words, with the side of a round feature.
std::string kindWords(int16_t type) {
    // Codes absent from the map, such as 19, read "feature of type 19".
    static const std::map<int16_t, const char*> words{
        {1, "point"},          {2, "plane"},
        {3, "line"},           {4, "circle (inner)"},
        {5, "circle"},         {6, "circle (outer)"},
        {7, "sphere (inner)"}, {8, "sphere"},
        {9, "sphere (outer)"}, {10, "cylinder (inner)"},
        {11, "cylinder"},      {12, "cylinder (outer)"},
        {13, "cone (inner)"},  {14, "cone"},
        {15, "cone (outer)"},  {16, "ellipse (inner)"},
        {17, "ellipse"},       {18, "ellipse (outer)"},
        {20, "width"},         {21, "width (outer)"},
        {22, "width (inner)"}};
    auto it = words.find(type);
    return it == words.end() ? "feature of type " + std::to_string(type) : it->second;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string describeInstruction(const HostModel& model, std::string_view text) {
    const std::string_view mnemonic = text.substr(0, 2);
    // Arguments start after the mnemonic and its space, so a text of three characters or fewer has
    // none.
    const std::string args = text.size() > 3 ? trimmed(text.substr(3)) : std::string();
    if (mnemonic == "CB")
        return "emptied the construction buffer";
    // The feature name is whatever follows the first comma, so "INTERNAL,PNT3" gives PNT3. Without
    // a comma, find returns npos and npos + 1 wraps to 0, so the whole argument text is used. The
    // count is the buffer size after the instruction.
    if (mnemonic == "BM")
        return "added " + args.substr(args.find(',') + 1) + " to the construction buffer (" +
               std::to_string(model.internalBuffer.size()) + " in it)";
    if (mnemonic == "CM")
        return args == "OFF" ? "switched probe compensation off" : "switched probe compensation on";
    // SF and AG describe the front of the feature list as the newest. With an empty list they fall
    // through, toward the unknown-instruction phrase or "done".
    if (mnemonic == "SF" && !model.features.empty())
        return "stored the new " + kindWords(model.features.front().type) + " as " + args;
    if (mnemonic == "AG" && !model.features.empty())
        return "measured " + model.features.front().name + ", a " +
               kindWords(model.features.front().type) + ", on the part";
    if (mnemonic == "FM")
        return "took the report format";
    if (mnemonic == "DV")
        return "set a nominal or tolerance of the report";
    if (mnemonic == "DT")
        return "computed the deviations of the report";
    // ID and RP name reportFeature, which SF sets to the name it stored.
    if (mnemonic == "ID")
        return "gave " + model.reportFeature + " its identification";
    if (mnemonic == "RP")
        return "chose the report rows and columns of " + model.reportFeature;
    if (constructionFor(mnemonic) && model.pending)
        return "constructed a " + kindWords(model.pending->type) + ", waiting to be stored";
    // The text must equal the last recorded unknown instruction to be described as unknown.
    if (!model.unknownInstructions.empty() && model.unknownInstructions.back() == text)
        return "recorded an instruction this host does not know";
    return "done";
}

}  // namespace quorbel
