#pragma once

#include <QByteArray>
#include <string>

namespace quorbel {

// Writing a file's whole new content, as the INI functions do.
//
// A new file, or a file of ours in a folder we may write, is replaced atomically: the content
// goes to a temporary file beside it, which then takes its name, so a crash leaves the old or
// the new file, never a mix; the new file keeps the old one's mode and group. Otherwise (a file
// of another user, or a folder we may not write) the file is rewritten in place, which keeps its
// owner, group, mode and links, but is not atomic. A file that cannot be written is refused.

// What decides the way of writing, as seen by this process.
struct FileFacts {
    bool exists = false;
    bool ours = false;            // owned by this process's user
    bool writable = false;        // this process may write the file
    bool folderWritable = false;  // this process may create and rename files in its folder
};

enum class WriteMethod { Replace, InPlace, Refuse };

WriteMethod ChooseWriteMethod(const FileFacts& facts);

// The facts of the file at path (a symbolic link counts as its target).
FileFacts ExamineFile(const std::string& path);

// Writes content as the whole file at path, by the method the file's facts choose. False on any
// failure; a refused or failed replace leaves the old file as it was.
bool WriteFileContent(const std::string& path, const QByteArray& content);

}  // namespace quorbel
