/*
 * Copies a folder tree so that the final name appears only once the whole copy is on disk.
 * CopyFolderWhole clears the staging folder, has CopyInto fill it recursively through CopyFile,
 * then renames it into place. Each step flushes what it wrote before it returns, so the rename
 * comes after the flushes. The first failure stops the walk, fills in the message and has the
 * staging folder removed.
 */
#include "os/FolderCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "os/SaveFiles.h"

namespace os {
namespace {

// Returns false in every case, so that a caller can report and fail in one statement. The error
// number comes in as an argument, read before the string work here could change errno.
bool Failed(std::string* failure, const std::filesystem::path& file, const char* what, int error) {
  *failure = "'" + file.string() + "' " + what + " (" + std::strerror(error) + ")";
  return false;
}

// A write may take fewer bytes than asked, so the rest is offered again until none is left; an
// interrupted call is simply repeated.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* failure) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Failed(failure, from, "could not be read", errno);
  // O_EXCL makes a file already at the target an error instead of overwriting it.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    close(in);
    return Failed(failure, to, "could not be written", error);
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = Failed(failure, from, "could not be read", errno);
      break;
    }
    if (got == 0) break;
    if (!WriteAll(out, buffer, got)) {
      ok = Failed(failure, to, "could not be written", errno);
      break;
    }
  }
  if (ok && fsync(out) != 0) ok = Failed(failure, to, "could not be written", errno);
  close(in);
  // close can still report a failed write. With ok already false, the earlier message is kept.
  if (close(out) != 0 && ok) ok = Failed(failure, to, "could not be written", errno);
  return ok;
}

// Folders and files are copied, through links as the file system shows them (a link to nothing
// is a save that cannot be read); a socket, a pipe or a device is no save of the game's.
bool CopyInto(const std::filesystem::path& from, const std::filesystem::path& to, std::string* failure) {
  if (mkdir(to.c_str(), 0700) != 0) return Failed(failure, to, "could not be made", errno);
  std::error_code error;
  std::filesystem::directory_iterator entries(from, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::filesystem::path& source = entries->path();
    std::error_code unknown;
    // A status that cannot be read is not fatal here: the entry goes on to CopyFile, whose open
    // fails and names it.
    const std::filesystem::file_type kind = std::filesystem::status(source, unknown).type();
    using Kind = std::filesystem::file_type;
    const bool special = kind == Kind::fifo || kind == Kind::socket || kind == Kind::block || kind == Kind::character;
    const std::filesystem::path target = to / source.filename();
    if (kind == Kind::directory) {
      if (!CopyInto(source, target, failure)) return false;
    } else if (!special && !CopyFile(source, target, failure)) {
      return false;
    }
  }
  if (error) return Failed(failure, from, "could not be read", error.value());
  // The folder holds the names of the files just flushed: without it a crash could lose them.
  if (!FlushToDisk(to)) return Failed(failure, to, "could not be written", errno);
  return true;
}

}  // namespace

bool CopyFolderWhole(const std::filesystem::path& from, const std::filesystem::path& to, std::string* failure) {
  std::filesystem::path copying = to;
  // Appends to the last name rather than adding a component: "save1" becomes "save1.copying" in
  // the same parent folder, which lets a plain rename finish the job.
  copying += ".copying";
  std::error_code ignored;
  std::filesystem::remove_all(copying, ignored);
  bool ok = CopyInto(from, copying, failure);
  if (ok && std::rename(copying.c_str(), to.c_str()) != 0) ok = Failed(failure, to, "could not be made", errno);
  if (!ok) {
    std::filesystem::remove_all(copying, ignored);
    return false;
  }
  // The copy is already in place, so the result of this flush does not change the answer. A bare
  // name has no parent path and means the current folder.
  FlushToDisk(to.parent_path().empty() ? "." : to.parent_path().string());
  return true;
}

}  // namespace os
