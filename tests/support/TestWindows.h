#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace quorbel::test {

// The shown top-level window with that object name, or null.
inline QWidget* VisibleTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace quorbel::test
