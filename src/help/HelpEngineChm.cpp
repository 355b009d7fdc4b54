/*
 * Answers help context requests for compiled help. It resolves the context ID to a topic in the
 * file, then tries a desktop viewer that can open that page. Otherwise it uses one built-in
 * HelpViewer window that is kept across calls. Classic help is handed to HelpEngineDesktop, and
 * UseChmHelpEngine registers this engine as the single help engine.
 */
#include "help/HelpEngineChm.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "automation/ClassRegistry.h"
#include "help/ChmFile.h"
#include "help/HelpViewer.h"
#include "services/HelpEngineDesktop.h"

namespace quorbel {

namespace {

// An empty path from findExecutable gives false, so htmlHelp falls back to the built-in viewer.
bool startDetached(const ViewerCommand& command) {
    const QString program = QStandardPaths::findExecutable(command.program);
    return !program.isEmpty() && QProcess::startDetached(program, command.arguments);
}

// The calling dialog's window, found among the windows rather than cast from the handle, so
// that a handle that is not a widget simply gives no owner.
QWidget* windowOfHandle(void* handle) {
    if (!handle)
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (static_cast<void*>(widget) == handle)
            return widget->window();
    return nullptr;
}

}  // namespace

HelpEngineChm::HelpEngineChm() : HelpEngineChm(Desktop{}) {}

// A Desktop given without start gets startDetached, so desktop_.start is set from here on.
HelpEngineChm::HelpEngineChm(Desktop desktop) : desktop_(std::move(desktop)) {
    if (!desktop_.start)
        desktop_.start = startDetached;
}

int32_t HelpEngineChm::htmlHelp(void* window, const std::string& helpFile, int32_t command,
                                int32_t contextId) {
    // Any other command is not handled and returns 0.
    if (command != HtmlHelpContext)
        return 0;
    const QString path = QString::fromStdString(helpFile);
    QString topic;
    {
        // Scoped so that the file is closed before any viewer opens it again.
        ChmFile file(path);
        if (!file.isOpen())
            return 0;
        topic = file.topicOfContext(contextId);
        // An unknown context ID falls back to the start page; the topic may still end up empty.
        if (topic.isEmpty())
            topic = file.defaultTopic();
    }
    const QString entry = desktop_.viewerEntry ? desktop_.viewerEntry() : QString();
    // A viewer that is known but fails to start falls through to the built-in viewer.
    if (const auto viewerCommand = DesktopViewerCommand(entry, path, topic))
        if (desktop_.start(*viewerCommand))
            return 1;
    return showInViewer(windowOfHandle(window), path, topic);
}

int32_t HelpEngineChm::classicHelp(void* window, const std::string& helpFile,
                                   const std::string& command, int32_t contextId) {
    return HelpEngineDesktop().classicHelp(window, helpFile, command, contextId);
}

HelpViewer* HelpEngineChm::viewer() const {
    return viewer_.data();
}

int32_t HelpEngineChm::showInViewer(QWidget* owner, const QString& helpFile, const QString& topic) {
    // A window of the calling dialog takes input while that dialog runs modally, and goes
    // with it.
    if (!viewer_)
        viewer_ = new HelpViewer(owner);
    else if (viewer_->parentWidget() != owner)
        viewer_->setParent(owner, Qt::Window);
    // Reopens only for a different file; a failed open returns 0 and leaves the viewer hidden.
    if (viewer_->filePath() != helpFile && !viewer_->openFile(helpFile))
        return 0;
    // An empty topic leaves the viewer on whatever page it already shows.
    if (!topic.isEmpty())
        viewer_->showTopic(topic);
    viewer_->show();
    viewer_->raise();
    viewer_->activateWindow();
    return 1;
}

void UseChmHelpEngine() {
    // The static's initializer runs once, so repeated calls register the engine only once.
    static const bool installed = [] {
        ClassRegistry::instance().registerPart<HelpEngine>(
            HelpEngine::PartName,
            ClassRegistry::single<HelpEngine>([] { return std::make_shared<HelpEngineChm>(); }));
        return true;
    }();
    (void)installed;
}

}  // namespace quorbel
