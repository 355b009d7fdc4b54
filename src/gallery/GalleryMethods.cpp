/*
 * Builds a host model from the given features and starts the named dialog on it through a
 * GalleryAgent that answers only context. The dialog is then saved once for each action in its
 * tbGallery toolbar and terminated.
 */
#include "gallery/GalleryMethods.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>

#include "ReferenceHost.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel::gallery {

Feature NamedFeature(const char* name, int16_t type) {
    Feature f;
    f.name = name;
    f.type = type;
    return f;
}

void ShootMethods(Shots& shots, const QString& form, std::vector<Feature> features,
                  const QString& suffix, Methods which,
                  const std::function<void(QWidget*, int)>& fill) {
    // The host model stays registered for the rest of the run: its context server is what
    // every later dialog's screen scaling asks on wide screens.
    static std::shared_ptr<HostModel> model;
    HostConfig config;
    config.features = std::move(features);
    model = std::make_shared<HostModel>(config);
    ReferenceHost host(model);
    DispatchPtr dialog = createObject(form.toStdString());
    dialog->call("Start", DispatchPtr(std::make_shared<GalleryAgent>(host.context())),
                 progid::MeasuringAgent, shots.large, shots.large);
    // When no visible window has the form's name, nothing is saved or reported, but the dialog is
    // still terminated.
    if (QWidget* window = VisibleTopLevel(form)) {
        QApplication::processEvents();  // the deferred toolbar resize
        auto* bar = window->findChild<QToolBar*>("tbGallery");
        const QList<QAction*> methods = bar ? bar->actions() : QList<QAction*>();
        for (int i = 0; i < methods.size(); ++i) {
            // The first action is shot as the dialog opens; each later one is triggered first.
            if (i > 0)
                methods[i]->trigger();
            // fill gets the method number counted from 1.
            if (fill)
                fill(window, i + 1);
            QApplication::processEvents();
            shots.save(window, QString("%1-%2%3").arg(form).arg(i + 1).arg(suffix));
            // FirstOnly stops after the first save.
            if (which == Methods::FirstOnly)
                break;
        }
    }
    dialog->call("Terminate");
}

}  // namespace quorbel::gallery
