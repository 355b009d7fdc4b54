#pragma once

#include "ReportWords.h"
#include "automation/Variant.h"

namespace quorbel {

// The report's words in the host's language (an LCID as the host context reports it), from the
// string tables the agents use: the report dialog's own captions and column titles and the
// feature type catalogue's names. A text the tables cannot give stays English.
ReportWords ReportWordsFor(const Variant& language);

}  // namespace quorbel
