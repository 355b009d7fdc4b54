/*
 * Keeps one replaceable factory for each sub-dialog in a function-local static and creates each
 * dialog from its factory when one is installed, else from the system's own form. An installed
 * factory that gives no object makes creation throw an automation error naming the dialog instead
 * of returning null.
 */
#include "construct/SubDialogs.h"

#include "automation/AutomationError.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "select/FormSelectFeature.h"

namespace quorbel {

namespace {
SubDialogFactory& selectFeatureFactory() {
    static SubDialogFactory f;
    return f;
}
SubDialogFactory& inspectionReportFactory() {
    static SubDialogFactory f;
    return f;
}
// The public creators call this only when a factory is installed; the name is the one the error
// reports.
DispatchPtr create(const SubDialogFactory& f, const char* name) {
    DispatchPtr dialog = f ? f() : nullptr;
    if (!dialog)
        throw AutomationError::standard(err::CannotCreateObject, name);
    return dialog;
}
}  // namespace

void SetSelectFeatureFactory(SubDialogFactory factory) {
    selectFeatureFactory() = std::move(factory);
}
void SetInspectionReportFactory(SubDialogFactory factory) {
    inspectionReportFactory() = std::move(factory);
}
bool SubDialogFactoriesInstalled() {
    // True when at least one of the two is installed.
    return selectFeatureFactory() || inspectionReportFactory();
}
DispatchPtr CreateSelectFeatureDialog() {
    if (!selectFeatureFactory())
        return MakeAutomatedForm<FormSelectFeature>();  // the system's own dialog by default
    return create(selectFeatureFactory(), "FormSelectFeature");
}
DispatchPtr CreateInspectionReportDialog() {
    if (!inspectionReportFactory())
        return MakeAutomatedForm<FormInspectionRpt>();  // the system's own report by default
    return create(inspectionReportFactory(), "FormInspectionRpt");
}

}  // namespace quorbel
