/*
 * Defines the project's logging category declared in Log.h.
 */
#include "services/Log.h"

namespace quorbel {

// Debug and info messages stay off until logging rules enable them.
Q_LOGGING_CATEGORY(lcQuorbel, "quorbel", QtWarningMsg)

}  // namespace quorbel
