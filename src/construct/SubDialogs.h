#pragma once

#include <functional>

#include "automation/Dispatch.h"

namespace quorbel {

// How a construction dialog gets its sub-dialogs: the feature selection dialog and the
// inspection report dialog. Each is reached only by member name, so any object with their
// members can stand in (a scripted report in tests and scenarios).
using SubDialogFactory = std::function<DispatchPtr()>;

void SetSelectFeatureFactory(SubDialogFactory factory);
void SetInspectionReportFactory(SubDialogFactory factory);
// Whether a factory replaces either sub-dialog (tests and scenarios install one).
bool SubDialogFactoriesInstalled();

// Creates the dialog: the installed factory's, else the system's own dialog.
DispatchPtr CreateSelectFeatureDialog();
DispatchPtr CreateInspectionReportDialog();

}  // namespace quorbel
