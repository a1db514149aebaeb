/*
 * Reads members out of one archive file through numbered handles. Open checks the header and loads
 * the whole directory tree into memory; FileOpen then finds a member's record there, and FileRead
 * and FileSeek turn it into positions in the archive. The member handles share a single stream, so
 * each keeps its own position and knownPosition tells where the stream stands. Init must run
 * before a handle can be opened, because it creates the slot table. Methods return 0 on failure
 * and leave the reason in the last error.
 */
#include "core/CBigFile.h"

#include <cstring>

#include "core/ArchiveNames.h"
#include "core/BigFileErrors.h"
#include "core/ByteReader.h"
#include "os/Path.h"

namespace {
constexpr size_t kHeaderSize = 32;
constexpr int kMaxNesting = 256;
// Gives the least number of bytes an entry can take, so an impossible entry count is refused
// before the entries are read.
constexpr uint64_t kSmallestEntry = 8;  // a name length and attributes

// The letters match in either case. Bytes 6 to 14 are not looked at.
bool SignatureMatches(const uint8_t* header) {
  static const char kLetters[] = "ORVOBF";
  for (int i = 0; i < 6; ++i) {
    if (UpperAscii(static_cast<char>(header[i])) != kLetters[i]) return false;
  }
  return header[15] == 0x1A;
}
}  // namespace

CBigFile::CBigFile(int handles) : handleCount(handles > 0 ? handles : 0) {}

// Close has to come first: it finds the open handles through the slots, and clearing the table
// alone would free neither the loose files nor the member handles.
CBigFile::~CBigFile() {
  CBigFile::Close();
  CBigFile::Release();
}

void CBigFile::Release() {
  slots.clear();
  CBigFileDir::Release();
}

void CBigFile::Reset() {
  CBigFileDir::Reset();
  archiveSize = 0;
  streamMode = kBinary;
}

int CBigFile::Init(int callerVersion) {
  if (!CBigFileDir::Init(callerVersion)) return 0;
  // A second Init keeps the table, and the handles open in it.
  if (slots.empty()) slots.assign(static_cast<size_t>(handleCount), Slot{nullptr, nullptr});
  return 1;
}

int CBigFile::ReadU32(uint32_t* value, int detail) {
  uint8_t bytes[4];
  if (std::fread(bytes, 4, 1, stream) != 1) return Fail(BF_ERR_IO, detail);
  *value = ::ReadU32(bytes);
  return 1;
}

void CBigFile::Progress(int value) const {
  if (progress) progress(value);
}

// The step counts files, not percent. With 0 or less no percentages are sent, but the -1 and -2
// around the reading of the tree still are.
void CBigFile::SetProgressCallback(ProgressCallback callback, int step) {
  progress = callback;
  progressStep = step;
}

// Opening the archive that is already open, its name compared without case, succeeds at once and
// keeps its handles. Any other name closes the old archive and its handles first.
int CBigFile::Open(const char* archivePath) {
  if (!archivePath) return Fail(BF_ERR_BAD_PARAMETER, 0);
  if (stream) {
    if (BigFileCompareNames(path, archivePath) == 0) return 1;
    Close();
  }
  CBigFileDir::Open(archivePath);
  // Both flags go back to their defaults here, so SetUseArchive and SetLooseFirst take effect only
  // when called after Open.
  useArchive = 1;
  looseFirst = 0;
  streamMode = kBinary;
  stream = std::fopen(os::ResolvePath(archivePath).c_str(), "rb");
  if (!stream) {
    CBigFileDir::Close();
    return Fail(BF_ERR_OPEN, 0);
  }
  if (!ReadHeader()) {
    // Kept aside so that the error reported is the one from the header or tree, whatever the
    // clean-up records.
    const int32_t code = errorCode, detail = errorDetail;
    Close();
    return Fail(code, detail);
  }
  return 1;
}

