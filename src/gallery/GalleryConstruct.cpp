// The four best-fit construction dialogs, each with enough points for its default choice,
// and the sphere once more with too few.
#include <QApplication>

#include "ReferenceHost.h"
#include "SampleHosts.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"
#include "gallery/GalleryMethods.h"

namespace {

using namespace quorbel;

void shootBestFit(gallery::Shots& shots, const QString& form, int points, const QString& shot) {
    // The host model stays registered for the rest of the run: its context server is what
    // every later dialog's screen scaling asks on wide screens.
    static std::shared_ptr<HostModel> model;
    HostConfig config;
    config.features = namedPoints(points);
    model = std::make_shared<HostModel>(config);
    ReferenceHost host(model);
    DispatchPtr dialog = createObject(form.toStdString());
    dialog->call("Start", DispatchPtr(std::make_shared<gallery::GalleryAgent>(host.context())),
                 progid::MeasuringAgent, shots.large, shots.large);
    if (QWidget* window = gallery::VisibleTopLevel(form))
        shots.save(window, shot);
    dialog->call("Terminate");
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormConstructBestFit) {
    shootBestFit(shots, "FormConstructSphere", 6, "FormConstructSphere");
    shootBestFit(shots, "FormConstructSphere", 3, "FormConstructSphere-TooFew");
    shootBestFit(shots, "FormConstructCylinder", 6, "FormConstructCylinder");
    shootBestFit(shots, "FormConstructEllipse", 6, "FormConstructEllipse");
    shootBestFit(shots, "FormConstructCone", 6, "FormConstructCone");
}
