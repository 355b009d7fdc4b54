#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// The help service: the language's help file, found once per agent start and kept for the
// process, opened at a dialog's help context ID through the installed HelpEngine.

// Looks for the help file of an LCID's language: "<code><base>.chm" in the program folder,
// then in the host's bin folder, then the same with "ENU", then the four ".hlp" names in that
// order. The first that exists becomes the application help file. False when none exists or
// anything fails on the way; the help file is then left as it was.
bool SetupHelpFile(int32_t lcid, std::string_view baseName);

// True when the application help file ends in ".chm" (any case).
bool IsHtmlHelpFile();

// Opens the help file at a topic: 0 when there is no help file, else the engine's result.
// `windowHandle` is the calling dialog (a QWidget*) or null.
int32_t ShowHelpContext(void* windowHandle, int32_t contextId);

// The application help file (empty until SetupHelpFile succeeds); tests may set it.
std::string GetAppHelpFile();
void SetAppHelpFile(std::string path);

}  // namespace quorbel
