#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorbel {

// A program and its arguments.
struct ViewerCommand {
    QString program;
    QStringList arguments;
};

// The desktop entry of the application the desktop opens compiled help with ("xchm.desktop"),
// as xdg-mime reports it; empty when there is none or xdg-mime is missing.
QString DesktopChmViewerEntry();

// How a desktop viewer, known by its desktop entry, opens one page of a help file; nothing for
// a viewer that cannot be pointed at a page (the built-in viewer serves then).
std::optional<ViewerCommand> DesktopViewerCommand(const QString& desktopEntry,
                                                  const QString& helpFile, const QString& topic);

}  // namespace quorbel
