/*
 * Turns the string service's UTF-8 texts, plain or formatted with arguments, into QStrings.
 */
#include "forms/ResText.h"

#include "services/modStringRes.h"

namespace quorbel {

QString fromUtf8(const std::string& text) {
    // The explicit length keeps every byte, including embedded nulls.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString resText(int32_t id) {
    return fromUtf8(GetResString(id));
}

QString resTextFormatted(int32_t id, const std::vector<Variant>& args) {
    return fromUtf8(GetResStringFormatted(id, args));
}

}  // namespace quorbel
