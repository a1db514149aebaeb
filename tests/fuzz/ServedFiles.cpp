#include "ServedFiles.h"

#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileInterface.h"

namespace fuzz {
namespace {

struct Served {
  std::string name;
  const uint8_t* data;
  size_t size;
};

std::vector<Served>& Table() {
  static std::vector<Served> table;
  return table;
}

char Fold(char c) { return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

const Served* Find(const char* path) {
  if (!path) return nullptr;
  std::string_view name(path);
  if (name.starts_with(".\\") || name.starts_with("./")) name.remove_prefix(2);
  for (const Served& served : Table())
    if (SameName(served.name, name)) return &served;
  return nullptr;
}

// A read position over the served bytes. It seeks as a file on disk does: anywhere from the start
// on, past the end too, where reads then find nothing.
struct Reader {
  const Served* file;
  off64_t position;
};

ssize_t Read(void* cookie, char* buffer, size_t size) {
  auto* reader = static_cast<Reader*>(cookie);
  const auto at = static_cast<size_t>(reader->position);
  if (at >= reader->file->size) return 0;
  const size_t count = std::min(size, reader->file->size - at);
  std::memcpy(buffer, reader->file->data + at, count);
  reader->position += static_cast<off64_t>(count);
  return static_cast<ssize_t>(count);
}

int Seek(void* cookie, off64_t* offset, int whence) {
  auto* reader = static_cast<Reader*>(cookie);
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? reader->position
                                            : static_cast<off64_t>(reader->file->size);
  if (*offset < -base) {
    errno = EINVAL;
    return -1;
  }
  reader->position = *offset = base + *offset;
  return 0;
}

int Close(void* cookie) {
  delete static_cast<Reader*>(cookie);
  return 0;
}

void* (*gDiskOpen)(const char*, const char*) = nullptr;
int (*gDiskExists)(const char*) = nullptr;

void* OpenServed(const char* path, const char* mode) {
  const Served* served = Find(path);
  if (!served || !mode || mode[0] != 'r' || std::strchr(mode, '+')) return gDiskOpen(path, mode);
  auto* reader = new Reader{served, 0};
  FILE* stream = fopencookie(reader, "r", {Read, nullptr, Seek, Close});
  if (!stream) delete reader;
  return stream;
}

int ServedExists(const char* path) { return Find(path) ? 1 : gDiskExists(path); }

}  // namespace

void ServeFile(std::string_view name, const uint8_t* data, size_t size) {
  // Put back at every call: the kit resets its table when it starts. The streams are the C
  // library's, so the table's other entries must be its defaults (no archive installed).
  if (gFileInterface->open != OpenServed) {
    if (gFileInterface->read != gfx::DefaultFileFunctions().read) std::abort();
    gDiskOpen = gFileInterface->open;
    gDiskExists = gFileInterface->exists;
    gFileInterface->open = OpenServed;
    gFileInterface->exists = ServedExists;
  }
  for (Served& served : Table())
    if (SameName(served.name, name)) {
      served.data = data;
      served.size = size;
      return;
    }
  Table().push_back({std::string(name), data, size});
}

}  // namespace fuzz
