#include "core/FileInterface.h"

#include <cstdio>

#include "core/BfzFileFunctions.h"
#include "core/TBfzFileSystem.h"

gfx::FileFunctions* gFileInterface = gfx::GetFileFunctions();

bool FileOpens(const std::string& path) {
  void* file = gFileInterface->open(path.c_str(), "rb");
  if (!file) return false;
  gFileInterface->close(file);
  return true;
}

uint32_t GetFileLength(void* handle) {
  if (!handle) return 0;
  // A member knows its length; anything else is measured, which leaves it at its start.
  if (gFileInterface->open == BfzFileOpen && !static_cast<TBfzFile*>(handle)->stream)
    return static_cast<TBfzFile*>(handle)->size;
  gFileInterface->seek(handle, 0, SEEK_END);
  const long length = gFileInterface->tell(handle);
  gFileInterface->seek(handle, 0, SEEK_SET);
  return length > 0 ? static_cast<uint32_t>(length) : 0;
}
