#pragma once
#include <cstddef>

namespace gfx {

// The kit's replaceable file-function table. The kit opens every file through it, and so does
// the game; a handle is whatever the installed open function returns. The defaults work on C
// library streams over paths resolved by the os layer.
struct FileFunctions {
  int (*exists)(const char* path);
  void* (*open)(const char* path, const char* mode);
  int (*close)(void* handle);
  size_t (*read)(void* buffer, size_t itemSize, size_t itemCount, void* handle);
  size_t (*write)(const void* data, size_t itemSize, size_t itemCount, void* handle);
  char* (*gets)(char* buffer, int size, void* handle);
  int (*puts)(const char* text, void* handle);
  int (*eof)(void* handle);
  int (*seek)(void* handle, long offset, int whence);
  int (*flush)(void* handle);
  long (*tell)(void* handle);
};

// The kit's one table; replacing entries changes what every later open does.
FileFunctions* GetFileFunctions();

// The stdio defaults, as the kit starts with them.
const FileFunctions& DefaultFileFunctions();

// Puts every entry back to its default (the kit does this when it starts again).
void ResetFileFunctions();

}  // namespace gfx
