#pragma once

#include <memory>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host's context server ("Brennoch.Application"): answers whether a host context of a
// given name exists ("Lumbrel\Online", "Lumbrel\Offline"), as configured.
class ContextServer : public Dispatch {
  public:
    static constexpr const char* ProgId = progid::ContextServer;
    static constexpr const char* OnlineContext = "Lumbrel\\Online";
    static constexpr const char* OfflineContext = "Lumbrel\\Offline";

    explicit ContextServer(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    static const MemberTable<ContextServer>& table();
    Variant getContext(const std::string& contextName);

    std::shared_ptr<HostModel> model_;
};

}  // namespace quorbel
