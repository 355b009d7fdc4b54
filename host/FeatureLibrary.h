/*
 * Declares the feature library object, whose answers all come from the host model's
 * FeatureLibraryValues, read afresh on each call rather than copied, so a construction that
 * replaces the geometry fields is seen by the next read. Getters and methods are private; callers
 * reach them only through invokeMember and the member table.
 */
#pragma once

#include <memory>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host's feature library ("QUESSOR.QUESSOR"): how the feature computed last was created
// and its geometry, which the report uses to prefill nominals.
class FeatureLibrary : public Dispatch {
  public:
    static constexpr const char* ProgId = progid::FeatureLibrary;

    explicit FeatureLibrary(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    static const MemberTable<FeatureLibrary>& table();
    // Reads the shared model each time: no value is cached in the object.
    const FeatureLibraryValues& values() const { return model_->featureLibrary; }
    // Fills the three by-reference arguments x, y and z.
    static void fill(const Vector3& v, Variant& x, Variant& y, Variant& z);

    // Returns the configured flag and opens nothing, so other members answer whether or not
    // Initialize was called.
    bool initialize() const { return values().ready; }
    bool autoMode() const { return values().autoMode; }
    bool teachMode() const { return values().teachMode; }
    bool typeIsStepCylinder() const { return values().typeIsStepCylinder; }
    // The three positional methods differ only in which vector they hand back.
    void getFirstPosition(Variant& x, Variant& y, Variant& z) const {
        fill(values().firstPosition, x, y, z);
    }
    void getThirdPosition(Variant& x, Variant& y, Variant& z) const {
        fill(values().thirdPosition, x, y, z);
    }
    void getDirectionVector(Variant& x, Variant& y, Variant& z) const {
        fill(values().direction, x, y, z);
    }
    double diameter() const { return values().diameter; }
    double diameter2() const { return values().diameter2; }
    double offset() const { return values().offset; }
    // Returned by reference into the model; the member table takes it from there.
    const std::string& activePlane() const { return values().activePlane; }

    std::shared_ptr<HostModel> model_;
};

}  // namespace quorbel
