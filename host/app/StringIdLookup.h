#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorbel {

// Finds the string IDs behind a text that the system showed, in the string tables of the
// language the string service uses now (English when none is selected). A text filled in from
// a template ("%0% points chosen") is found by its template when no table holds it as it is.
class StringIdLookup {
  public:
    // Every ID whose text is the given one, ascending; empty when none is.
    std::vector<int32_t> idsOf(const std::string& text);

  private:
    const std::map<int32_t, std::string>& tableOf(const std::string& language);

    std::map<std::string, std::map<int32_t, std::string>> tables_;
};

}  // namespace quorbel
