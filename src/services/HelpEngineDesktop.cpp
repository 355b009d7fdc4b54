/*
 * Both help commands ignore the window and the command, and open the help file's file URL with the
 * context number as its fragment.
 */
#include "services/HelpEngineDesktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace quorbel {

int32_t HelpEngineDesktop::htmlHelp(void*, const std::string& helpFile, int32_t,
                                    int32_t contextId) {
    return openTopic(helpFile, contextId);
}

int32_t HelpEngineDesktop::classicHelp(void*, const std::string& helpFile, const std::string&,
                                       int32_t contextId) {
    return openTopic(helpFile, contextId);
}

int32_t HelpEngineDesktop::openTopic(const std::string& helpFile, int32_t contextId) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(helpFile));
    // Context 1200 gives a URL ending in "#1200".
    url.setFragment(QString::number(contextId));
    return QDesktopServices::openUrl(url) ? 1 : 0;
}

}  // namespace quorbel
