#pragma once
#include <filesystem>
#include <string>

namespace os {

// Copies the folder `from` to `to`, which must not exist yet, whole or not at all: the copy is
// made in `to` + ".copying" beside it (what a copy cut short left there is dropped first), each
// file's data and each folder flushed to the disk, then renamed to `to` in one step. On failure
// nothing is left at either place and `failure` names the file that could not be read or
// written, and why. Two copies into the same place at once must be kept apart by the caller.
bool CopyFolderWhole(const std::filesystem::path& from, const std::filesystem::path& to, std::string* failure);

}  // namespace os
