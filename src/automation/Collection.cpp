/*
 * Holds a one-based, ordered list of variants for automation callers, where each element may carry
 * a key that is stored case-folded. position turns an index or a key into a vector offset. Item
 * and Remove both go through position, so they raise the same errors for the same bad index or
 * key.
 */
#include "automation/Collection.h"

#include "automation/AutomationError.h"

namespace quorbel {

Variant Collection::invokeMember(std::string_view member, InvokeKind kind,
                                 std::span<Variant> args) {
    using C = Collection;
    using K = InvokeKind;
    using Args = std::span<Variant>;
    static const MemberTable<C> table{
        {"Add", K::Method,
         [](C& c, Args a) {
             const Variant& key = argAt(a, 1);
             // A missing or empty key argument adds the item without a key.
             c.Add(argAt(a, 0), key.isMissing() || key.isEmpty()
                                    ? std::nullopt
                                    : std::optional<std::string>(key.toString()));
             return Variant();
         }},
        {"Item", K::PropertyGet, [](C& c, Args a) { return c.Item(argAt(a, 0)); }},
        {"Count", K::PropertyGet, [](C& c, Args) { return Variant::i4(c.Count()); }},
        {"Remove", K::Method,
         [](C& c, Args a) {
             c.Remove(argAt(a, 0));
             return Variant();
         }},
    };
    return table.invoke(*this, member, kind, args);
}

void Collection::Add(Variant item, std::optional<std::string> key) {
    std::string folded = key ? foldMemberName(*key) : std::string();
    // An empty folded key skips the duplicate check, so any number of keyless items can coexist. A
    // repeated key raises 457 and leaves the collection unchanged.
    if (!folded.empty()) {
        for (const Entry& e : items_)
            if (e.key == folded)
                throw AutomationError(
                    457, "Collection",
                    "This key is already associated with an element of this collection");
    }
    items_.push_back({std::move(item), std::move(folded)});
}

size_t Collection::position(const Variant& indexOrKey) const {
    // A string is always looked up as a key, never as a position: "2" finds the element keyed 2,
    // not the second element.
    if (indexOrKey.isString()) {
        std::string folded = foldMemberName(indexOrKey.toString());
        for (size_t i = 0; i < items_.size(); ++i)
            if (!folded.empty() && items_[i].key == folded)
                return i;
        throw AutomationError(err::InvalidCall, "Collection", "Invalid procedure call or argument");
    }
    int32_t index = indexOrKey.toInt32();
    // With three items, index 3 maps to offset 2, while 0 or 4 raises 9.
    if (index < 1 || index > Count())
        throw AutomationError::standard(err::SubscriptOutOfRange, "Collection");
    return static_cast<size_t>(index - 1);
}

const Variant& Collection::Item(const Variant& indexOrKey) const {
    return items_[position(indexOrKey)].item;
}

void Collection::Remove(const Variant& indexOrKey) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position(indexOrKey)));
}

}  // namespace quorbel
