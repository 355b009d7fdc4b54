// The feature selection dialog (one feature, several features with chosen marks, the reference
// frame tab) and the intersection direction dialog.
#include <QTabWidget>
#include <QTimer>

#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"
#include "automation/VariantArray.h"
#include "forms/FormAdaptor.h"
#include "gallery/Gallery.h"
#include "select/FormSelectFeature.h"
#include "select/FormSelectSWP.h"

namespace {

using namespace quorbel;

// A part with one feature of most kinds, newest first.
const std::vector<std::pair<std::string, int16_t>> SampleFeatures{
    {"PNT3", 1},  {"CIR2", 4},  {"PLN1", 2},  {"LIN1", 3},  {"SPH1", 7},
    {"CYL1", 10}, {"CON1", 13}, {"ELL1", 16}, {"WID1", 20}, {"SLOT1", 25},
    {"PNT2", 1},  {"CIR1", 5},  {"DST1", 19}, {"PNT1", 1},  {"UNK1", 30}};

// The agent as the selection dialog sees it: not programming offline.
class GalleryAgent : public Dispatch {
  public:
    Variant invokeMember(std::string_view, InvokeKind, std::span<Variant>) override {
        return Variant(std::string());
    }
};

// The construction dialog as the selection dialog sees it: the host's features and the agent.
class GalleryParent : public Dispatch {
  public:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        const std::string name = foldMemberName(member);
        if (name == "featurecount")
            return Variant::i2(static_cast<int16_t>(SampleFeatures.size()));
        if (name == "feature") {
            const auto& f = SampleFeatures.at(static_cast<size_t>(argAt(args, 1).toInt32()));
            return argAt(args, 0).toInt16() == 0 ? Variant(f.first) : Variant::i2(f.second);
        }
        if (name == "agent")
            return Variant(DispatchPtr(std::make_shared<GalleryAgent>()));
        return Variant();
    }
};

// Opens a selection dialog; `whenShown` runs once it is on the screen, before the shot.
void openSelection(bool large, Variant multiSelect, std::shared_ptr<VariantArray> table,
                   const std::function<void(FormSelectFeature&)>& whenShown = nullptr) {
    auto adaptor = MakeAutomatedForm<FormSelectFeature>();
    FormSelectFeature* dialog = adaptor->form();
    dialog->Initialize(large);
    if (whenShown)
        QTimer::singleShot(0, dialog, [d = dialog, whenShown] { whenShown(*d); });
    Variant features = table ? Variant(table) : Variant::missing();
    dialog->Invoke(1, std::make_shared<GalleryParent>(), progid::MeasuringAgent, multiSelect,
                   table ? &features : nullptr);
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormSelectFeature) {
    shots.captureModal(QStringLiteral("FormSelectFeature"), [&] {
        openSelection(shots.large, Variant::missing(), VariantArray::featureTable({{"CIR2", 4}}));
    });
    shots.captureModal(QStringLiteral("FormSelectFeature-Multiple"), [&] {
        openSelection(shots.large, Variant::i2(4),
                      VariantArray::featureTable({{"PNT3", 1}, {"CIR2", 4}, {"SPH1", 7}}));
    });
    shots.captureModal(QStringLiteral("FormSelectFeature-ReferenceFrame"), [&] {
        openSelection(shots.large, Variant::missing(), nullptr, [](FormSelectFeature& dialog) {
            dialog.Control<QTabWidget>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
        });
    });
}

QUORBEL_GALLERY_SHOTS(FormSelectSWP) {
    shots.captureModal(QStringLiteral("FormSelectSWP"), [&] {
        std::string axis = "-Z";
        MakeForm<FormSelectSWP>()->Invoke(axis, shots.large, shots.large);
    });
}
