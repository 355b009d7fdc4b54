#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Variant.h"

namespace quorbel {

// Small shared services without windows: value conversions, INI files, the host's directories
// and path handling. Paths keep the system's backslash and drive-letter rules; on Linux "/" is a
// separator as well, and a path starting with "/" is absolute like one with a drive.

// The value as a Boolean; Null and anything that does not convert give False.
bool ToBoolean(const Variant& value);

// The decimal separator of the user's locale: "," in German, "\u066B" in Arabic and Persian.
// Every place that types, filters, shows or reads a decimal separator asks here.
QString LocaleDecimalSeparator();

// The number text with the first decimal separator of the user's locale replaced by ".".
std::string ToPointDecimal(std::string_view text);

// The value of a key in an INI file: empty when the file, section or key is missing; at most
// 4096 characters. Section and key names ignore case.
std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key);

// Writes a key into an INI file, creating file and section when needed and keeping every other
// line and the file's encoding. A file of ours in a writable folder is replaced in one step;
// any other file is rewritten in place, keeping its owner and mode. Non-zero on success.
int16_t WriteIniString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value);

// "InstallDirectory" of registry key "Halvane\Settings", trimmed. A missing key raises 5001.
std::string GetInstallDirectory();
// GetInstallDirectory followed by "\Bin" ("/Bin" when the directory is written with "/").
std::string GetBinDirectory();

// True when a file (not a folder) matches the path; wildcards "*" and "?" in the last element
// search the folder. A path written with backslashes that is not found as written is looked up
// with "/" in their place. An empty path or any error gives False.
bool FileExists(std::string_view path);

// The relative path joined to the directory: ".\" is dropped, each "..\" climbs one level; a
// relative path with a drive (or starting with "/") is returned unchanged.
std::string CombinePath(std::string_view directory, std::string_view relative);

// Right-trims the path and appends a separator unless it already ends with one.
void AddBackslash(std::string& path);

// The path up to and including the separator before its last element (trailing separators are
// skipped first); empty when there is none. A root ("C:\", "/") is its own parent.
std::string ParentDirectory(std::string_view path);

// Every occurrence of `find` (case-sensitive, left to right, non-overlapping) replaced.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement);

// The file a path names on this system: the path as written when it exists or holds no
// backslash, else the path with "/" for every backslash.
std::string LocalFilePath(std::string_view path);

}  // namespace quorbel
