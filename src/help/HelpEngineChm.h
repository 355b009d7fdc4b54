#pragma once

#include <QPointer>
#include <functional>

#include "help/DesktopChmViewer.h"
#include "services/HelpEngine.h"

class QWidget;

namespace quorbel {

class HelpViewer;

// The default help engine of a program with windows. It looks the context ID up in the help
// file's context map and shows that page: with the desktop's viewer for compiled help when the
// desktop has one that can open a page, otherwise in the built-in viewer. A context ID the map
// lacks shows the file's start page. Classic help files go to the desktop as before.
class HelpEngineChm : public HelpEngine {
  public:
    // What the engine asks of the desktop; replaceable in tests.
    struct Desktop {
        std::function<QString()> viewerEntry = DesktopChmViewerEntry;
        // Starts the viewer detached; false when it could not be started.
        std::function<bool(const ViewerCommand&)> start;
    };

    HelpEngineChm();
    explicit HelpEngineChm(Desktop desktop);

    // 1 when the page is shown (or the viewer started), 0 when the file cannot be read or the
    // command is not "show the topic of a context number".
    int32_t htmlHelp(void* window, const std::string& helpFile, int32_t command,
                     int32_t contextId) override;
    int32_t classicHelp(void* window, const std::string& helpFile, const std::string& command,
                        int32_t contextId) override;

    // The built-in viewer when it has been opened (it is reused for later requests).
    HelpViewer* viewer() const;

  private:
    int32_t showInViewer(QWidget* owner, const QString& helpFile, const QString& topic);

    Desktop desktop_;
    QPointer<HelpViewer> viewer_;
};

// Registers HelpEngineChm as the help engine of the process (once; later calls do nothing).
void UseChmHelpEngine();

}  // namespace quorbel
