#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "Feature.h"
#include "automation/Dispatch.h"
#include "automation/MemberTable.h"
#include "gallery/Gallery.h"

namespace quorbel::gallery {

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

// A host feature with a name and type code only: enough for the dialogs to show it.
Feature NamedFeature(const char* name, int16_t type);

enum class Methods { All, FirstOnly };

// Saves a gallery construction dialog once per method as "<form>-<method><suffix>", on a host
// with the features (newest first): every method's label, slot titles and slot texts. `fill`
// runs after each method is chosen, to put into the dialog what the operator would.
void ShootMethods(Shots& shots, const QString& form, std::vector<Feature> features,
                  const QString& suffix = QString(), Methods which = Methods::All,
                  const std::function<void(QWidget* dialog, int method)>& fill = nullptr);

}  // namespace quorbel::gallery
