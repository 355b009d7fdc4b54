/*
 * Loads the graph library once per process and passes its drawing routine a 32-bit canvas. The
 * routine tries the candidate files in order and keeps the first LodraneDraw it resolves in the
 * file-scope variable found. If none resolves it raises AutomationError 53. OverrideLibrary
 * replaces the candidates and clears the routine already found. Every call through Draw is
 * counted.
 */
#include "report/ReportGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

#include "automation/AutomationError.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

constexpr int32_t fileNotFound = 53;
int drawCount = 0;
LodraneDrawFunction found = nullptr;
std::optional<QString> overridden;

}  // namespace

LodraneDrawFunction ReportGraph::routine() {
    if (found)
        return found;
    // The program folder first (which tests and scenario runs may point elsewhere), then the
    // folder of the running program, then the normal library search.
    const QString file = "libLodrane.so";
    const QString local = QDir(QString::fromStdString(GetProgramDirectory())).filePath(file);
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(file);
    QStringList names{local, beside, QString("Lodrane")};
    if (overridden)
        names = overridden->isEmpty() ? QStringList() : QStringList{*overridden};
    for (const QString& name : names) {
        // The library stays loaded after this QLibrary object is destroyed, which keeps the
        // resolved pointer usable.
        QLibrary library(name);
        if (library.load()) {
            found = reinterpret_cast<LodraneDrawFunction>(library.resolve("LodraneDraw"));
            if (found)
                return found;
        }
    }
    throw AutomationError(fileNotFound, "FormInspectionRpt",
                          "File not found: Lodrane (LodraneDraw)");
}

void ReportGraph::Draw(QImage& image, int32_t dataAddress) {
    LodraneDrawFunction draw = routine();
    // The canvas promises pixels in the 0xAARRGGBB layout, so any other format is converted first.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // The stride counts pixels, not bytes: a row of 400 bytes gives a stride of 100.
    LodraneCanvas canvas{reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height(),
                         static_cast<int32_t>(image.bytesPerLine() / 4)};
    ++drawCount;
    draw(&canvas, 0, 0, dataAddress);
}

int ReportGraph::DrawCount() {
    return drawCount;
}

void ReportGraph::OverrideLibrary(std::optional<QString> file) {
    overridden = std::move(file);
    found = nullptr;
}

}  // namespace quorbel
