#pragma once

#include <string>

#include "automation/VariantArray.h"

namespace quorbel {

// Writes an instruction accumulator as a CAD path command file: every element after the header,
// one a line, strings between double quotes as they are, numbers bare, lines ended by CR LF.
// The file is replaced as a whole: a failure part-way leaves the previous file untouched.
// Returns false when the file could not be written.
bool writeCadPathFile(const std::string& path, const VariantArray& accumulator);

}  // namespace quorbel
