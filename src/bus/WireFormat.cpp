/*
 * Checks the pieces of a D-Bus message against the format's rules: type codes and their alignment,
 * text, object paths, interface, member and bus names, and signatures. Signatures are checked by
 * parseType, a recursive descent over one complete type at a time that counts enclosing arrays and
 * structures against MaxTypeDepth. isValidSignature repeats that step across a whole string, and
 * completeTypeEnd exposes a single step so the reader can split a signature into its values.
 */
#include "bus/WireFormat.h"

#include <cstring>
#include <string_view>

#include "services/StringTable.h"

namespace quorbel::bus::wire {

// Structures ('(' and the dict entry '{') align to 8 whatever their fields hold; 'g' and 'v' align
// to 1 because both begin with a one-byte signature length. Any other character, including ')' and
// '}', gives 0.
int alignmentOf(char code) {
    switch (code) {
        case 'y':
        case 'g':
        case 'v':
            return 1;
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 's':
        case 'o':
        case 'a':
        case 'h':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 0;
    }
}

// Only these codes may be the key of a dict entry in parseType or the type of an unknown header
// field in the reader; 'v' and the containers are not basic.
bool isBasicType(char code) {
    switch (code) {
        case 'y':
        case 'b':
        case 'n':
        case 'q':
        case 'i':
        case 'u':
        case 'x':
        case 't':
        case 'd':
        case 's':
        case 'o':
        case 'g':
        case 'h':
            return true;
        default:
            return false;
    }
}

// An embedded nul is rejected by memchr before the UTF-8 check runs.
bool isValidText(const char* data, qsizetype size) {
    return std::memchr(data, 0, size_t(size)) == nullptr &&
           IsValidUtf8(std::string_view(data, size_t(size)));
}

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Elements separated by dots, at least two, each of the allowed characters and not starting
// with a digit unless digitsFirst.
bool isDottedName(QByteArrayView name, bool hyphens, bool digitsFirst) {
    if (name.isEmpty() || name.size() > MaxNameBytes)
        return false;
    int elements = 0;
    qsizetype length = 0;
    for (const char c : name) {
        if (c == '.') {
            // An empty element, from a leading dot or two dots in a row, fails at once.
            if (length == 0)
                return false;
            ++elements;
            length = 0;
            continue;
        }
        const bool allowed = isAsciiLetter(c) || c == '_' || isDigit(c) || (hyphens && c == '-');
        // A digit is refused only as the first character of an element, so "a.b2" passes while
        // "a.2b" needs digitsFirst.
        if (!allowed || (length == 0 && isDigit(c) && !digitsFirst))
            return false;
        ++length;
    }
    // elements counts dots, so a name needs at least one dot and a non-empty last element: "a.b"
    // passes, while "a" and "a." fail.
    return length > 0 && elements >= 1;
}

// One complete type from at; -1 when none starts there. Depths count enclosing arrays and
// structures.
qsizetype parseType(QByteArrayView s, qsizetype at, int arrays, int structs) {
    // Running off the end, as for an 'a' that is the last character, gives -1.
    if (at >= s.size())
        return -1;
    const char code = s[at];
    if (isBasicType(code) || code == 'v')
        return at + 1;
    if (code == 'a') {
        if (arrays + 1 > MaxTypeDepth)
            return -1;
        // A dict entry is accepted only directly after 'a' and must hold a basic key and one
        // complete value. For "a{sv}" at 0 the key 's' is at 2, the value 'v' parses from 3 to 4,
        // s[4] is '}', and the result is 5.
        if (at + 1 < s.size() && s[at + 1] == '{') {
            if (structs + 1 > MaxTypeDepth || at + 2 >= s.size() || !isBasicType(s[at + 2]))
                return -1;
            // The value counts as inside both the array and the entry.
            const qsizetype value = parseType(s, at + 3, arrays + 1, structs + 1);
            if (value < 0 || value >= s.size() || s[value] != '}')
                return -1;
            return value + 1;
        }
        return parseType(s, at + 1, arrays + 1, structs);
    }
    if (code == '(') {
        if (structs + 1 > MaxTypeDepth)
            return -1;
        qsizetype next = at + 1;
        int fields = 0;
        while (next < s.size() && s[next] != ')') {
            next = parseType(s, next, arrays, structs + 1);
            if (next < 0)
                return -1;
            ++fields;
        }
        // "()" is refused by fields == 0, and an unclosed "(i" by reaching the end without ')'.
        if (next >= s.size() || fields == 0)
            return -1;
        return next + 1;
    }
    // Any other code, such as a stray ')' or '}' or a '{' not right after 'a', starts no type.
    return -1;
}

}  // namespace

// "/" alone is valid. Otherwise the path has no trailing slash, no empty element such as in
// "/a//b", and elements made only of letters, digits and '_'.
bool isValidObjectPath(QByteArrayView path) {
    if (path.isEmpty() || path[0] != '/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.endsWith('/'))
        return false;
    // previous starts as '/' because path[0] is a slash, so a second slash at index 1 is caught.
    char previous = '/';
    for (qsizetype i = 1; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '/') {
            if (previous == '/')
                return false;
        } else if (!isAsciiLetter(c) && !isDigit(c) && c != '_') {
            return false;
        }
        previous = c;
    }
    return true;
}

bool isValidInterfaceName(QByteArrayView name) {
    return isDottedName(name, false, false);
}

bool isValidMemberName(QByteArrayView name) {
    // A member name has a single element with no dots, and it may not start with a digit.
    if (name.isEmpty() || name.size() > MaxNameBytes || isDigit(name[0]))
        return false;
    for (const char c : name)
        if (!isAsciiLetter(c) && !isDigit(c) && c != '_')
            return false;
    return true;
}

bool isValidBusName(QByteArrayView name) {
    // A unique name (leading ':') may begin its elements with digits, as in ":1.42". The size
    // check here counts the colon, which the check on the sliced name does not.
    if (name.startsWith(':'))
        return isDottedName(name.sliced(1), true, true) && name.size() <= MaxNameBytes;
    return isDottedName(name, true, false);
}

bool isValidSignature(QByteArrayView signature) {
    // An empty signature is valid because the loop never runs. Otherwise each step must consume
    // exactly one complete type.
    if (signature.size() > MaxSignatureBytes)
        return false;
    for (qsizetype at = 0; at < signature.size();) {
        at = parseType(signature, at, 0, 0);
        if (at < 0)
            return false;
    }
    return true;
}

qsizetype completeTypeEnd(QByteArrayView signature, qsizetype at) {
    // Gives -1 when no complete type starts at at.
    return parseType(signature, at, 0, 0);
}

}  // namespace quorbel::bus::wire
