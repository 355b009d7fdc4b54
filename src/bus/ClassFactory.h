#pragma once

#include <string>

#include "automation/Dispatch.h"

namespace quorbel::bus {

// The object a ProgID's class is reached by on the bus: its one member CreateInstance creates
// an object of the class through the process's class registry.
class ClassFactory : public Dispatch {
  public:
    explicit ClassFactory(std::string progId) : progId_(std::move(progId)) {}

  protected:
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    std::string progId_;
};

}  // namespace quorbel::bus
