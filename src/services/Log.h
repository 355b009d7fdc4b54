#pragma once

#include <QLoggingCategory>

namespace quorbel {

// The project's one logging category ("quorbel"). Nothing is logged by default: the system keeps
// no log. Handlers that must not let an error escape leave a debug trace here, which
// QT_LOGGING_RULES="quorbel.debug=true" makes visible.
Q_DECLARE_LOGGING_CATEGORY(lcQuorbel)

}  // namespace quorbel
