// Build tool: draws the pictures the help pages show, from the same code as the dialogs, so
// that the help always matches what the operator sees. Usage: quorbel_help_icons <folder>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "select/FeatureIcons.h"
#include "select/MeasureGallery.h"

namespace {

// The feature kinds the pages name: point, plane, line, circle, sphere, cylinder, cone,
// ellipse, width.
constexpr int FeatureCodes[] = {1, 2, 3, 4, 7, 10, 13, 16, 20};
constexpr int IconPixels = 32;

bool save(const QPixmap& picture, const QString& path) {
    if (!picture.isNull() && picture.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "quorbel_help_icons: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorbel_help_icons <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath("."))
        return 1;
    bool ok = true;
    for (int code : FeatureCodes)
        ok &= save(quorbel::FeatureIconPixmap("G" + std::to_string(code), IconPixels),
                   folder.filePath(QString("G%1.png").arg(code)));
    for (const quorbel::MeasureButton& button : quorbel::MeasureButtons())
        ok &= save(quorbel::MeasureButtonIcon(button, IconPixels).pixmap(IconPixels),
                   folder.filePath(QString("M%1.png").arg(button.index)));
    return ok ? 0 : 1;
}