int CBigFile::ReadHeader() {
  if (std::fseek(stream, 0, SEEK_END) != 0) return Fail(BF_ERR_SEEK, 0);
  const long size = std::ftell(stream);
  if (size < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return Fail(BF_ERR_SEEK, 0);
  archiveSize = static_cast<uint64_t>(size);
  uint8_t header[kHeaderSize];
  if (std::fread(header, kHeaderSize, 1, stream) != 1) return Fail(BF_ERR_IO, 0);
  if (!SignatureMatches(header)) return Fail(BF_ERR_INVALID_BIGFILE, 0);
  headerFileCount = ::ReadU32(header + 20);
  treeOffsetPosition = 24;
  dataBasePosition = 28;
  treeOffset = ::ReadU32(header + 24);
  dataBase = ::ReadU32(header + 28);
  // Both offsets are checked against the measured file size before anything is read through them.
  if (treeOffset > archiveSize || dataBase > archiveSize || std::fseek(stream, treeOffset, SEEK_SET) != 0)
    return Fail(BF_ERR_SEEK, 1);
  root = std::make_unique<BigFileDirectory>();
  root->parent = nullptr;
  current = root.get();
  filesRead = 0;
  // The callback gets -1 before the tree is read and -2 after it; a failed read sends no -2.
  Progress(-1);
  if (!ReadDirectory(*root, 0)) return 0;
  Progress(-2);
  // Reading the tree has moved the stream. No member position equals -1, so the next FileRead has
  // to seek.
  knownPosition = -1;
  return 1;
}

// Reads a directory depth first: the contents of a subdirectory follow its entry directly in the
// archive, so the recursion consumes the stream in order. The nesting limit bounds the recursion
// on a damaged tree.
int CBigFile::ReadDirectory(BigFileDirectory& dir, int nesting) {
  if (nesting > kMaxNesting) return Fail(BF_ERR_INVALID_BIGFILE, 1);
  const auto left = [this] {
    const long at = std::ftell(stream);
    // An unknown position counts as nothing left, which makes the length checks below fail.
    return at < 0 ? uint64_t{0} : archiveSize - static_cast<uint64_t>(at);
  };
  uint32_t count = 0;
  if (!ReadU32(&count, 1)) return 0;
  // With 100 bytes left, a count of 13 is refused, since 13 entries need at least 104. The product
  // is 64 bits wide and cannot wrap.
  if (count * kSmallestEntry > left()) return Fail(BF_ERR_IO, 1);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadU32(&length, 2)) return 0;
    // Checked before the string is made, so a damaged length cannot ask for gigabytes of memory.
    if (length > left()) return Fail(BF_ERR_IO, 3);
    BigFileEntry entry{std::string(length, '\0'), 0, nullptr, {}};
    if (length > 0 && std::fread(entry.name.data(), length, 1, stream) != 1) return Fail(BF_ERR_IO, 3);
    if (!ReadU32(&entry.attributes, 4)) return 0;
    if (entry.attributes & BF_ATTR_DIRECTORY) {
      entry.directory = std::make_unique<BigFileDirectory>();
      entry.directory->parent = &dir;
      // Taken before the entry is moved away. The directory lives on the heap, so this reference
      // stays valid while entries shift inside the vector.
      BigFileDirectory& child = *entry.directory;
      if (!AddEntry(dir, std::move(entry))) return Fail(BF_ERR_INVALID_BIGFILE, 2);
      if (!ReadDirectory(child, nesting + 1)) return 0;
    } else if (entry.attributes & BF_ATTR_FILE) {
      uint8_t record[12];
      if (std::fread(record, sizeof record, 1, stream) != 1) return Fail(BF_ERR_IO, 5);
      entry.file = {::ReadU32(record), ::ReadU32(record + 4), ::ReadU32(record + 8)};
      // Added in 64 bits, since three 32-bit fields could wrap and let a record beyond the end of
      // the file pass.
      if (uint64_t{dataBase} + entry.file.offset + entry.file.size > archiveSize) return Fail(BF_ERR_IO, 5);
      if (!AddEntry(dir, std::move(entry))) return Fail(BF_ERR_INVALID_BIGFILE, 3);
      ++filesRead;
      // With a step of 10 and 200 files in the header, the callback hears 5, 10, 15 and so on. The
      // test for a zero count guards the division.
      if (progressStep > 0 && headerFileCount > 0 && filesRead % static_cast<uint32_t>(progressStep) == 0)
        Progress(static_cast<int>(uint64_t{filesRead} * 100 / headerFileCount));
    } else {
      return Fail(BF_ERR_INVALID_BIGFILE, 4);
    }
  }
  return 1;
}

// Handles are closed before the tree goes, because each member handle points at a record inside
// it.
int CBigFile::Close() {
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].member || slots[i].loose) FileClose(static_cast<int>(i) + 1);
  if (stream) std::fclose(stream);
  stream = nullptr;
  CBigFileDir::Close();
  return 1;
}

int CBigFile::FreeSlot() const {
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].member && !slots[i].loose) return static_cast<int>(i);
  return -1;
}

// Maps handle 1 to slots[0]. Zero, negative, too large and already closed handles give null.
CBigFile::Slot* CBigFile::Used(int handle) {
  if (handle < 1 || handle > static_cast<int>(slots.size())) return nullptr;
  Slot& slot = slots[static_cast<size_t>(handle) - 1];
  return slot.member || slot.loose ? &slot : nullptr;
}

