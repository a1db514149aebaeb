#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/CBigFileDir.h"

// A BigFile archive with numbered member handles (1 to n; 0 is no handle). Members are read
// from the archive as they are; a loose file of the same path can serve instead.
class CBigFile : public CBigFileDir {
 public:
  enum Mode { kBinary = 0, kText = 1 };
  using ProgressCallback = void (*)(int progress);

  explicit CBigFile(int handles);
  ~CBigFile() override;

  void Release() override;
  void Reset() override;
  int Init(int callerVersion) override;
  int Open(const char* archivePath) override;
  int Close() override;

  int FileOpen(const char* filePath, int* handle, Mode mode);
  int FileRead(int handle, void* buffer, uint32_t length, uint32_t* count);
  int FileSeek(int handle, int32_t offset, int whence);
  int32_t FileTell(int handle);
  int FileEof(int handle);
  uint32_t GetFileLength(int handle);
  int FileClose(int handle);

  void SetUseArchive(int flag) { useArchive = flag; }
  void SetLooseFirst(int flag) { looseFirst = flag; }
  void SetProgressCallback(ProgressCallback callback, int step);
  int IsBigFile(const char* archivePath);
  std::FILE* GetStream() const { return stream; }

 private:
  struct MemberHandle {
    const BigFileRecord* record;
    uint64_t position;  // absolute, in the archive file
    uint64_t end;       // offset + size, from the data base
    int endOfMember;
    Mode mode;
  };
  struct Slot {
    MemberHandle* member;
    std::FILE* loose;
  };

  int ReadHeader();
  int ReadDirectory(BigFileDirectory& dir, int nesting);
  int ReadU32(uint32_t* value, int detail);
  void Progress(int value) const;
  int FreeSlot() const;
  Slot* Used(int handle);
  int OpenLoose(const char* filePath, const char* mode, int* handle);
  int OpenMember(const char* filePath, int* handle, Mode mode);

  int handleCount;
  std::vector<Slot> slots;
  std::FILE* stream = nullptr;
  uint64_t archiveSize = 0;
  Mode streamMode = kBinary;
  int useArchive = 1;
  int looseFirst = 0;
  uint32_t headerFileCount = 0;
  uint32_t filesRead = 0;
  int progressStep = 0;
  ProgressCallback progress = nullptr;
};
