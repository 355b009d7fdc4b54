#pragma once

#include <string>

#include "automation/VariantArray.h"

namespace quorbel {

// Writes an instruction accumulator as a CAD path command file: every element after the header,
// one a line, strings between double quotes as they are, numbers bare, lines ended by CR LF.
// The file is replaced as a whole, so a failure part-way leaves the previous file untouched.
// When the folder does not allow that (no new file can be made in it) the file itself is
// written in place: opened for output, created or emptied.
// Returns an empty text when the file was written, otherwise why it was not.
std::string writeCadPathFile(const std::string& path, const VariantArray& accumulator);

}  // namespace quorbel
