#pragma once
#include <cstddef>

// The archive-aware file functions that start-up puts into the kit's file-function table.
// Handles are TBfzFile records: members are served from memory, loose files go to the kit's
// default stream functions.
int BfzFileExists(const char* path);
void* BfzFileOpen(const char* path, const char* mode);
int BfzFileClose(void* handle);
size_t BfzFileRead(void* buffer, size_t itemSize, size_t itemCount, void* handle);
size_t BfzFileWrite(const void* data, size_t itemSize, size_t itemCount, void* handle);
char* BfzFileGets(char* buffer, int size, void* handle);
int BfzFileEof(void* handle);
int BfzFileSeek(void* handle, long offset, int whence);
int BfzFileFlush(void* handle);
long BfzFileTell(void* handle);

// Puts the ten archive functions into the kit's table (puts keeps the kit's default) and
// points gFileInterface at it. Start-up does this once; a restart of the graphics kit puts its
// defaults back, so whoever restarts it calls this again.
void InstallArchiveFileFunctions();

// Mounts gDataArchivePath into bank 0 and "BIGFILES\LOC.BFZ" into bank 1, then installs the
// archive functions. Always 1: a missing archive only means its files come from loose files.
int MountArchives();
