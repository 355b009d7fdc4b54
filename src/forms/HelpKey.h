#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace quorbel {

// F1 anywhere in the window (unless a control uses the key itself) opens the help topic of the
// context ID that `contextId` gives at the time of the key press (nothing for 0), through the help
// service, as the window's Help button does. Also makes the built-in help viewer the default way to
// show a topic.
void InstallHelpKey(QWidget* window, std::function<int32_t()> contextId);

}  // namespace quorbel
