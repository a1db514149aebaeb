/*
 * Binds the game to the shared file table and measures open files by seeking to their end.
 */
#include "app/FileInterface.h"

#include <cstdio>

gfx::FileFunctions* gFileInterface = gfx::GetFileFunctions();

uint32_t GetFileLength(void* handle) {
  if (!handle) return 0;
  gFileInterface->seek(handle, 0, SEEK_END);
  const long length = gFileInterface->tell(handle);
  gFileInterface->seek(handle, 0, SEEK_SET);
  // A negative position counts as length 0, like a null handle.
  return length > 0 ? static_cast<uint32_t>(length) : 0;
}
