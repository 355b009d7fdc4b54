// The point, line, plane and width dialogs in every method's layout, with a host that has
// inputs of every kind, and the line dialog once more with too few points.
#include <QAction>
#include <QApplication>
#include <QToolBar>

#include "ReferenceHost.h"
#include "automation/MemberTable.h"
#include "construct/ConstructionDialogs.h"
#include "gallery/Gallery.h"

namespace {

using namespace quorbel;

// The agent as a construction dialog sees it: only its host context is needed to draw.
class GalleryAgent : public Dispatch {
  public:
    explicit GalleryAgent(DispatchPtr context) : context_(std::move(context)) {}
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        if (foldMemberName(member) == "context")
            return Variant(context_);
        return Variant();
    }

  private:
    DispatchPtr context_;
};

QWidget* visibleTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

Feature feature(const char* name, int16_t type) {
    Feature f;
    f.name = name;
    f.type = type;
    return f;
}

std::vector<Feature> everyKind() {
    return {feature("PNT2", 1),  feature("PNT1", 1),  feature("LIN2", 3), feature("LIN1", 3),
            feature("PLN2", 2),  feature("PLN1", 2),  feature("CIR2", 4), feature("CIR1", 4),
            feature("CYL1", 10), feature("WID1", 20), feature("PNT0", 1)};
}

// Saves the dialog once per method, as "<form>-<method>".
void shootMethods(gallery::Shots& shots, const QString& form, std::vector<Feature> features,
                  const QString& suffix = QString()) {
    // The host model stays registered for the rest of the run: its context server is what
    // every later dialog's screen scaling asks on wide screens.
    static std::shared_ptr<HostModel> model;
    HostConfig config;
    config.features = std::move(features);
    model = std::make_shared<HostModel>(config);
    ReferenceHost host(model);
    DispatchPtr dialog = CreateConstructionDialog(form.toStdString());
    dialog->call("Start", DispatchPtr(std::make_shared<GalleryAgent>(host.context())),
                 "Tressik.Measure", shots.large, shots.large);
    if (QWidget* window = visibleTopLevel(form)) {
        QApplication::processEvents();  // the deferred toolbar resize
        auto* bar = window->findChild<QToolBar*>("tbGallery");
        const QList<QAction*> methods = bar ? bar->actions() : QList<QAction*>();
        for (int i = 0; i < methods.size(); ++i) {
            if (i > 0)
                methods[i]->trigger();
            QApplication::processEvents();
            shots.save(window, QString("%1-%2%3").arg(form).arg(i + 1).arg(suffix));
            if (!suffix.isEmpty())
                break;  // the first method's layout is the point of the extra shot
        }
    }
    dialog->call("Terminate");
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormConstructGallery) {
    shootMethods(shots, "FormConstructPoint", everyKind());
    shootMethods(shots, "FormConstructLine", everyKind());
    shootMethods(shots, "FormConstructLine", {feature("PNT1", 1)}, "-TooFew");
    shootMethods(shots, "FormConstructPlane", everyKind());
    shootMethods(shots, "FormConstructWidth", everyKind());
}
