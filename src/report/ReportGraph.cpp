#include "report/ReportGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "automation/AutomationError.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

constexpr int32_t fileNotFound = 53;
int drawCount = 0;

}  // namespace

LodraneDrawFunction ReportGraph::routine() {
    static LodraneDrawFunction function = nullptr;
    if (function)
        return function;
    // The program folder first (which tests and scenario runs may point elsewhere), then the
    // folder of the running program, then the normal library search.
    const QString file = "libLodrane.so";
    const QString local = QDir(QString::fromStdString(GetProgramDirectory())).filePath(file);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    for (const QString& name : {local, beside, QString("Lodrane")}) {
        QLibrary library(name);
        if (library.load()) {
            function = reinterpret_cast<LodraneDrawFunction>(library.resolve("LodraneDraw"));
            if (function)
                return function;
        }
    }
    throw AutomationError(fileNotFound, "FormInspectionRpt",
                          "File not found: Lodrane (LodraneDraw)");
}

void ReportGraph::Draw(QImage& image, int32_t dataAddress) {
    LodraneDrawFunction draw = routine();
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    LodraneCanvas canvas{reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                         static_cast<int32_t>(image.bytesPerLine() / 4)};
    ++drawCount;
    draw(&canvas, 0, 0, dataAddress);
}

int ReportGraph::DrawCount() {
    return drawCount;
}

}  // namespace quorbel
