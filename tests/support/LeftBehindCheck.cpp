/*
 * After each test, OnTestEnd checks four kinds of program-wide state in turn: visible top-level
 * windows, the string service, the large message layout and the class registry's replaced names.
 * For each one it finds, it adds a failure naming the test and resets that state at once, so the
 * next test does not fail for it.
 */
#include "LeftBehindCheck.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include "automation/ClassRegistry.h"
#include "forms/modMessageBox.h"
#include "services/modStringRes.h"

namespace quorbel::test {

namespace {

// Uses the class name when a window has no objectName, so every visible window gets a label in the
// failure message.
QStringList visibleTopLevelWindows() {
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            names << (widget->objectName().isEmpty()
                          ? QString::fromLatin1(widget->metaObject()->className())
                          : widget->objectName());
    return names;
}

}  // namespace

void LeftBehindCheck::OnTestEnd(const ::testing::TestInfo& test) {
    const QStringList windows = visibleTopLevelWindows();
    if (!windows.isEmpty()) {
        ADD_FAILURE() << test.name()
                      << " left windows open: " << windows.join(QStringLiteral(", ")).toStdString();
        for (QWidget* widget : QApplication::topLevelWidgets()) widget->hide();
    }
    if (StringsActive()) {
        ADD_FAILURE() << test.name() << " left the string service active";
        ReleaseStrings();
    }
    if (MessageTouchMode()) {
        ADD_FAILURE() << test.name() << " left the large message layout on";
        SetMessageTouchMode(false);
    }
    const std::vector<std::string> replaced = ClassRegistry::instance().replacedNames();
    if (!replaced.empty()) {
        // Only the first replaced name is reported, but dropReplacements removes all of them.
        ADD_FAILURE() << test.name() << " left a stand-in in the class registry, for "
                      << replaced.front();
        ClassRegistry::instance().dropReplacements();
    }
}

}  // namespace quorbel::test
