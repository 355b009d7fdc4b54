/*
 * Thin front end to frmMessageBox: each call makes a fresh box, puts in the program-name title
 * when none is given and passes the process-wide enlarged flag, which SetMessageTouchMode sets.
 */
#include "forms/modMessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "forms/frmMessageBox.h"

namespace quorbel {

namespace {

bool largeMessageBox = false;

std::string programName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

}  // namespace

int16_t ShowMessage(std::string_view text, int16_t style, std::optional<std::string> title) {
    auto box = MakeForm<frmMessageBox>();
    return box->Initialize(text, style, title ? *title : programName(), largeMessageBox);
}

void SetMessageTouchMode(bool on) {
    largeMessageBox = on;
}

bool MessageTouchMode() {
    return largeMessageBox;
}

}  // namespace quorbel
