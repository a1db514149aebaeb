/*
 * Keeps an archive's directory tree in memory and moves through it. AddEntry holds each directory
 * in name order, which FindEntry needs for its binary search; EnterDir and ChangeDir move the
 * current directory, and a small stack remembers places to return to. Pointers to directories,
 * entries and records stay good only while the tree stands, so Open, Close and Reset end their
 * use.
 */
#include "core/CBigFileDir.h"

#include <algorithm>
#include <cstdio>

#include "core/ArchiveNames.h"
#include "core/BigFileErrors.h"
#include "os/MessageBox.h"

namespace {
constexpr const char* kVersionText = "Orvo BigFile Library Version 2.05.0";

}  // namespace

// AddEntry and FindEntry must share this order. Bytes compare as unsigned, so those from 0x80 up
// sort after ASCII, and a shorter name comes before a longer one that begins with it.
int BigFileCompareNames(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

CBigFileDir::CBigFileDir() { Reset(); }

CBigFileDir::~CBigFileDir() { CBigFileDir::Release(); }

void CBigFileDir::Release() { criticalSection.reset(); }

// Setting the depth to 0 is enough to retire the stacked pointers into the old tree. The critical
// section is kept.
void CBigFileDir::Reset() {
  path.clear();
  root.reset();
  current = nullptr;
  fileCount = dirCount = 0;
  treeOffsetPosition = dataBasePosition = 0;
  treeOffset = dataBase = 0;
  knownPosition = -1;
  depth = 0;
  version.clear();
  errorCode = BF_ERR_NONE;
  errorDetail = 0;
}

// A version mismatch only shows a warning; initialisation goes on and succeeds.
int CBigFileDir::Init(int callerVersion) {
  if (callerVersion != kVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "ORVOBF.H reports to be at version %d\nand LIBRARY indicates version %d.\nCheck out for updated "
                  "library\nat technical direction offices.",
                  callerVersion, kVersion);
    os::ShowMessageBox("WARNING...", text, os::MessageBoxKind::Warning);
  }
  version = kVersionText;
  criticalSection = std::make_unique<std::recursive_mutex>();
  return 1;
}

int CBigFileDir::Open(const char* archivePath) {
  // Reset clears the version text that Init set, so it is carried across.
  const std::string keptVersion = version;
  Reset();
  version = keptVersion;
  path = archivePath;
  return 1;
}

// The counts, version and last error survive a close.
int CBigFileDir::Close() {
  root.reset();
  current = nullptr;
  depth = 0;
  path.clear();
  return 1;
}

const char* CBigFileDir::GetErrorText() const { return BigFileErrorText(errorCode, errorDetail); }

// Returns 0 so that a caller can record the error and fail in one statement. Success does not
// clear it.
int CBigFileDir::Fail(int32_t code, int32_t detail) {
  errorCode = code;
  errorDetail = detail;
  return 0;
}

// Before Init there is no mutex, and the lock returned holds nothing.
std::unique_lock<std::recursive_mutex> CBigFileDir::Lock() {
  return criticalSection ? std::unique_lock(*criticalSection) : std::unique_lock<std::recursive_mutex>();
}

int CBigFileDir::PushDir() {
  if (depth >= kStackSize) return Fail(BF_ERR_STACK_FULL, 0);
  stack[depth++] = current;
  return 1;
}

int CBigFileDir::PopDir() {
  if (depth <= 0) return Fail(BF_ERR_STACK_EMPTY, 0);
  current = stack[--depth];
  return 1;
}

// Forgets the saved directory and stays in the current one, where PopDir would go back.
int CBigFileDir::DropDir() {
  if (depth <= 0) return Fail(BF_ERR_STACK_EMPTY, 1);
  --depth;
  return 1;
}

