/*
 * Builds and checks the names used on the bus: a ProgID's class factory path, bus name validity
 * and uniqueness, and which well-known name serves a ProgID.
 */
#include "bus/BusProtocol.h"

#include <QList>
#include <cctype>

namespace quorbel::bus {

QString classPath(std::string_view progId) {
    QString path = ClassesPath;
    QString element;
    auto endElement = [&] {
        // A path element may not be empty ("A..B", a leading or trailing ".").
        path += '/' + (element.isEmpty() ? QStringLiteral("_") : element);
        element.clear();
    };
    // Each '.' closes an element, letters and digits go in lower-cased, and any other byte becomes
    // "_" plus two hex digits, so "My-Lib.X" gives /org/quorbel/classes/my_2dlib/x.
    for (char raw : progId) {
        const auto c = static_cast<unsigned char>(raw);
        if (c == '.')
            endElement();
        else if (std::isalnum(c))
            element += QChar(std::tolower(c));
        else
            element += QString::asprintf("_%02x", c);
    }
    endElement();
    return path;
}

bool isValidBusName(QStringView name) {
    constexpr qsizetype MaxNameLength = 255;
    if (name.isEmpty() || name.size() > MaxNameLength)
        return false;
    const bool unique = name.front() == u':';
    const QStringView elements = unique ? name.mid(1) : name;
    int count = 0;
    // A name without "." has one element and fails the count below; ":1.42" passes because unique
    // elements may start with a digit, while "org.1x" fails.
    for (QStringView element : elements.split(u'.')) {
        if (element.isEmpty() || (!unique && element.front().isDigit()))
            return false;
        for (QChar c : element) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                            (u >= '0' && u <= '9') || u == '_' || u == '-';
            if (!ok)
                return false;
        }
        ++count;
    }
    return count >= 2;
}

bool isUniqueBusName(QStringView name) {
    return isValidBusName(name) && name.front() == u':';
}

QString busNameForProgId(std::string_view progId) {
    constexpr std::string_view ours = "quorbel.";
    // A case-insensitive prefix test, and the ProgID must be longer than the prefix, so "Quorbel."
    // alone goes to the host.
    bool isAgent = progId.size() > ours.size();
    for (size_t i = 0; isAgent && i < ours.size(); ++i)
        isAgent = std::tolower(static_cast<unsigned char>(progId[i])) == ours[i];
    return isAgent ? ServerBusName : HostBusName;
}

}  // namespace quorbel::bus
