#pragma once

namespace quorbel {

// Registers the nine agent classes of this server with the process's class registry, with the
// construction dialogs and the on-screen keyboard they open.
void RegisterQuorbelClasses();

}  // namespace quorbel
