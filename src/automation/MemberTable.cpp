#include "automation/MemberTable.h"

namespace quorbel {

// ASCII only (foldNameChar), so that the fold never depends on the C locale a Qt application
// takes from the environment, and never touches the bytes of a UTF-8 sequence.
std::string foldMemberName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = foldNameChar(c);
    return out;
}

}  // namespace quorbel
