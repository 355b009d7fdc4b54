#pragma once

#include <QPointer>
#include <QWidget>

#include "automation/Dispatch.h"

namespace quorbel {

// A dialog control as an automation object, for callers that reach controls by late binding
// (the agent's TouchKeyboard): Text (get/put), Locked, Enabled, Visible, Caption.
class ControlObject : public Dispatch {
  public:
    explicit ControlObject(QWidget* control) : control_(control) {}
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    QWidget* require() const;
    QPointer<QWidget> control_;
};

}  // namespace quorbel
