#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

#include "report/LodraneDraw.h"

namespace quorbel {

// The report graph library, loaded by name at first use: the program folder's libLodrane.so,
// else "Lodrane" through the normal library search. Process-wide, never unloaded.
class ReportGraph {
  public:
    // Draws the host's graph into the image. Raises AutomationError 53 ("file not found") when
    // the library or its routine cannot be found.
    static void Draw(QImage& image, int32_t dataAddress);
    // How often LodraneDraw was called in this process.
    static int DrawCount();
    // For tests of a missing library: from now on only this file is tried (none when empty);
    // without a file the normal search comes back. Forgets a routine already found.
    static void OverrideLibrary(std::optional<QString> file);

  private:
    static LodraneDrawFunction routine();
};

}  // namespace quorbel
