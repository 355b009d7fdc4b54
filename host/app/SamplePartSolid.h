#pragma once

#include "PartMesh.h"

namespace quorbel {

// The sample part's body as the 3D view draws it: the block with its bores, cone seat, pocket
// and slot opening into the top face, the boss and the dome standing on it.
PartMesh SamplePartSolid();

}  // namespace quorbel
