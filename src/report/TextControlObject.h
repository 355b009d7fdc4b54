/*
 * Exposes a QLineEdit to automation calls under the member names text and locked. Once the box is
 * destroyed the QPointer turns null, and every call then raises ObjectNotSet.
 */
#pragma once

#include <QLineEdit>
#include <QPointer>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/MemberTable.h"

namespace quorbel {

// A text box as the agent's TouchKeyboard reaches it by name: Text (get, put) and Locked.
class TextControlObject : public Dispatch {
  public:
    explicit TextControlObject(QLineEdit* box) : box_(box) {}
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        if (!box_)
            throw AutomationError::standard(err::ObjectNotSet);
        std::string name = foldMemberName(member);
        // A put takes its value from the last argument. A put without arguments falls through to
        // the get below.
        if (name == "text" && kind == InvokeKind::PropertyPut && !args.empty()) {
            box_->setText(QString::fromStdString(args.back().toString()));
            return {};
        }
        if (name == "text")
            return Variant(box_->text().toStdString());
        // Any call kind, a put included, only reads the read-only state.
        if (name == "locked")
            return Variant(box_->isReadOnly());
        throw AutomationError::standard(err::MemberNotSupported);
    }

  private:
    QPointer<QLineEdit> box_;
};

}  // namespace quorbel
