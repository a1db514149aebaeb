/*
 * File operations on game paths, which ResolvePath first maps to real names on disk. Listing goes
 * the other way and returns names in the game's Windows-1252 bytes. Replacing a file relies on a
 * fixed order: flush the new data, rename it over the old file, then flush the folder. Renaming to
 * a free name instead refuses to overwrite anything.
 */
#include "os/SaveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "os/Path.h"

namespace os {
namespace {

// Folds only ASCII letters, so the result does not depend on the locale: ".SAV" matches ".sav". An
// empty suffix matches every name.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(suffix[i]);
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ListFolderFiles(std::string_view gameFolder, std::string_view suffix) {
  std::vector<std::string> names;
  const std::string folder = ResolvePath(gameFolder);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    struct stat st{};
    const std::string full = folder + "/" + entry->d_name;
    // Drops subfolders, "." and "..", and entries that vanished since they were listed. stat
    // follows links, so a link to a regular file counts.
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name = Utf8ToCp1252(entry->d_name);
    if (EndsWithNoCase(name, suffix)) names.push_back(std::move(name));
  }
  closedir(dir);
  return names;
}

bool FlushToDisk(const std::string& path) {
  // Opening for reading is enough for fsync and also works on a folder, which cannot be opened for
  // writing.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool ReplaceFile(std::string_view writtenGamePath, std::string_view gamePath) {
  const std::string from = ResolvePath(writtenGamePath);
  const std::string to = ResolvePath(gamePath);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (!FlushToDisk(from) || std::rename(from.c_str(), to.c_str()) != 0) return false;
  // The folder holds the rename: flush it too, or a crash could bring the old entry back.
  const std::string folder = std::filesystem::path(to).parent_path().string();
  FlushToDisk(folder.empty() ? "." : folder);
  return true;
}

bool RenameToFreeName(std::string_view fromGamePath, std::string_view toGamePath) {
  const std::string from = ResolvePath(fromGamePath);
  const std::string to = ResolvePath(toGamePath);
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors lead to the fallback; any other, such as EEXIST for a taken name, is a
  // real refusal.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse to replace in the rename itself: a second name, then the first
  // one dropped, which fails as well when the name is taken.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // If the old name cannot be dropped, the file keeps both names and the call reports failure.
  return unlink(from.c_str()) == 0;
}

bool RemoveFile(std::string_view gamePath) { return std::remove(ResolvePath(gamePath).c_str()) == 0; }

bool FileExists(std::string_view gamePath) {
  struct stat st{};
  return stat(ResolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace os
