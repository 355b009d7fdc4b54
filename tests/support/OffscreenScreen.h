#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace quorbel::test {

inline bool WriteJson(const QString& path, const QJsonObject& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(content).toJson()) > 0;
}

// A configuration file for Qt's offscreen platform ("offscreen:configfile=<path>") with one
// screen of the given size at 96 dpi, so that a program sees the screen a user would have.
inline bool WriteOffscreenScreen(const QString& path, int width, int height) {
    const QJsonObject screen{
        {"width", width},   {"height", height},     {"x", 0},  {"y", 0}, {"name", "screen"},
        {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
    return WriteJson(path, {{"screens", QJsonArray{screen}}});
}

}  // namespace quorbel::test
