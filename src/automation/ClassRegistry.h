#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "automation/Dispatch.h"
#include "automation/QuorbelExport.h"

namespace quorbel {

// ProgID -> factory. ProgIDs are case-insensitive. Creating an unknown ProgID raises 429.
class QUORBEL_EXPORT ClassRegistry {
  public:
    using Factory = std::function<DispatchPtr()>;

    static ClassRegistry& instance();

    void registerClass(std::string_view progId, Factory factory);
    void unregisterClass(std::string_view progId);
    bool isRegistered(std::string_view progId) const;
    DispatchPtr create(std::string_view progId) const;

  private:
    std::map<std::string, Factory> factories_;
};

// CreateObject: creates an object by ProgID through the process's class registry.
QUORBEL_EXPORT DispatchPtr createObject(std::string_view progId);

}  // namespace quorbel
