/*
 * Supplies the C library versions of the file functions and the one table through which they are
 * called. Paths are resolved only in StdExists and StdOpen; the rest cast the handle straight to a
 * FILE, so they need one that StdOpen returned.
 */
#include "gfx/FileFunctions.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "os/Path.h"

namespace gfx {
namespace {

FILE* FileOf(void* handle) { return static_cast<FILE*>(handle); }

int StdExists(const char* path) {
  if (!path) return 0;
  struct stat st{};
  // A folder counts as existing too, since any successful stat does.
  return stat(os::ResolvePath(path).c_str(), &st) == 0 ? 1 : 0;
}

void* StdOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(os::ResolvePath(path).c_str(), mode);
}

int StdClose(void* h) { return std::fclose(FileOf(h)); }
size_t StdRead(void* b, size_t s, size_t n, void* h) { return std::fread(b, s, n, FileOf(h)); }
size_t StdWrite(const void* d, size_t s, size_t n, void* h) { return std::fwrite(d, s, n, FileOf(h)); }
char* StdGets(char* b, int size, void* h) { return std::fgets(b, size, FileOf(h)); }
int StdPuts(const char* t, void* h) { return std::fputs(t, FileOf(h)); }
int StdEof(void* h) { return std::feof(FileOf(h)); }
int StdSeek(void* h, long offset, int whence) { return std::fseek(FileOf(h), offset, whence); }
int StdFlush(void* h) { return std::fflush(FileOf(h)); }
long StdTell(void* h) { return std::ftell(FileOf(h)); }

// Filled by position, so the order must match the fields of FileFunctions.
constexpr FileFunctions kDefaults{StdExists, StdOpen, StdClose, StdRead, StdWrite, StdGets,
                                  StdPuts,   StdEof,  StdSeek,  StdFlush, StdTell};
FileFunctions gTable = kDefaults;

}  // namespace

FileFunctions* GetFileFunctions() { return &gTable; }
const FileFunctions& DefaultFileFunctions() { return kDefaults; }
// Assigns in place, so pointers from GetFileFunctions stay valid and see the defaults again.
void ResetFileFunctions() { gTable = kDefaults; }

}  // namespace gfx
