#pragma once

#include <QString>

namespace quorbel::bus {

// Removes what servers killed without a chance to clean up left in the runtime folder: a
// quorbel-XXXXXX folder of this user, a minute old or more, whose socket nobody listens on any
// more (or that never got one). A folder holding anything else is left as it is.
void removeStaleRuntimeFolders(const QString& runtime);

}  // namespace quorbel::bus
