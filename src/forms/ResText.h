#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/Variant.h"

namespace quorbel {

// The string service's texts as the dialogs show them (the tables are UTF-8).
QString fromUtf8(const std::string& text);
QString resText(int32_t id);
QString resTextFormatted(int32_t id, const std::vector<Variant>& args);

}  // namespace quorbel
