#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

// Where one member lies in its archive and how long it is once unpacked. A member whose stored
// length equals its unpacked length is kept as it is; any other is one zlib stream.
struct TBfzEntry {
  uint32_t offset;
  uint32_t storedLength;
  uint32_t unpackedLength;
};

// The key under which an archive holds a path: Crc32String of the path upper-cased (only a to z
// change; separators and other bytes are hashed as they are). False when the path is too long
// to be any archive's key (255 characters at most).
bool BfzPathKey(const char* path, uint64_t* key);

// One mounted .BFZ archive: its index, and its file kept open so that members are read at open.
class TBfzArchive {
 public:
  TBfzArchive() = default;
  ~TBfzArchive();
  TBfzArchive(const TBfzArchive&) = delete;
  TBfzArchive& operator=(const TBfzArchive&) = delete;

  // 1 when the file opened and its whole index lies within it; the first of two equal keys wins.
  // Else 0, with what is wrong in Failure().
  int Load(const char* path);

  // What made the last Load, CheckEntry or ReadEntry fail, in words for the player
  // ("it is empty", "the file at byte 96 (40 bytes) lies past the end of its 80 bytes").
  const std::string& Failure() const { return failure; }

  // What is wrong with the loaded table as a whole, empty when nothing is: a table of no files, or
  // files that lie past the archive's end or cannot unpack to their length (a copy cut short).
  std::string TableFault();

  const TBfzEntry* Find(uint64_t key) const;

  // 1 when the member lies within the file and its unpacked length is one its stored bytes can
  // give; else 0 with a debug-log line. Checked before room is made for the content, so that an
  // index entry never makes the game allocate what the archive cannot hold.
  int CheckEntry(const TBfzEntry& entry);

  // Reads the member's content (unpacked length bytes) into buffer. 0, with a debug-log line,
  // when the member lies outside the file, its read is short or it does not inflate to its
  // length: damaged data is never served as content.
  int ReadEntry(const TBfzEntry& entry, void* buffer);

  const std::string& MountPath() const { return mountPath; }

 private:
  int Fail(const char* method, std::string why);

  std::string mountPath;
  std::string failure;
  std::FILE* stream = nullptr;
  uint64_t fileSize = 0;
  std::map<uint64_t, TBfzEntry> index;
};
