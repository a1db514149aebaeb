#pragma once
#include <cstdint>

#include "core/CBigFile.h"

// The program's one BigFile object, with 256 handles. Nothing opens an archive through it.
extern CBigFile gBigFile;

// Opens "BIGFILES\" + name, or the disc copy under discRoot when there is no local one, and lets
// loose files come first. A failure shows a warning box and returns 0.
int OpenBigFile(CBigFile* bigFile, const char* name, const char* discRoot);

// The flat interface: one function per operation. A null object is refused (0, or -1 from
// BigFileTell), and BigFileGetLastError(nullptr) reports BF_ERR_BAD_PARAMETER.
CBigFile* BigFileCreate();
void BigFileDestroy(CBigFile* bigFile);
int BigFileInit(CBigFile* bigFile, int version);
int BigFileOpen(CBigFile* bigFile, const char* path);
int BigFileClose(CBigFile* bigFile);
int BigFileOpenBinary(CBigFile* bigFile, const char* path, int* handle);
int BigFileOpenText(CBigFile* bigFile, const char* path, int* handle);
int BigFileRead(CBigFile* bigFile, int handle, void* buffer, uint32_t length, uint32_t* count);
int BigFileSeek(CBigFile* bigFile, int handle, int32_t offset, int whence);
int32_t BigFileTell(CBigFile* bigFile, int handle);
int BigFileEof(CBigFile* bigFile, int handle);
uint32_t BigFileGetFileLength(CBigFile* bigFile, int handle);
int BigFileFileClose(CBigFile* bigFile, int handle);
int BigFileSetUseArchive(CBigFile* bigFile, int flag);
int BigFileSetLooseFirst(CBigFile* bigFile, int flag);
int BigFileSetProgressCallback(CBigFile* bigFile, CBigFile::ProgressCallback callback, int step);
int BigFileIsBigFile(CBigFile* bigFile, const char* path);
int BigFilePushDir(CBigFile* bigFile);
int BigFilePopDir(CBigFile* bigFile);
int BigFileDropDir(CBigFile* bigFile);
int BigFileChangeDir(CBigFile* bigFile, const char* path);
int BigFileEnterDir(CBigFile* bigFile, const char* name);
int BigFileFindFirst(CBigFile* bigFile, BigFileSearch* search);
int BigFileFindNext(CBigFile* bigFile, BigFileSearch* search);
int32_t BigFileGetLastError(const CBigFile* bigFile);
int32_t BigFileGetErrorDetail(const CBigFile* bigFile);
const char* BigFileGetErrorText(const CBigFile* bigFile);
const char* BigFileGetVersion(const CBigFile* bigFile);
const char* BigFileGetPath(const CBigFile* bigFile);
