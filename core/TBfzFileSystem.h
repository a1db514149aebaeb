#pragma once
#include <cstddef>
#include <cstdint>

class TBfzArchive;

// What the archive functions hand out for an open file. A member (stream null) is held whole in
// its buffer; a loose file is a stream of the kit's default functions and uses nothing else.
struct TBfzFile {
  uint32_t position;
  uint32_t size;
  char* buffer;
  void* stream;
};

// The mounted archives: bank 0 holds DATA.BFZ, bank 1 LOC.BFZ, which is searched first on open
// so that localised members override the game data.
class TBfzFileSystem {
 public:
  static constexpr int kBanks = 2;
  static constexpr int kSlots = 8;

  TBfzFileSystem() = default;
  ~TBfzFileSystem();
  TBfzFileSystem(const TBfzFileSystem&) = delete;
  TBfzFileSystem& operator=(const TBfzFileSystem&) = delete;

  // Prints "loading %s..." and, once mounted, "%s was loaded" to standard output.
  int Mount(const char* path, int bank);
  // Closes the first archive mounted from exactly this path (bank 1 first).
  void Unmount(const char* path);

  int Exists(const char* path);
  // A member of the first archive that holds the path (the mode is not looked at), else the
  // loose file opened with the caller's mode; null when neither opens.
  TBfzFile* Open(const char* path, const char* mode);
  void Close(TBfzFile* file);

  // Member operations; they never touch the archive file.
  size_t Read(void* buffer, size_t length, TBfzFile* file);
  char* Gets(char* buffer, int size, TBfzFile* file);
  int Seek(TBfzFile* file, long offset, int whence);
  uint32_t Tell(const TBfzFile* file) const { return file->position; }
  int Eof(const TBfzFile* file) const { return file->position >= file->size ? 1 : 0; }

  int OpenMemberCount() const { return openMembers; }

 private:
  TBfzFile* OpenMember(TBfzArchive& archive, uint64_t key, const char* path);

  TBfzArchive* banks[kBanks][kSlots]{};
  int openMembers = 0;
};

extern TBfzFileSystem* gBfzFileSystem;
