/*
 * Serves files by path from the mounted archives, falling back to loose files. Mount puts loaded
 * archives into bank slots; Open turns the path into a key, finds the archive that holds it and
 * reads the whole member into memory. Read, Gets and Seek then work on that buffer and its
 * position alone, so an open member outlives the unmounting of its archive. Each handle goes back
 * through Close, which tells the two kinds apart by the stream pointer.
 */
#include "core/TBfzFileSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/LineCut.h"
#include "core/Memory.h"
#include "core/PlayerNotices.h"
#include "core/TBfzArchive.h"
#include "gfx/FileFunctions.h"

TBfzFileSystem* gBfzFileSystem = nullptr;

namespace {
constexpr uint32_t kBufferStep = 2048;
}  // namespace

TBfzFileSystem::~TBfzFileSystem() {
  for (auto& bank : banks)
    for (TBfzArchive*& archive : bank) {
      delete archive;
      archive = nullptr;
    }
}

int TBfzFileSystem::Mount(const char* path, int bank) {
  std::printf("loading %s...\n", path);
  std::fflush(stdout);
  if (bank < 0 || bank >= kBanks) return 0;
  auto* archive = new TBfzArchive;
  if (!archive->Load(path)) {
    delete archive;
    return 0;
  }
  std::printf("%s was loaded\n", path);
  std::fflush(stdout);
  // The archive takes the bank's first free slot, and slot order is search order within a bank.
  // With all eight taken it is deleted and the mount fails.
  for (TBfzArchive*& slot : banks[bank]) {
    if (!slot) {
      slot = archive;
      return 1;
    }
  }
  delete archive;
  return 0;
}

void TBfzFileSystem::Unmount(const char* path) {
  for (int bank = kBanks - 1; bank >= 0; --bank) {
    for (TBfzArchive*& slot : banks[bank]) {
      if (slot && slot->MountPath() == path) {
        delete slot;
        slot = nullptr;
        return;
      }
    }
  }
}

// Bank order does not matter for a yes or no. A path too long for a key can still name a loose
// file.
int TBfzFileSystem::Exists(const char* path) {
  uint64_t key = 0;
  if (BfzPathKey(path, &key)) {
    for (auto& bank : banks)
      for (TBfzArchive* archive : bank)
        if (archive && archive->Find(key)) return 1;
  }
  return gfx::DefaultFileFunctions().exists(path);
}

TBfzFile* TBfzFileSystem::Open(const char* path, const char* mode) {
  uint64_t key = 0;
  if (BfzPathKey(path, &key)) {
    for (int bank = kBanks - 1; bank >= 0; --bank)
      for (TBfzArchive* archive : banks[bank])
        if (archive && archive->Find(key)) return OpenMember(*archive, key, path);
  }
  void* stream = gfx::DefaultFileFunctions().open(path, mode);
  if (!stream) return nullptr;
  return new TBfzFile{0, 0, nullptr, stream};
}

TBfzFile* TBfzFileSystem::OpenMember(TBfzArchive& archive, uint64_t key, const char* path) {
  // Dereferenced unchecked: the caller must have found the key in this archive.
  const TBfzEntry& entry = *archive.Find(key);
  // A file the game asks for and cannot have leaves a hole in what the player sees or hears:
  // the player is told which and why, never left to guess.
  const auto unreadable = [&](const std::string& why) {
    TellPlayer("the file " + std::string(path) + " of " + archive.MountPath() + " cannot be read: " + why);
    return nullptr;
  };
  if (!archive.CheckEntry(entry)) return unreadable(archive.Failure());
  // Always room for a terminating byte past the content, in whole 2048-byte steps.
  const size_t capacity = (size_t{entry.unpackedLength} / kBufferStep + 1) * kBufferStep;
  char* buffer = static_cast<char*>(MemAlloc(capacity));
  if (!buffer) return unreadable("no memory for its " + std::to_string(entry.unpackedLength) + " bytes");
  if (!archive.ReadEntry(entry, buffer)) {
    MemFree(buffer);
    return unreadable(archive.Failure());
  }
  ++openMembers;
  return new TBfzFile{0, entry.unpackedLength, buffer, nullptr};
}

void TBfzFileSystem::Close(TBfzFile* file) {
  if (!file) return;
  // Only members are counted in openMembers, so only they lower it.
  if (file->stream) {
    gfx::DefaultFileFunctions().close(file->stream);
  } else {
    MemFree(file->buffer);
    --openMembers;
  }
  delete file;
}

size_t TBfzFileSystem::Read(void* buffer, size_t length, TBfzFile* file) {
  // A position past the end would wrap the unsigned subtraction, so it counts as nothing left.
  const size_t left = file->position < file->size ? file->size - file->position : 0;
  const size_t n = length < left ? length : left;
  if (n > 0) std::memcpy(buffer, file->buffer + file->position, n);
  file->position += static_cast<uint32_t>(n);
  return n;
}

char* TBfzFileSystem::Gets(char* buffer, int size, TBfzFile* file) {
  if (size < 2) return nullptr;
  const uint32_t start = file->position;
  // Reads up to size - 1 bytes, leaving room for CutLine's NUL, then moves the position back to
  // just after the line. From 10, "ab" CR LF ends at 14 however much was read.
  const size_t n = Read(buffer, static_cast<size_t>(size) - 1, file);
  if (n == 0) return nullptr;
  file->position = start + static_cast<uint32_t>(CutLine(buffer, n));
  return buffer;
}

int TBfzFileSystem::Seek(TBfzFile* file, long offset, int whence) {
  // Positions outside the member are kept: reads there copy nothing and eof reports 1.
  const auto delta = static_cast<uint32_t>(offset);
  if (whence == SEEK_SET) file->position = delta;
  else if (whence == SEEK_CUR) file->position += delta;
  else if (whence == SEEK_END) file->position = file->size + delta;
  return 0;
}
