#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorbel {

// A character of a name as names compare: ASCII letters lower-cased, nothing else changed.
inline char foldNameChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Hashing and comparison of names that ignore ASCII case, as foldMemberName folds them. Both
// accept a string_view, so a look-up by name needs no folded copy of it.
struct FoldedNameHash {
    using is_transparent = void;
    // An ASCII letter differs from its lower case in bit 0x20 only: with that bit set in every
    // byte, names that match whatever their case hash alike. Eight bytes at a time, as names are
    // hashed on every late-bound call.
    size_t operator()(std::string_view name) const noexcept {
        uint64_t h = name.size();
        if (name.size() < 8) {
            uint64_t bytes = 0;
            for (char c : name) bytes = bytes << 8 | static_cast<unsigned char>(c);
            return mix(h, bytes | Fold);
        }
        for (size_t i = 0; i + 8 < name.size(); i += 8) h = mix(h, wordAt(name, i));
        // The last eight bytes, overlapping the word before when the length is no multiple of 8.
        return mix(h, wordAt(name, name.size() - 8));
    }

  private:
    static constexpr uint64_t Fold = 0x2020202020202020ull;

    static uint64_t wordAt(std::string_view name, size_t i) {
        uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        return word | Fold;
    }

    static uint64_t mix(uint64_t h, uint64_t word) {
        h = (h ^ word) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
};

struct FoldedNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        if (a.size() != b.size())
            return false;
        if (a == b)  // the usual case: the caller spells the name as it was defined
            return true;
        for (size_t i = 0; i < a.size(); ++i)
            if (foldNameChar(a[i]) != foldNameChar(b[i]))
                return false;
        return true;
    }
};

// A map whose keys are names that match whatever their case.
template <typename V>
using FoldedNameMap = std::unordered_map<std::string, V, FoldedNameHash, FoldedNameEqual>;

// The entry of a name, added with a default value when there is none yet.
template <typename V>
V& entryOf(FoldedNameMap<V>& map, std::string_view name) {
    auto it = map.find(name);
    if (it == map.end())
        it = map.emplace(std::string(name), V{}).first;
    return it->second;
}

}  // namespace quorbel
