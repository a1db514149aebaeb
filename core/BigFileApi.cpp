/*
 * Wraps CBigFile in free functions that tolerate a null object. Nearly all pass through Checked,
 * which either runs the operation on the object or returns the refusal value given by the caller.
 * OpenBigFile stands apart: it chains initialising, path choice, opening and the loose-file
 * setting into one call.
 */
#include "core/BigFileApi.h"

#include <string>

#include "core/BigFileErrors.h"
#include "gfx/FileFunctions.h"
#include "os/MessageBox.h"

// This 256 is separate from kHandles below, which sizes only the objects from BigFileCreate.
CBigFile gBigFile(256);

namespace {
constexpr int kHandles = 256;

// Runs an operation on a present object, or refuses a null one with `refused`.
template <typename Result, typename Operation>
Result Checked(CBigFile* bigFile, Result refused, Operation operation) {
  // The operation gets a reference only after the null test, so the lambdas below need no test of
  // their own.
  return bigFile ? operation(*bigFile) : refused;
}
}  // namespace

int OpenBigFile(CBigFile* bigFile, const char* name, const char* discRoot) {
  // A null argument or a failed Init returns 0 silently; the warning box appears only when Open
  // fails.
  if (!bigFile || !name || !bigFile->Init(CBigFileDir::kVersion)) return 0;
  std::string path = std::string("BIGFILES\\") + name;
  // The local copy is looked for with the default file functions, so the installed table is not
  // consulted. No separator is added after discRoot, so it must bring its own: "D:\" gives
  // "D:\BIGFILES\" and the name. The disc path is not tested here; if it is absent, Open has to
  // report it.
  if (!gfx::DefaultFileFunctions().exists(path.c_str())) path = std::string(discRoot ? discRoot : "") + "BIGFILES\\" + name;
  if (bigFile->Open(path.c_str())) {
    bigFile->SetLooseFirst(1);
    return 1;
  }
  os::ShowMessageBox("<---< BigFile >--->", "Impossible d'ouvir le bigfile", os::MessageBoxKind::Warning);
  return 0;
}

// The caller owns the object and hands it back to BigFileDestroy, which accepts null.
CBigFile* BigFileCreate() { return new CBigFile(kHandles); }
void BigFileDestroy(CBigFile* bigFile) { delete bigFile; }

int BigFileInit(CBigFile* bf, int version) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.Init(version); });
}
int BigFileOpen(CBigFile* bf, const char* path) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.Open(path); });
}
int BigFileClose(CBigFile* bf) {
  return Checked(bf, 0, [](CBigFile& b) { return b.Close(); });
}
int BigFileOpenBinary(CBigFile* bf, const char* path, int* handle) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileOpen(path, handle, CBigFile::kBinary); });
}
int BigFileOpenText(CBigFile* bf, const char* path, int* handle) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileOpen(path, handle, CBigFile::kText); });
}
int BigFileRead(CBigFile* bf, int handle, void* buffer, uint32_t length, uint32_t* count) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileRead(handle, buffer, length, count); });
}
int BigFileSeek(CBigFile* bf, int handle, int32_t offset, int whence) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileSeek(handle, offset, whence); });
}
int32_t BigFileTell(CBigFile* bf, int handle) {
  // Refuses with -1 because 0 is a valid position, the start of a file.
  return Checked(bf, int32_t{-1}, [&](CBigFile& b) { return b.FileTell(handle); });
}
int BigFileEof(CBigFile* bf, int handle) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileEof(handle); });
}
uint32_t BigFileGetFileLength(CBigFile* bf, int handle) {
  // A refusal gives 0, the same as an empty file's length; BigFileGetLastError on the same pointer
  // tells them apart.
  return Checked(bf, 0u, [&](CBigFile& b) { return b.GetFileLength(handle); });
}
int BigFileFileClose(CBigFile* bf, int handle) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FileClose(handle); });
}
int BigFileSetUseArchive(CBigFile* bf, int flag) {
  // The comma drops whatever the setter returns and yields 1, so this and the two setters below
  // report success for any present object.
  return Checked(bf, 0, [&](CBigFile& b) { return b.SetUseArchive(flag), 1; });
}
int BigFileSetLooseFirst(CBigFile* bf, int flag) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.SetLooseFirst(flag), 1; });
}
int BigFileSetProgressCallback(CBigFile* bf, CBigFile::ProgressCallback callback, int step) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.SetProgressCallback(callback, step), 1; });
}
int BigFileIsBigFile(CBigFile* bf, const char* path) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.IsBigFile(path); });
}
int BigFilePushDir(CBigFile* bf) {
  return Checked(bf, 0, [](CBigFile& b) { return b.PushDir(); });
}
int BigFilePopDir(CBigFile* bf) {
  return Checked(bf, 0, [](CBigFile& b) { return b.PopDir(); });
}
int BigFileDropDir(CBigFile* bf) {
  return Checked(bf, 0, [](CBigFile& b) { return b.DropDir(); });
}
int BigFileChangeDir(CBigFile* bf, const char* path) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.ChangeDir(path); });
}
int BigFileEnterDir(CBigFile* bf, const char* name) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.EnterDir(name); });
}
int BigFileFindFirst(CBigFile* bf, BigFileSearch* search) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FindFirst(search); });
}
int BigFileFindNext(CBigFile* bf, BigFileSearch* search) {
  return Checked(bf, 0, [&](CBigFile& b) { return b.FindNext(search); });
}
// The getters from here on test for null themselves, since Checked takes a non-const object.
int32_t BigFileGetLastError(const CBigFile* bf) { return bf ? bf->GetLastError() : BF_ERR_BAD_PARAMETER; }
int32_t BigFileGetErrorDetail(const CBigFile* bf) { return bf ? bf->GetErrorDetail() : 0; }
const char* BigFileGetErrorText(const CBigFile* bf) {
  // Uses the same code that BigFileGetLastError reports for null, so number and text agree.
  return bf ? bf->GetErrorText() : BigFileErrorText(BF_ERR_BAD_PARAMETER, 0);
}
// Null comes back for a null object, here and from BigFileGetPath, so test the result before using
// it as a string.
const char* BigFileGetVersion(const CBigFile* bf) { return bf ? bf->GetVersion() : nullptr; }
const char* BigFileGetPath(const CBigFile* bf) { return bf ? bf->GetPath() : nullptr; }
