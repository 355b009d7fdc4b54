#pragma once

#include <string>
#include <vector>

#include "Feature.h"
#include "HostConfig.h"

namespace quorbel {

// Points named PNT<count> down to PNT1, newest first, with no geometry: what a dialog lists.
std::vector<Feature> namedPoints(int count);

// A host whose part holds six such points and constructs the sphere from them with given actual
// values (centre X, Y and Z, diameter), its program information file at the given path: a
// construction that ends in the report with values to show.
HostConfig sphereFromSixPoints(const std::string& programInformationFile);

}  // namespace quorbel
