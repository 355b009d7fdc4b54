#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbel {

// Message style codes: buttons (low four bits), icon, default button.
namespace mb {
constexpr int16_t OKOnly = 0;
constexpr int16_t OKCancel = 1;
constexpr int16_t AbortRetryIgnore = 2;
constexpr int16_t YesNoCancel = 3;
constexpr int16_t YesNo = 4;
constexpr int16_t RetryCancel = 5;
constexpr int16_t Critical = 16;
constexpr int16_t Question = 32;
constexpr int16_t Exclamation = 48;
constexpr int16_t Information = 64;
constexpr int16_t DefaultButton2 = 256;
constexpr int16_t DefaultButton3 = 512;
}  // namespace mb

// Result codes: the button pressed.
namespace mbResult {
constexpr int16_t OK = 1;
constexpr int16_t Cancel = 2;
constexpr int16_t Abort = 3;
constexpr int16_t Retry = 4;
constexpr int16_t Ignore = 5;
constexpr int16_t Yes = 6;
constexpr int16_t No = 7;
}  // namespace mbResult

// Shows a message in the system's own message box and returns the code of the button the
// operator pressed. The title defaults to the program's file name without extension.
// Enlarged when the large message box flag is set. Serves events while it is open.
int16_t ShowMessage(std::string_view text, int16_t style = 0,
                    std::optional<std::string> title = std::nullopt);

// Sets the process-wide large message box flag (touch-screen or large-format host).
void SetMessageTouchMode(bool on);
bool MessageTouchMode();

}  // namespace quorbel
