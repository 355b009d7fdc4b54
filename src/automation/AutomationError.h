#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "automation/QuorbelExport.h"

namespace quorbel {

// Standard automation error numbers the system relies on.
namespace err {
constexpr int32_t InvalidCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t ObjectNotSet = 91;
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t CannotCreateObject = 429;
constexpr int32_t MemberNotSupported = 438;
constexpr int32_t ArgumentNotOptional = 449;
constexpr int32_t WrongArgumentCount = 450;
}  // namespace err

// An error raised across an automation boundary: number, source and description travel together.
class QUORBEL_EXPORT AutomationError : public std::runtime_error {
  public:
    AutomationError(int32_t number, std::string source, std::string description);

    // An error with the usual description for a standard number.
    static AutomationError standard(int32_t number, std::string source = "Quorbel");

    int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }

  private:
    int32_t number_;
    std::string source_;
    std::string description_;
};

QUORBEL_EXPORT std::string standardErrorDescription(int32_t number);

}  // namespace quorbel
