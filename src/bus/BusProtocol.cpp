#include "bus/BusProtocol.h"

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

QString busNameForProgId(std::string_view progId) {
    constexpr std::string_view ours = "quorbel.";
    bool isAgent = progId.size() > ours.size();
    for (size_t i = 0; isAgent && i < ours.size(); ++i)
        isAgent = std::tolower(static_cast<unsigned char>(progId[i])) == ours[i];
    return isAgent ? ServerBusName : HostBusName;
}

}  // namespace quorbel::bus
