#include "agent/CadPathFile.h"

#include <QSaveFile>
#include <QString>

namespace quorbel {

namespace {
std::string quotedLine(const Variant& element) {
    if (element.isNumeric())
        return element.toString();
    return "\"" + element.toString() + "\"";
}
}  // namespace

bool writeCadPathFile(const std::string& path, const VariantArray& accumulator) {
    if (path.empty() || accumulator.dimensions() != 1)
        return false;
    std::string content;
    for (int32_t i = accumulator.lowerBound() + 1; i <= accumulator.upperBound(); ++i)
        content += quotedLine(accumulator(i)) + "\r\n";

    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content.data(), static_cast<qint64>(content.size())) !=
        static_cast<qint64>(content.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace quorbel
