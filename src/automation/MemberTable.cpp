#include "MemberTable.h"

#include <cctype>

namespace quorbel {

std::string foldMemberName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace quorbel
