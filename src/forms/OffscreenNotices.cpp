/*
 * Installs a process-wide Qt message handler that drops the offscreen platform's raise() notice
 * and passes every other message on to the handler it replaced.
 */
#include "forms/OffscreenNotices.h"

#include <QString>
#include <QtGlobal>

namespace quorbel {

namespace {
QtMessageHandler standardHandler = nullptr;

void dropRaiseNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()"))
        return;
    standardHandler(type, context, text);
}
}  // namespace

void QuietOffscreenNotices() {
    // A second call would install the filter over itself, so the handler would end up forwarding
    // to itself.
    if (standardHandler)
        return;
    standardHandler = qInstallMessageHandler(dropRaiseNotice);
}

}  // namespace quorbel