// The file is opened before a slot is sought, so it must be closed again when the table is full.
int CBigFile::OpenLoose(const char* filePath, const char* mode, int* handle) {
  std::FILE* file = std::fopen(os::ResolvePath(filePath).c_str(), mode);
  if (!file) return Fail(BF_ERR_OPEN, 1);
  const int slot = FreeSlot();
  if (slot < 0) {
    std::fclose(file);
    return Fail(BF_ERR_BAD_HANDLE, 1);
  }
  slots[static_cast<size_t>(slot)].loose = file;
  *handle = slot + 1;
  return 1;
}

// Splits the path at its last separator, walks to the folder and looks the name up there. With '\'
// as separator, "A\B\C.TXT" gives folder "A\B" and name "C.TXT".
int CBigFile::OpenMember(const char* filePath, int* handle, Mode mode) {
  auto lock = Lock();
  if (!stream || !root) return Fail(BF_ERR_OPEN, 2);
  const std::string text = filePath;
  size_t cut = text.size();
  while (cut > 0 && !IsSeparator(text[cut - 1])) --cut;
  const std::string name = text.substr(cut);
  // The folder keeps a lone leading separator, which means the root.
  const std::string folder = text.substr(0, cut == 1 ? 1 : (cut > 0 ? cut - 1 : 0));
  // The search moves the current directory, so it is saved here and restored by the PopDir below.
  // For that reason failures in between must not return early.
  if (!PushDir()) return 0;
  const BigFileEntry* entry = nullptr;
  int slot = -1;
  if (folder.empty() || ChangeDir(folder.c_str())) {
    entry = FindEntry(*current, name, BF_ATTR_FILE);
    if (!entry) Fail(BF_ERR_OPEN, 3);
    else if ((slot = FreeSlot()) < 0) Fail(BF_ERR_BAD_HANDLE, 2);
  }
  PopDir();
  if (!entry || slot < 0) return 0;
  const BigFileRecord& record = entry->file;
  // The position is absolute but the end is counted from the data base. With a base of 1000, an
  // offset of 200 and a size of 50, they are 1200 and 250.
  slots[static_cast<size_t>(slot)].member =
      new MemberHandle{&record, uint64_t{dataBase} + record.offset, uint64_t{record.offset} + record.size, 0, mode};
  knownPosition = -1;
  *handle = slot + 1;
  return 1;
}

// With the archive switched off only loose files are tried; with looseFirst set, a loose file wins
// and the archive is the fallback. The handle is 0 after a failure.
int CBigFile::FileOpen(const char* filePath, int* handle, Mode mode) {
  if (!filePath) return Fail(BF_ERR_BAD_PARAMETER, 1);
  if (!handle) return Fail(BF_ERR_BAD_PARAMETER, 2);
  *handle = 0;
  // This local hides the member streamMode; it is the mode text for fopen.
  const char* streamMode = mode == kText ? "rt" : "rb";
  if (!useArchive) return OpenLoose(filePath, streamMode, handle);
  // A failed loose attempt leaves its error recorded even if the member then opens, so the last
  // error means something only after a 0.
  if (looseFirst && OpenLoose(filePath, streamMode, handle)) return 1;
  return OpenMember(filePath, handle, mode);
}

// A read that meets the end of the member still returns 1, with a smaller count.
int CBigFile::FileRead(int handle, void* buffer, uint32_t length, uint32_t* count) {
  if (!buffer || !count) return Fail(BF_ERR_BAD_PARAMETER, 1);
  *count = 0;
  Slot* slot = Used(handle);
  if (!slot) return Fail(BF_ERR_BAD_HANDLE, 3);
  if (slot->loose) {
    *count = static_cast<uint32_t>(std::fread(buffer, 1, length, slot->loose));
    return std::ferror(slot->loose) ? Fail(BF_ERR_IO, 6) : 1;
  }
  auto lock = Lock();
  MemberHandle& m = *slot->member;
  // The stream was opened as "rb", so a kText member also delivers its bytes unconverted.
  if (m.mode != streamMode) {
    std::fflush(stream);
    streamMode = m.mode;
  }
  // Reading one member straight through needs no seek; taking turns between handles does.
  if (knownPosition != static_cast<int64_t>(m.position)) {
    if (std::fseek(stream, static_cast<long>(m.position), SEEK_SET) != 0) return Fail(BF_ERR_SEEK, 2);
  }
  const uint64_t limit = uint64_t{dataBase} + m.end;
  uint64_t wanted = length;
  // With base 1000 and end 250 the limit is 1250, so asking for 20 bytes at 1240 gives 10 and sets
  // the end flag. Asking for exactly 10 leaves the flag clear until the next read.
  if (m.position + wanted > limit) {
    wanted = limit > m.position ? limit - m.position : 0;
    m.endOfMember = 1;
  }
  size_t got = 0;
  if (wanted == 1) {
    const int c = std::fgetc(stream);
    if (c != EOF) {
      *static_cast<uint8_t*>(buffer) = static_cast<uint8_t>(c);
      got = 1;
    }
  } else if (wanted > 0) {
    got = std::fread(buffer, 1, wanted, stream);
  }
  m.position += got;
  knownPosition = static_cast<int64_t>(m.position);
  *count = static_cast<uint32_t>(got);
  return std::ferror(stream) ? Fail(BF_ERR_IO, 7) : 1;
}

