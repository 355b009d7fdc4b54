/*
 * Reads the geometry of the new feature from the host's feature library, member by member. Flags
 * and scalars come from properties, while each of the three positions and directions is filled in
 * by a method through three by-reference arguments. Nothing is cached, so every call asks the host
 * again.
 */
#pragma once

#include "automation/Dispatch.h"
#include "report/ReportGridModel.h"

namespace quorbel {

// The new feature's geometry read from the host's feature library by member name.
class HostFeatureGeometry : public FeatureGeometry {
  public:
    explicit HostFeatureGeometry(DispatchPtr library) : library_(std::move(library)) {}
    bool autoMode() override { return library_->get("AutoMode").toBool(); }
    bool teachMode() override { return library_->get("TeachMode").toBool(); }
    bool stepCylinder() override { return library_->get("TypeIsStepCylinder").toBool(); }
    std::array<double, 3> firstPosition() override { return triple("GetFirstPosition"); }
    std::array<double, 3> thirdPosition() override { return triple("GetThirdPosition"); }
    std::array<double, 3> directionVector() override { return triple("GetDirectionVector"); }
    double diameter() override { return library_->get("Diameter").toDouble(); }
    double diameter2() override { return library_->get("Diameter2").toDouble(); }
    double offset() override { return library_->get("Offset").toDouble(); }

  private:
    // Three doubles returned through the arguments.
    std::array<double, 3> triple(std::string_view member) {
        // The three arguments start at 0.0, and the host overwrites them in place. The values are
        // then read back in the order x, y, z.
        std::vector<Variant> args{Variant(0.0), Variant(0.0), Variant(0.0)};
        library_->invoke(member, InvokeKind::Method, args);
        return {args[0].toDouble(), args[1].toDouble(), args[2].toDouble()};
    }
    DispatchPtr library_;
};

}  // namespace quorbel
