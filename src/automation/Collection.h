#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"

namespace quorbel {

// An automation collection: items addressed by 1-based position or by a case-insensitive key.
// Members: Add(item, [key]), Item(index or key), Count, Remove(index or key).
class Collection : public Dispatch {
  public:
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    void Add(Variant item, std::optional<std::string> key = std::nullopt);
    const Variant& Item(const Variant& indexOrKey) const;
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    void Remove(const Variant& indexOrKey);

  private:
    size_t position(const Variant& indexOrKey) const;

    struct Entry {
        Variant item;
        std::string key;  // folded; empty when none
    };
    std::vector<Entry> items_;
};

}  // namespace quorbel
