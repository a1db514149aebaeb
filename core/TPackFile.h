#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/FileFunctions.h"

// One flat pack file: a count, 16-byte entries {offset, size, key low, key high}, where the key
// is NameHash64 of the member's upper-cased name, and the members. Its file stays open.
class TPackFile {
 public:
  struct Entry {
    uint32_t offset;
    uint32_t size;
    uint64_t key;
  };

  TPackFile() = default;
  ~TPackFile();
  TPackFile(const TPackFile&) = delete;
  TPackFile& operator=(const TPackFile&) = delete;

  // 1 when the pack opened and its table lies within the file.
  int Open(const char* path);
  const Entry* Find(uint64_t key) const;
  std::FILE* Stream() const { return stream; }
  uint64_t Size() const { return fileSize; }

 private:
  std::FILE* stream = nullptr;
  uint64_t fileSize = 0;
  std::vector<Entry> entries;
};

// The key of a member name: NameHash64 of the name upper-cased.
uint64_t PackFileKey(const char* name);

// Opens a pack into the next slot of the table of open packs (16 slots); 0 when it does not
// open or the table is full. PackFileCloseAll empties the table.
int PackFileOpenPack(const char* path);
void PackFileCloseAll();
int PackFileOpenMemberCount();

// The layer's file functions, in the shape of the kit's table: members are looked for in every
// open pack, in the order the packs were opened. Write, puts and flush do nothing.
gfx::FileFunctions PackFileFunctions();

// A name as a pack-device path: "host:" before a name without ':', cut to 255 characters,
// backslashes turned into forward slashes.
std::string PackDevicePath(const char* name);
