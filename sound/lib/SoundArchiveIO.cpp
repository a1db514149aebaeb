/*
 * Lets the sound library read its files out of a BigFile archive through a table of file
 * callbacks. InstallArchiveIOProc registers the table under the archive code, and MakeArchivePath
 * puts that code into a path's extension. OpenMember undoes this to find the member, and its
 * handle then serves the read, seek, tell and length calls until CloseMember frees it.
 */
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/CBigFile.h"
#include "sound/lib/SoundFileIO.h"
#include "sound/lib/SoundManager.h"

// The archive I/O procedure: sound files read as members of a BigFile archive. A path reaches it
// in the form "SONS\boom.OBFM+wav", which stands for the member "SONS\boom.wav".

namespace {

constexpr const char* kArchiveCode = "OBFM";

// Pairs an archive handle with the archive it came from. The archive is not owned and must outlive
// every open member.
struct Member {
  CBigFile* archive;
  int handle;
};

// Where the extension of the path's last component starts, or its end when it has none.
size_t ExtensionStart(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a directory: "SONS.V2\boom" has no extension, so
  // the result is its length, 12.
  return dot == std::string::npos || (separator != std::string::npos && dot < separator) ? path.size() : dot;
}

void* OpenMember(const char* path, CBigFile* archive) {
  if (!archive) return nullptr;
  std::string name(path);
  // In "SONS\boom.OBFM+wav" the dot is at 9, and skipping the 6 characters of ".OBFM+" leaves
  // "wav". With nothing after the '+', the member name gets no dot either.
  const size_t dot = ExtensionStart(name);
  // The extension less its dot, the code and the '+'.
  const std::string extension = name.size() - dot > 6 ? name.substr(dot + 6) : std::string();
  name.resize(dot);
  if (!extension.empty()) name += "." + extension;
  int handle = 0;
  if (!archive->FileOpen(name.c_str(), &handle, CBigFile::kBinary)) return nullptr;
  auto* member = new (std::nothrow) Member{archive, handle};
  // Without a Member nobody could close the handle later, so it is closed here.
  if (!member) archive->FileClose(handle);
  return member;
}

size_t ReadMember(void* buffer, size_t bytes, void* handle) {
  auto* member = static_cast<Member*>(handle);
  uint32_t count = 0;
  // FileRead counts in 32 bits, so a larger request is refused rather than cut. A failed read
  // returns 0.
  if (bytes > UINT32_MAX || !member->archive->FileRead(member->handle, buffer, static_cast<uint32_t>(bytes), &count))
    return 0;
  return count;
}

int SeekMember(void* handle, long offset, int whence) {
  auto* member = static_cast<Member*>(handle);
  // Seeking from the end is not offered, and the offset must fit the 32 bits passed to FileSeek.
  if ((whence != SEEK_SET && whence != SEEK_CUR) || offset < INT32_MIN || offset > INT32_MAX) return -1;
  return member->archive->FileSeek(member->handle, static_cast<int32_t>(offset), whence) ? 0 : -1;
}

long TellMember(void* handle) {
  auto* member = static_cast<Member*>(handle);
  return member->archive->FileTell(member->handle);
}

uint32_t MemberLength(void* handle) {
  auto* member = static_cast<Member*>(handle);
  return member->archive->GetFileLength(member->handle);
}

void CloseMember(void* handle) {
  auto* member = static_cast<Member*>(handle);
  member->archive->FileClose(member->handle);
  delete member;
}

// The entries are positional and must keep the order of SoundFileIO's fields.
const SoundFileIO kArchiveIO = {OpenMember, ReadMember, SeekMember, TellMember, MemberLength, CloseMember};

}  // namespace

int32_t SoundManager::InstallArchiveIOProc() {
  if (!InstallSoundIOProc(kArchiveCode, &kArchiveIO)) {
    SetLastError(-1520, 1);
    return 0;
  }
  return 1;
}

int32_t SoundManager::RemoveArchiveIOProc() {
  if (!RemoveSoundIOProc(kArchiveCode)) {
    SetLastError(-1520, 0);
    return 0;
  }
  return 1;
}

int32_t SoundManager::SetArchive(CBigFile* archive) {
  SetSoundArchive(archive);
  return 1;
}

// With an archive set, "SONS\boom.wav" becomes "SONS\boom.OBFM+wav"; otherwise the path is copied
// as it is. The destination needs room for kSoundPathMax bytes, terminator included, and stays
// untouched on failure.
int32_t SoundManager::MakeArchivePath(const char* source, char* destination) {
  if (!source) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!destination) {
    SetLastError(-1360, 2);
    return 0;
  }
  // Working on a copy lets source and destination be the same buffer.
  std::string path(source);
  if (CurrentSoundArchive()) {
    const size_t dot = ExtensionStart(path);
    const std::string extension = dot < path.size() ? path.substr(dot + 1) : std::string();
    path.resize(dot);
    path += std::string(".") + kArchiveCode + "+" + extension;
  }
  // A path the buffer cannot hold would name another file.
  if (path.size() >= kSoundPathMax) {
    SetLastError(-1360, 1);
    return 0;
  }
  std::memcpy(destination, path.c_str(), path.size() + 1);
  return 1;
}
