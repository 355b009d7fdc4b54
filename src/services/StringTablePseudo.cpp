/*
 * Makes pseudo-translated text by copying the input byte by byte. Listed ASCII letters become
 * accented UTF-8 look-alikes, and %d% placeholders are copied whole. Meanwhile it counts the
 * input's characters, ignoring UTF-8 continuation bytes, and that count sets how many tildes pad
 * the result. The table overload applies the same transform to each entry under the same ID. Line
 * breaks and other bytes pass through unchanged.
 */
#include "services/StringTablePseudo.h"

namespace quorbel {

namespace {

// Accented look-alikes, so the text stays readable for a tester.
const char* accentedLetter(char c) {
    switch (c) {
        case 'A':
            return "Å";
        case 'a':
            return "å";
        case 'C':
            return "Ç";
        case 'c':
            return "ç";
        case 'D':
            return "Ð";
        case 'd':
            return "ð";
        case 'E':
            return "É";
        case 'e':
            return "é";
        case 'I':
            return "Î";
        case 'i':
            return "î";
        case 'N':
            return "Ñ";
        case 'n':
            return "ñ";
        case 'O':
            return "Ö";
        case 'o':
            return "ö";
        case 'S':
            return "Š";
        case 's':
            return "š";
        case 'U':
            return "Ü";
        case 'u':
            return "ü";
        case 'Y':
            return "Ý";
        case 'y':
            return "ý";
        case 'Z':
            return "Ž";
        case 'z':
            return "ž";
        default:
            return nullptr;
    }
}

// Only single-digit forms %0% to %9% match; i + 2 < size keeps all three reads in range.
bool isPlaceholderAt(std::string_view text, size_t i) {
    return i + 2 < text.size() && text[i] == '%' && text[i + 1] >= '0' && text[i + 1] <= '9' &&
           text[i + 2] == '%';
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string PseudoLocalize(std::string_view text) {
    // An empty text stays empty, without brackets.
    if (text.empty())
        return {};
    std::string body;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A placeholder is copied as it stands and counts as three characters.
        if (isPlaceholderAt(text, i)) {
            body.append(text.substr(i, 3));
            i += 2;
            characters += 3;
            continue;
        }
        const char* accented = accentedLetter(text[i]);
        body += accented ? accented : std::string(1, text[i]);
        // A multi-byte character counts once: "é" is two bytes but adds 1.
        if (!isUtf8Continuation(text[i]))
            ++characters;
    }
    // Brackets plus padding make the text about 30% longer than the English one.
    size_t grow = (characters * 3 + 9) / 10;
    size_t padding = grow > 2 ? grow - 2 : 0;
    return "[" + body + (padding ? " " + std::string(padding, '~') : std::string()) + "]";
}

StringTable PseudoLocalize(const StringTable& english) {
    StringTable pseudo;
    for (const auto& [id, text] : english.entries()) pseudo.set(id, PseudoLocalize(text));
    return pseudo;
}

}  // namespace quorbel
