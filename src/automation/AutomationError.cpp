/*
 * Builds automation errors that carry a number, a source and a description together, and gives
 * each standard number in err its usual text.
 */
#include "automation/AutomationError.h"

namespace quorbel {

// The description is also the runtime_error message, so what() shows the same text that
// description() returns.
AutomationError::AutomationError(int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

// For example, standard(91, "Initialize") yields number 91, source Initialize and the description
// "Object variable not set".
AutomationError AutomationError::standard(int32_t number, std::string source) {
    return AutomationError(number, std::move(source), standardErrorDescription(number));
}

std::string standardErrorDescription(int32_t number) {
    switch (number) {
        case err::InvalidCall:
            return "Invalid procedure call or argument";
        case err::Overflow:
            return "Overflow";
        case err::SubscriptOutOfRange:
            return "Subscript out of range";
        case err::TypeMismatch:
            return "Type mismatch";
        case err::ObjectNotSet:
            return "Object variable not set";
        case err::InvalidUseOfNull:
            return "Invalid use of Null";
        case err::CannotCreateObject:
            return "Cannot create object";
        case err::MemberNotSupported:
            return "Object doesn't support this property or method";
        case err::ArgumentNotOptional:
            return "Argument not optional";
        case err::WrongArgumentCount:
            return "Wrong number of arguments or invalid property assignment";
        default:
            // A number with no text of its own reads generically: 457 becomes "Automation error
            // 457".
            return "Automation error " + std::to_string(number);
    }
}

}  // namespace quorbel
