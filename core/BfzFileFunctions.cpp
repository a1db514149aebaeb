/*
 * Sends each file call to one of two places, chosen by the handle: a record with a stream goes to
 * the default stream functions, one without goes to gBfzFileSystem. That object must exist before
 * any of these calls, so MountArchives creates it before it installs the table.
 */
#include "core/BfzFileFunctions.h"

#include <cstdint>

#include "core/DataPaths.h"
#include "core/FileInterface.h"
#include "core/TBfzFileSystem.h"

namespace {
TBfzFile* File(void* handle) { return static_cast<TBfzFile*>(handle); }
// Asks for the defaults, not the current table: once installed, the table holds the functions
// below, and they would call themselves.
const gfx::FileFunctions& Stdio() { return gfx::DefaultFileFunctions(); }
}  // namespace

int BfzFileExists(const char* path) { return gBfzFileSystem->Exists(path); }

void* BfzFileOpen(const char* path, const char* mode) { return gBfzFileSystem->Open(path, mode); }

int BfzFileClose(void* handle) {
  gBfzFileSystem->Close(File(handle));
  return 0;
}

size_t BfzFileRead(void* buffer, size_t itemSize, size_t itemCount, void* handle) {
  TBfzFile* f = File(handle);
  if (f->stream) return Stdio().read(buffer, itemSize, itemCount, f->stream);
  if (itemSize == 0 || itemCount == 0) return 0;
  // A product too large for size_t is capped at SIZE_MAX instead of wrapping to a small number.
  const size_t wanted = itemCount > SIZE_MAX / itemSize ? SIZE_MAX : itemSize * itemCount;
  // Read's byte count becomes whole items, as with fread: 10 bytes at an item size of 4 count as
  // 2.
  return gBfzFileSystem->Read(buffer, wanted, f) / itemSize;
}

size_t BfzFileWrite(const void* data, size_t itemSize, size_t itemCount, void* handle) {
  TBfzFile* f = File(handle);
  // Archive members are read-only here, so a write reports 0 items.
  return f->stream ? Stdio().write(data, itemSize, itemCount, f->stream) : 0;
}

char* BfzFileGets(char* buffer, int size, void* handle) {
  TBfzFile* f = File(handle);
  return f->stream ? Stdio().gets(buffer, size, f->stream) : gBfzFileSystem->Gets(buffer, size, f);
}

int BfzFileEof(void* handle) {
  TBfzFile* f = File(handle);
  return f->stream ? Stdio().eof(f->stream) : gBfzFileSystem->Eof(f);
}

int BfzFileSeek(void* handle, long offset, int whence) {
  TBfzFile* f = File(handle);
  return f->stream ? Stdio().seek(f->stream, offset, whence) : gBfzFileSystem->Seek(f, offset, whence);
}

int BfzFileFlush(void* handle) {
  TBfzFile* f = File(handle);
  return f->stream ? Stdio().flush(f->stream) : 0;
}

long BfzFileTell(void* handle) {
  TBfzFile* f = File(handle);
  return f->stream ? Stdio().tell(f->stream) : static_cast<long>(gBfzFileSystem->Tell(f));
}

void InstallArchiveFileFunctions() {
  gfx::FileFunctions* table = gfx::GetFileFunctions();
  table->exists = BfzFileExists;
  table->open = BfzFileOpen;
  table->close = BfzFileClose;
  table->read = BfzFileRead;
  table->write = BfzFileWrite;
  table->gets = BfzFileGets;
  table->eof = BfzFileEof;
  table->seek = BfzFileSeek;
  table->flush = BfzFileFlush;
  table->tell = BfzFileTell;
  gFileInterface = table;
}

// Calling this again drops the earlier file system with its mounts and starts afresh.
int MountArchives() {
  delete gBfzFileSystem;
  gBfzFileSystem = new TBfzFileSystem;
  gBfzFileSystem->Mount(gDataArchivePath, 0);
  gBfzFileSystem->Mount("BIGFILES\\LOC.BFZ", 1);
  InstallArchiveFileFunctions();
  return 1;
}
