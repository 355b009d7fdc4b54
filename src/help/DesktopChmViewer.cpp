/*
 * Asks xdg-mime which desktop entry opens compiled help, and turns the entries of two known
 * viewers into command lines that open one page of a file.
 */
#include "help/DesktopChmViewer.h"

#include <QProcess>
#include <QStandardPaths>

namespace quorbel {

namespace {

constexpr const char* ChmMimeType = "application/vnd.ms-htmlhelp";
constexpr int QueryTimeoutMs = 3000;

}  // namespace

QString DesktopChmViewerEntry() {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {"query", "default", ChmMimeType});
    // On timeout the query may still run, so it is killed; a non-zero exit also gives empty text.
    if (!query.waitForFinished(QueryTimeoutMs) || query.exitCode() != 0) {
        query.kill();
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

std::optional<ViewerCommand> DesktopViewerCommand(const QString& desktopEntry,
                                                  const QString& helpFile, const QString& topic) {
    const QString entry = desktopEntry.toLower();
    // "index.htm" becomes "/index.htm"; "/index.htm" stays as it is.
    const QString page = topic.startsWith('/') ? topic : '/' + topic;
    // Both viewers take the page's path inside the file.
    if (entry.contains("kchmviewer"))
        return ViewerCommand{"kchmviewer", {"-showPage", page, helpFile}};
    // Matched as a substring of the lowercased entry, with kchmviewer tried first.
    if (entry.contains("xchm"))
        return ViewerCommand{"xchm", {"file:" + helpFile + "#xchm:" + page}};
    return std::nullopt;
}

}  // namespace quorbel
