#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "automation/Variant.h"

namespace quorbel {

// The string service: every visible text comes from a per-language, per-block string table
// (".str" file, see docs/strings.md) by numeric ID. The state is process-wide and shared by
// every agent of the process: the language, the loaded tables and the active flag.

// Activates the service and forgets the loaded tables. First step of an agent's start.
void EnableStrings();

// Chooses the language of an LCID. LCID 0 reads "DefaultLanguage" of the registry key
// "Common" (1033 when empty) and writes it back into `lcid`. Another language than the
// current one drops the loaded tables. Registry and conversion errors reach the caller.
bool SelectStringLanguage(int32_t& lcid);

// The three-letter language code of an LCID ("DEU" for 1031, "PIG" for -1, "ENU" otherwise).
std::string GetLanguageCode(int32_t lcid);

// The text of an ID: empty while the service is inactive, "Error: Resource File Not Found"
// when the table of the ID's block cannot be loaded, the block's missing-text template with
// %0% replaced by the ID when the table lacks it.
std::string GetResString(int32_t id);

// GetResString with %0% to %9% replaced by args[0] to args[9], in that order, each on the text
// as already substituted. Missing (or absent) arguments leave their placeholder.
std::string GetResStringFormatted(int32_t id, const std::vector<Variant>& args = {});

// Drops every loaded table, clears the language and deactivates the service.
void ReleaseStrings();

// The error text of a table that cannot be loaded.
inline constexpr std::string_view ResourceFileNotFound = "Error: Resource File Not Found";

// The table file name of a language and an ID's block, with its leading separator:
// "/DEU121000.str". It is also the key of the loaded-table list.
std::string StringLibraryKey(std::string_view languageCode, int32_t id);

// Whether an agent has the service enabled (between EnableStrings and ReleaseStrings).
bool StringsActive();
// The language currently selected (empty while none is).
std::string CurrentStringLanguage();
// Keys of the tables loaded now, in load order.
std::vector<std::string> LoadedStringLibraries();

// The folder the program was started from, where the string tables and help files ship.
// SetProgramDirectory points it elsewhere (tests); an empty text restores the default.
std::string GetProgramDirectory();
void SetProgramDirectory(std::string directory);

}  // namespace quorbel