const BigFileEntry* CBigFileDir::FindEntry(const BigFileDirectory& dir, const std::string& name, uint32_t attribute) {
  const auto less = [](const BigFileEntry& e, const std::string& n) { return BigFileCompareNames(e.name, n) < 0; };
  // A file and a directory may share a name, so the equal names are walked until one has the
  // wanted attribute.
  for (auto it = std::lower_bound(dir.entries.begin(), dir.entries.end(), name, less);
       it != dir.entries.end() && BigFileCompareNames(it->name, name) == 0; ++it)
    if (it->attributes & attribute) return &*it;
  return nullptr;
}

int CBigFileDir::AddEntry(BigFileDirectory& dir, BigFileEntry entry) {
  const uint32_t kind = entry.attributes & (BF_ATTR_DIRECTORY | BF_ATTR_FILE);
  const auto upper = [](const std::string& n, const BigFileEntry& e) { return BigFileCompareNames(n, e.name) < 0; };
  const auto at = std::upper_bound(dir.entries.begin(), dir.entries.end(), entry.name, upper);
  for (auto it = dir.entries.begin(); it != at; ++it)
    if (BigFileCompareNames(it->name, entry.name) == 0 && (it->attributes & kind)) return 0;
  if (entry.attributes & BF_ATTR_DIRECTORY) ++dirCount;
  else ++fileCount;
  // Inserting can move entries, so pointers to them taken earlier no longer hold; the directories
  // they own keep their addresses.
  dir.entries.insert(at, std::move(entry));
  return 1;
}

// Goes down one level. The parent link is not used, so ".." is looked up like any other name.
int CBigFileDir::EnterDir(const char* name) {
  if (!name || !current) return Fail(BF_ERR_BAD_PARAMETER, 0);
  const BigFileEntry* entry = FindEntry(*current, name, BF_ATTR_DIRECTORY);
  if (!entry) return Fail(BF_ERR_OPEN, 3);
  current = entry->directory.get();
  return 1;
}

// Moves all the way or not at all: if "A\B" has no B, the current directory returns from A to
// where it was. This needs one free place on the stack. An empty path succeeds without moving.
int CBigFileDir::ChangeDir(const char* target) {
  if (!target || !root) return Fail(BF_ERR_BAD_PARAMETER, 0);
  if (!PushDir()) return 0;
  const std::string text = target;
  size_t start = 0;
  if (!text.empty() && IsSeparator(text[0])) {
    current = root.get();
    start = 1;
  }
  // Every component must name a subdirectory: a doubled or trailing separator leaves an empty
  // one, which names nothing.
  bool ok = true;
  while (ok && start < text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    ok = end > start ? EnterDir(text.substr(start, end - start).c_str()) : Fail(BF_ERR_OPEN, 2);
    // For "A\" the component ends at 1 and the size is 2, so the path is refused here; otherwise
    // the loop would simply end with success.
    if (ok && end + 1 == text.size()) ok = Fail(BF_ERR_OPEN, 2);
    start = end + 1;
  }
  return ok ? DropDir() : (PopDir(), 0);
}

// The search remembers its directory, so later changes of the current one do not disturb it. An
// empty directory fails at once with BF_ERR_NO_MORE_ENTRIES.
int CBigFileDir::FindFirst(BigFileSearch* search) {
  if (!search || !current) return Fail(BF_ERR_BAD_PARAMETER, 0);
  search->directory = current;
  search->next = 0;
  search->entry = nullptr;
  search->file = nullptr;
  return FindNext(search);
}

int CBigFileDir::FindNext(BigFileSearch* search) {
  if (!search || !search->directory) return Fail(BF_ERR_BAD_PARAMETER, 1);
  const auto& entries = search->directory->entries;
  if (search->next >= entries.size()) return Fail(BF_ERR_NO_MORE_ENTRIES, 0);
  const BigFileEntry& entry = entries[search->next++];
  search->entry = &entry;
  // Null marks a subdirectory.
  search->file = (entry.attributes & BF_ATTR_FILE) ? &entry.file : nullptr;
  return 1;
}
