#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Attributes of a BigFile directory entry.
constexpr uint32_t BF_ATTR_DIRECTORY = 0x1;
constexpr uint32_t BF_ATTR_FILE = 0x2;

struct BigFileRecord {
  uint32_t size;
  uint32_t reserved;
  uint32_t offset;  // from the archive's data base
};

struct BigFileDirectory;

struct BigFileEntry {
  std::string name;
  uint32_t attributes;
  std::unique_ptr<BigFileDirectory> directory;
  BigFileRecord file;
};

// Entries are kept sorted by name ignoring case; equal names keep their order of arrival.
struct BigFileDirectory {
  std::vector<BigFileEntry> entries;
  BigFileDirectory* parent;
};

// The state of a directory enumeration.
struct BigFileSearch {
  uint32_t next;
  BigFileDirectory* directory;
  const BigFileEntry* entry;
  const BigFileRecord* file;
};

// The directory part of a BigFile archive: the tree, the current directory and its stack,
// the header fields and the last error.
class CBigFileDir {
 public:
  static constexpr int kStackSize = 256;
  static constexpr int kVersion = 2050;

  CBigFileDir();
  virtual ~CBigFileDir();
  CBigFileDir(const CBigFileDir&) = delete;
  CBigFileDir& operator=(const CBigFileDir&) = delete;

  virtual void Release();
  virtual void Reset();
  virtual int Init(int version);
  virtual int Open(const char* path);
  virtual int Close();

  int PushDir();
  int PopDir();
  int DropDir();
  int ChangeDir(const char* path);
  int EnterDir(const char* name);
  int FindFirst(BigFileSearch* search);
  int FindNext(BigFileSearch* search);

  int32_t GetLastError() const { return errorCode; }
  int32_t GetErrorDetail() const { return errorDetail; }
  const char* GetErrorText() const;
  const char* GetVersion() const { return version.c_str(); }
  const char* GetPath() const { return path.empty() ? nullptr : path.c_str(); }
  uint32_t GetFileCount() const { return fileCount; }
  uint32_t GetDirCount() const { return dirCount; }

 protected:
  int Fail(int32_t code, int32_t detail);
  // The critical section, when Init has made one.
  std::unique_lock<std::recursive_mutex> Lock();
  // The first entry of the current directory with this name and attribute bit, or null.
  static const BigFileEntry* FindEntry(const BigFileDirectory& dir, const std::string& name, uint32_t attribute);
  // Adds an entry in name order; 0 when one of that name and kind is there already.
  int AddEntry(BigFileDirectory& dir, BigFileEntry entry);

  std::string path;
  std::unique_ptr<BigFileDirectory> root;
  BigFileDirectory* current = nullptr;
  uint32_t fileCount = 0;
  uint32_t dirCount = 0;
  uint32_t treeOffsetPosition = 0;
  uint32_t dataBasePosition = 0;
  uint32_t treeOffset = 0;
  uint32_t dataBase = 0;
  int64_t knownPosition = -1;
  BigFileDirectory* stack[kStackSize]{};
  int depth = 0;
  std::string version;
  int32_t errorCode = 0;
  int32_t errorDetail = 0;
  std::unique_ptr<std::recursive_mutex> criticalSection;
};

// Name comparison of the archive: ignores the case of a to z.
int BigFileCompareNames(const std::string& a, const std::string& b);
