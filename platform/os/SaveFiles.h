#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Names (Windows-1252) of the regular files of a game folder whose names end with `suffix`,
// compared without regard to case, in the order the file system gives them; empty when the
// folder cannot be read.
std::vector<std::string> ListFolderFiles(std::string_view gameFolder, std::string_view suffix);

// Puts a fully written file in place of another in one step: the new file's data is flushed to
// the disk, then it is renamed over the old one, so that a crash leaves either file whole.
bool ReplaceFile(std::string_view writtenGamePath, std::string_view gamePath);

// Flushes a file's data, or a folder's names, to the disk; false when it cannot be opened or
// flushed. Takes a path on disk.
bool FlushToDisk(const std::string& path);

// Renames a file to a name that no file holds yet; false, with errno set, when one does (EEXIST)
// or the rename fails.
bool RenameToFreeName(std::string_view fromGamePath, std::string_view toGamePath);

bool RemoveFile(std::string_view gamePath);
bool FileExists(std::string_view gamePath);

}  // namespace os