// For a member, SEEK_END subtracts the offset: 10 in a member of 50 bytes lands at 40. A loose
// file follows fseek, where going back takes a negative offset.
int CBigFile::FileSeek(int handle, int32_t offset, int whence) {
  Slot* slot = Used(handle);
  if (!slot) return Fail(BF_ERR_BAD_HANDLE, 4);
  if (slot->loose) {
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return Fail(BF_ERR_BAD_PARAMETER, 3);
    return std::fseek(slot->loose, offset, whence) == 0 ? 1 : Fail(BF_ERR_SEEK, 3);
  }
  auto lock = Lock();
  MemberHandle& m = *slot->member;
  const int64_t start = int64_t{dataBase} + m.record->offset;
  const int64_t limit = int64_t{dataBase} + static_cast<int64_t>(m.end);
  int64_t target = start;
  if (whence == SEEK_SET) target = start + offset;
  else if (whence == SEEK_CUR) target = static_cast<int64_t>(m.position) + offset;
  else if (whence == SEEK_END) target = start + m.record->size - offset;  // counts back from the end
  // The limit itself is allowed, as the place just after the last byte. A refused target leaves
  // the handle's position and end flag alone.
  if (target < start || target > limit || std::fseek(stream, static_cast<long>(target), SEEK_SET) != 0)
    return Fail(BF_ERR_SEEK, 4);
  m.position = static_cast<uint64_t>(target);
  knownPosition = target;
  m.endOfMember = 0;
  return 1;
}

int32_t CBigFile::FileTell(int handle) {
  Slot* slot = Used(handle);
  if (!slot) {
    Fail(BF_ERR_BAD_HANDLE, 5);
    return -1;
  }
  if (slot->loose) return static_cast<int32_t>(std::ftell(slot->loose));
  const MemberHandle& m = *slot->member;
  // Takes off the data base and the record's offset, so 1240 becomes 40 for a member starting at
  // 1200.
  return static_cast<int32_t>(m.position - dataBase - m.record->offset);
}

// A bad handle also gives 0, so only the last error tells it from a file not yet at its end.
int CBigFile::FileEof(int handle) {
  Slot* slot = Used(handle);
  if (!slot) return Fail(BF_ERR_BAD_HANDLE, 6);
  return slot->loose ? (std::feof(slot->loose) ? 1 : 0) : slot->member->endOfMember;
}

uint32_t CBigFile::GetFileLength(int handle) {
  Slot* slot = Used(handle);
  if (!slot) return Fail(BF_ERR_BAD_HANDLE, 7);
  if (slot->member) return slot->member->record->size;
  const long at = std::ftell(slot->loose);
  // A loose file is measured by going to its end, then put back where it was.
  std::fseek(slot->loose, 0, SEEK_END);
  const long length = std::ftell(slot->loose);
  std::fseek(slot->loose, at, SEEK_SET);
  return length > 0 ? static_cast<uint32_t>(length) : 0;
}

// The emptied slot can be given out again, so a closed handle's number may later name another
// file.
int CBigFile::FileClose(int handle) {
  Slot* slot = Used(handle);
  if (!slot) return Fail(BF_ERR_BAD_HANDLE, 8);
  if (slot->loose) std::fclose(slot->loose);
  delete slot->member;
  *slot = Slot{nullptr, nullptr};
  return 1;
}

// Uses a stream of its own, so an archive already open keeps its position and tree.
int CBigFile::IsBigFile(const char* archivePath) {
  if (!archivePath) return Fail(BF_ERR_BAD_PARAMETER, 0);
  std::FILE* file = std::fopen(os::ResolvePath(archivePath).c_str(), "rb");
  if (!file) return Fail(BF_ERR_OPEN, 0);
  uint8_t header[kHeaderSize];
  const bool read = std::fread(header, kHeaderSize, 1, file) == 1;
  std::fclose(file);
  if (!read) return Fail(BF_ERR_IO, 0);
  return SignatureMatches(header) ? 1 : Fail(BF_ERR_INVALID_BIGFILE, 0);
}
