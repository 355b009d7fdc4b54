#include "agent/CadPathFile.h"

#include "automation/HostNumber.h"

#include <QSaveFile>
#include <QString>

namespace quorbel {

namespace {
std::string quotedLine(const Variant& element) {
    // A number in the host's own format: plain decimal, whatever the process locale.
    if (element.isNumeric())
        return HostNumber(element.toDouble());
    return "\"" + element.toString() + "\"";
}
}  // namespace

std::string writeCadPathFile(const std::string& path, const VariantArray& accumulator) {
    if (path.empty())
        return "no file was named";
    if (accumulator.dimensions() != 1)
        return "the instruction list is not a list";
    std::string content;
    for (int32_t i = accumulator.lowerBound() + 1; i <= accumulator.upperBound(); ++i)
        content += quotedLine(accumulator(i)) + "\r\n";

    QSaveFile file(QString::fromStdString(path));
    // A folder the host may not write in still holds a file it may write: write it in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    if (file.write(content.data(), static_cast<qint64>(content.size())) !=
        static_cast<qint64>(content.size())) {
        std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return {};
}

}  // namespace quorbel
