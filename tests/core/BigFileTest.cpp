/*
 * Builds archives with BigFileWriter and reads them back through CBigFile, first as a class and
 * finally through the flat BigFile functions. The BigFile fixture opens a small archive that its
 * tests search, read, enumerate or replace. Later tests patch or cut archive bytes and check that
 * Open refuses them with a particular error code. Relative names are resolved from a temporary
 * working directory. A failing call returns 0 and leaves its reason in GetLastError, which has to
 * be read before the next failure replaces it.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/BigFileApi.h"
#include "core/BigFileErrors.h"
#include "bigfilewriter/BigFileWriter.h"
#include "os/MessageBox.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// Collects message boxes instead of showing them.
class BoxCapture {
 public:
  // The handler captures this, so the destructor must put the previous handler back before boxes
  // goes away. An entry joins caption and text with a bar.
  BoxCapture() {
    previous_ = os::SetMessageBoxHandler([this](std::string_view c, std::string_view t) {
      boxes.emplace_back(std::string(c) + "|" + std::string(t));
    });
  }
  ~BoxCapture() { os::SetMessageBoxHandler(std::move(previous_)); }
  std::vector<std::string> boxes;

 private:
  os::MessageBoxHandler previous_;
};

// The count includes the dot entries and the descriptor opendir itself uses, so only the
// difference between two calls means anything. It is 0 where /proc/self/fd cannot be opened.
int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Asks for the member's full length from the handle's current position, then trims to what
// arrived, so a handle that has already been read gives a shorter string. It uses EXPECT because a
// gtest ASSERT cannot return from a function with a result.
std::string Content(CBigFile& bf, int handle) {
  std::string out(bf.GetFileLength(handle), '\0');
  uint32_t got = 0;
  EXPECT_EQ(bf.FileRead(handle, out.data(), static_cast<uint32_t>(out.size()), &got), 1);
  out.resize(got);
  return out;
}

// Holds an open archive with three files and three directories below the root. Members are
// destroyed in reverse order: bf goes before the working directory is restored, and dir goes last.
class BigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.Add("Textes\\Lang.txt", "language");
    writer.Add("Textes\\Fonts\\Font.met", std::string(60, 'm'));
    writer.Add("Readme", "root file");
    writer.AddDir("Empty");
    ASSERT_TRUE(writer.Write(dir.Path() / "BIGFILES/TEST.BF"));
    ASSERT_EQ(bf.Init(CBigFileDir::kVersion), 1);
    ASSERT_EQ(bf.Open("BIGFILES\\TEST.BF"), 1) << bf.GetErrorText();
  }
  // Opens a member (or loose file) in binary mode; 0 when it does not open.
  int OpenFile(const char* path) {
    // Starting at -1 keeps a handle that was never filled in distinct from 0, the value the tests
    // read as not opened.
    int handle = -1;
    return bf.FileOpen(path, &handle, CBigFile::kBinary) ? handle : 0;
  }

  TempDir dir;
  // Must follow dir, whose path it needs when it is built.
  ScopedCurrentDir cd{dir.Path()};
  bigfile::BigFileWriter writer;
  CBigFile bf{256};
};

TEST_F(BigFile, MembersOpenByAnyCaseAndFromTheRoot) {
  // Upper case, forward slashes and a leading separator lead to the same member.
  for (const char* path : {"Textes\\Lang.txt", "TEXTES\\LANG.TXT", "textes/lang.txt", "\\Textes\\Lang.txt"}) {
    const int h = OpenFile(path);
    ASSERT_NE(h, 0) << path;
    EXPECT_EQ(Content(bf, h), "language") << path;
    EXPECT_EQ(bf.FileClose(h), 1);
  }
  // A doubled separator makes an empty component, which is refused instead of skipped.
  EXPECT_EQ(OpenFile("Textes\\\\Lang.txt"), 0);
  EXPECT_EQ(OpenFile("Textes\\None.txt"), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_OPEN);
  EXPECT_EQ(OpenFile("Textes"), 0);  // a directory is not a file
  const int h = OpenFile("readme");
  ASSERT_NE(h, 0);
  EXPECT_EQ(Content(bf, h), "root file");
  EXPECT_EQ(bf.GetFileCount(), 3u);
  // Textes, Fonts and Empty are counted; the root is not.
  EXPECT_EQ(bf.GetDirCount(), 3u);
}

TEST_F(BigFile, ReadsStopAtTheEndAndSeeksCountFromEachEnd) {
  const int h = OpenFile("Textes\\Fonts\\Font.met");
  ASSERT_NE(h, 0);
  char buffer[100];
  uint32_t got = 0;
  // Asking for more than is left is no failure: 100 bytes requested from a 60-byte member give 60.
  // A further read at the end also succeeds, with 0 bytes.
  ASSERT_EQ(bf.FileRead(h, buffer, 100, &got), 1);
  EXPECT_EQ(got, 60u);
  EXPECT_EQ(bf.FileEof(h), 1);
  EXPECT_EQ(bf.FileRead(h, buffer, 10, &got), 1);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(bf.FileSeek(h, 0, SEEK_SET), 1);
  EXPECT_EQ(bf.FileEof(h), 0);
  EXPECT_EQ(bf.FileTell(h), 0);
  // With SEEK_END the offset counts back from the end, so 10 gives 60 - 10 = 50. The C library's
  // fseek would take a negative offset for that.
  ASSERT_EQ(bf.FileSeek(h, 10, SEEK_END), 1);
  EXPECT_EQ(bf.FileTell(h), 50);
  ASSERT_EQ(bf.FileSeek(h, -5, SEEK_CUR), 1);
  EXPECT_EQ(bf.FileTell(h), 45);
  ASSERT_EQ(bf.FileRead(h, buffer, 1, &got), 1);  // a single byte
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(bf.FileTell(h), 46);
  // Outside the member: refused, and the position stays.
  EXPECT_EQ(bf.FileSeek(h, 61, SEEK_SET), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_SEEK);
  EXPECT_EQ(bf.FileSeek(h, -1, SEEK_SET), 0);
  EXPECT_EQ(bf.FileTell(h), 46);
  // Reads of two handles interleave on the one archive stream.
  const int other = OpenFile("Textes\\Lang.txt");
  // The other handle's read moves the shared stream, so the next read through h has to return to
  // h's own position, 46, and ends at 48.
  ASSERT_EQ(bf.FileRead(other, buffer, 4, &got), 1);
  EXPECT_EQ(std::string(buffer, 4), "lang");
  ASSERT_EQ(bf.FileRead(h, buffer, 2, &got), 1);
  EXPECT_EQ(std::string(buffer, 2), "mm");
  EXPECT_EQ(bf.FileTell(h), 48);
}

TEST_F(BigFile, LooseFilesComeFirstOnlyWhenAsked) {
  // Differs in case from the member's path, so the loose lookup further down also has to ignore
  // case.
  dir.Write("textes/LANG.TXT", "loose");
  dir.Write("Other.txt", "other");
  int h = OpenFile("Textes\\Lang.txt");
  EXPECT_EQ(Content(bf, h), "language");
  EXPECT_EQ(OpenFile("Other.txt"), 0);  // not in the archive, and loose files are not looked at
  bf.SetLooseFirst(1);
  h = OpenFile("Textes\\Lang.txt");
  EXPECT_EQ(Content(bf, h), "loose");
  EXPECT_NE(OpenFile("Other.txt"), 0);
  EXPECT_EQ(Content(bf, OpenFile("Readme")), "root file");  // no loose copy: the member
  // With loose files no longer first and the archive off, lookups still reach loose files: Readme
  // exists only as a member and fails, while OTHER.TXT finds Other.txt.
  bf.SetLooseFirst(0);
  bf.SetUseArchive(0);
  EXPECT_EQ(OpenFile("Readme"), 0);
  h = OpenFile("OTHER.TXT");
  ASSERT_NE(h, 0);
  EXPECT_EQ(bf.GetFileLength(h), 5u);
  EXPECT_EQ(bf.FileSeek(h, 2, SEEK_SET), 1);
  EXPECT_EQ(bf.FileTell(h), 2);
  // 9 is none of the three seek origins, so the call is refused.
  EXPECT_EQ(bf.FileSeek(h, 0, 9), 0);
}

// Loose files hold a descriptor apiece, which makes a leaked stream visible in the descriptor
// count.
TEST_F(BigFile, The257thHandleFailsAndClosesItsStream) {
  dir.Write("Loose.txt", "x");
  bf.SetUseArchive(0);
  std::vector<int> handles;
  for (int i = 0; i < 256; ++i) handles.push_back(OpenFile("Loose.txt"));
  EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
  const int descriptors = OpenDescriptors();
  // The file itself can be opened, but no handle is left for it. An equal descriptor count
  // afterwards shows that the stream opened on the way was closed again.
  EXPECT_EQ(OpenFile("Loose.txt"), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_BAD_HANDLE);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  bf.SetUseArchive(1);
  // Archive members draw on the same 256 handles, so this fails too until handles[7] is given back
  // and reused.
  EXPECT_EQ(OpenFile("Readme"), 0);
  EXPECT_EQ(bf.FileClose(handles[7]), 1);
  EXPECT_EQ(OpenFile("Readme"), handles[7]);
  EXPECT_EQ(bf.Close(), 1);
  // Close also ends the loose files still open. 255 of them remain after handles[7] was closed, so
  // the count must fall by more than 250.
  EXPECT_LT(OpenDescriptors(), descriptors - 250);
  EXPECT_EQ(bf.FileClose(1), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_BAD_HANDLE);
}

TEST_F(BigFile, DirectoryStackAndEnumeration) {
  // Drops the members SetUp added; otherwise they would be written into the new archive too.
  writer = {};
  writer.Add("b.txt", "1");
  writer.Add("A.txt", "2");
  writer.AddDir("c");
  writer.Add("D\\inner", "3");
  ASSERT_TRUE(writer.Write(dir.Path() / "SORTED.BF"));
  ASSERT_EQ(bf.Open("sorted.bf"), 1);
  BigFileSearch search{};
  std::vector<std::string> names;
  // A result of 0 ends the loop, and the error code tells the normal end from a real failure.
  for (int ok = bf.FindFirst(&search); ok; ok = bf.FindNext(&search)) names.push_back(search.entry->name);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_NO_MORE_ENTRIES);
  // Names come in order without regard to case, files and directories mixed; plain byte order
  // would put D before b.txt. The file inside D is not listed, since a search covers a single
  // directory.
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c", "D"}));

  ASSERT_EQ(bf.ChangeDir("c"), 1);
  EXPECT_EQ(bf.FindFirst(&search), 0);  // "c" is empty
  EXPECT_EQ(bf.GetLastError(), BF_ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(bf.ChangeDir("\\"), 1);
  EXPECT_EQ(bf.ChangeDir("c\\"), 0);  // trailing separator: empty component
  EXPECT_EQ(bf.ChangeDir("missing"), 0);
  EXPECT_EQ(Content(bf, OpenFile("b.txt")), "1");  // still at the root

  // The ChangeDir calls above, successful or not, left nothing on the stack.
  EXPECT_EQ(bf.PopDir(), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_STACK_EMPTY);
  EXPECT_EQ(bf.DropDir(), 0);
  for (int i = 0; i < CBigFileDir::kStackSize; ++i) ASSERT_EQ(bf.PushDir(), 1);
  EXPECT_EQ(bf.PushDir(), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_STACK_FULL);
  EXPECT_EQ(bf.ChangeDir("c"), 0);  // needs a stack entry
  // Exactly kStackSize pops succeed, so the refused PushDir and ChangeDir took nothing off the
  // stack.
  for (int i = 0; i < CBigFileDir::kStackSize; ++i) ASSERT_EQ(bf.PopDir(), 1);
}

// A path that differs only in case counts as the same archive, so handles opened earlier stay
// valid.
TEST_F(BigFile, ReopeningTheSamePathKeepsTheArchive) {
  const int h = OpenFile("Readme");
  EXPECT_EQ(bf.Open("bigfiles\\test.bf"), 1);
  EXPECT_EQ(Content(bf, h), "root file");
  // A different path gives up the current archive even though the new one cannot be opened: the
  // path becomes null and h is no longer a valid handle.
  EXPECT_EQ(bf.Open("BIGFILES\\MISSING.BF"), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_OPEN);
  EXPECT_EQ(bf.GetPath(), nullptr);
  EXPECT_EQ(bf.FileClose(h), 0);  // closed with the archive
}

void Record(int value);
// Global because the callback is a plain function without a context argument. It outlives a test,
// so it must be cleared before use.
std::vector<int> gProgress;
void Record(int value) { gProgress.push_back(value); }

// The step is 2 of 4 files, so reports come at 2 * 100 / 4 = 50 and at 100. They stand between -1
// at the start and -2 at the end.
TEST_F(BigFile, ProgressIsReportedEveryStepFiles) {
  writer = {};
  for (int i = 0; i < 4; ++i) writer.Add("F" + std::to_string(i), "x");
  ASSERT_TRUE(writer.Write(dir.Path() / "FOUR.BF"));
  gProgress.clear();
  bf.SetProgressCallback(Record, 2);
  ASSERT_EQ(bf.Open("FOUR.BF"), 1);
  EXPECT_EQ(gProgress, (std::vector<int>{-1, 50, 100, -2}));
}

// One damaged archive: the 32-bit word to overwrite in a good one, and the error code Open must
// then leave.
struct Damage {
  const char* name;
  size_t at;  // from the tree offset, or the file start when fromStart
  bool fromStart;
  uint32_t value;
  int32_t code;
};

// Writes the low byte first, so 0x10000000 becomes 00 00 00 10. The string keeps its size; the
// caller must see that at + 4 stays within it.
void Patch(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(BigFileDamage, CraftedTreesFailWithTheirCode) {
  TempDir dir;
  ScopedCurrentDir cd(dir.Path());
  bigfile::BigFileWriter writer;
  writer.Add("Dir\\File", "content");
  const std::string good = writer.Bytes();
  // The offset of the tree is stored at byte 24 of the file. Positions inside the tree follow from
  // the names: the count takes 0 to 3, the length of Dir 4 to 7, its three letters 8 to 10, hence
  // attributes at 11 and the inner count at 15. Other names in the writer would shift these
  // numbers.
  uint32_t tree = 0;
  std::memcpy(&tree, good.data() + 24, 4);
  // The tree: root count, "Dir" (length, name, attributes), its count, "File" (length, name,
  // attributes, size, reserved, offset).
  const Damage cases[] = {
      {"root count", 0, false, 0x10000000, BF_ERR_IO},
      {"name length", 4, false, 0xFFFFFFF0, BF_ERR_IO},
      {"attributes", 11, false, 0, BF_ERR_INVALID_BIGFILE},
      {"inner count", 15, false, 3, BF_ERR_IO},
      {"file size", 31, false, 1000, BF_ERR_IO},
      {"file offset", 39, false, 0xFFFFFFFF, BF_ERR_IO},
      {"tree offset", 24, true, 0x7FFFFFFF, BF_ERR_SEEK},
      {"signature end", 12, true, 0, BF_ERR_INVALID_BIGFILE},
  };
  for (const Damage& d : cases) {
    // Starts from a fresh copy, so damage from one case does not carry over into the next.
    std::string bytes = good;
    Patch(bytes, d.fromStart ? d.at : tree + d.at, d.value);
    ASSERT_TRUE(bigfile::WriteFile(dir.Path() / "BAD.BF", bytes));
    CBigFile bf(256);
    EXPECT_EQ(bf.Open("BAD.BF"), 0) << d.name;
    EXPECT_EQ(bf.GetLastError(), d.code) << d.name;
    EXPECT_EQ(bf.GetPath(), nullptr) << d.name;
  }
  // The first cut ends before the tree offset at byte 24; the second loses just the last three
  // bytes.
  for (size_t cut : {size_t{10}, good.size() - 3}) {
    ASSERT_TRUE(bigfile::WriteFile(dir.Path() / "CUT.BF", good.substr(0, cut)));
    CBigFile bf(256);
    EXPECT_EQ(bf.Open("CUT.BF"), 0);
    EXPECT_EQ(bf.GetLastError(), BF_ERR_IO) << cut;
  }
}

// A reader must refuse trees that are well formed but nested 300 deep or ambiguous to search. The
// same object is used throughout, so a refused archive must not keep a later one from opening.
TEST(BigFileDamage, DeepNestingAndDuplicatesAreRefused) {
  TempDir dir;
  ScopedCurrentDir cd(dir.Path());
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "d\\";
  bigfile::BigFileWriter writer;
  writer.Add(deep + "leaf", "x");
  ASSERT_TRUE(writer.Write(dir.Path() / "DEEP.BF"));
  CBigFile bf(256);
  EXPECT_EQ(bf.Open("DEEP.BF"), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_INVALID_BIGFILE);

  bigfile::BigFileWriter twice;
  twice.Add("same", "1");
  // Differs only in case, and since lookups ignore case the two members could not be told apart.
  twice.Add("SAME", "2");
  ASSERT_TRUE(twice.Write(dir.Path() / "TWICE.BF"));
  EXPECT_EQ(bf.Open("TWICE.BF"), 0);
  EXPECT_EQ(bf.GetLastError(), BF_ERR_INVALID_BIGFILE);

  bigfile::BigFileWriter kinds;  // a directory and a file may share a name
  kinds.AddDir("same");
  kinds.Add("same", "file");
  ASSERT_TRUE(kinds.Write(dir.Path() / "KINDS.BF"));
  ASSERT_EQ(bf.Init(CBigFileDir::kVersion), 1);
  ASSERT_EQ(bf.Open("KINDS.BF"), 1);
  int h = 0;
  // FileOpen picks the file although a directory of that name sits beside it.
  ASSERT_EQ(bf.FileOpen("same", &h, CBigFile::kText), 1);
  EXPECT_EQ(Content(bf, h), "file");
}

TEST(BigFileSignature, IsBigFileChecksTheSignature) {
  TempDir dir;
  ScopedCurrentDir cd(dir.Path());
  bigfile::BigFileWriter writer;
  writer.Add("a", std::string(40, 'a'));
  // The length of 16 spells out the signature size. The first six letters may be in either case
  // and the middle is free text, but the last byte must be 0x1A.
  writer.SetSignature(std::string("orvObf whatever\x1A", 16));
  ASSERT_TRUE(writer.Write(dir.Path() / "OK.BF"));
  // Has the right letters and differs in the final byte, 0x1B, which alone is enough for a
  // refusal.
  writer.SetSignature(std::string("OrvoBF - 2.01.0\x1B", 16));
  ASSERT_TRUE(writer.Write(dir.Path() / "BAD.BF"));
  // Six bytes cannot fill the signature, so this counts as a read error and not as a wrong
  // signature.
  bigfile::WriteFile(dir.Path() / "SHORT.BF", "OrvoBF");
  CBigFile bf(256);
  EXPECT_EQ(bf.IsBigFile("ok.bf"), 1);
  const std::pair<const char*, int32_t> refused[] = {
      {"BAD.BF", BF_ERR_INVALID_BIGFILE}, {"SHORT.BF", BF_ERR_IO}, {"NONE.BF", BF_ERR_OPEN}};
  for (const auto& [path, code] : refused) {
    EXPECT_EQ(bf.IsBigFile(path), 0) << path;
    EXPECT_EQ(bf.GetLastError(), code) << path;
  }
}

TEST(BigFileErrors, EachCodeHasItsText) {
  const std::pair<int32_t, const char*> texts[] = {
      {BF_ERR_UNDEFINED, "BigFile Error -5050\tUndefined error (3)."},
      {BF_ERR_OPEN, "BigFile Error -5100\tFile cannot be opened.(3)."},
      {BF_ERR_IO, "BigFile Error -5110\tFile i/o error (3)."},
      {BF_ERR_MEMORY, "BigFile Error -5120\tMemory allocation error (3)."},
      {BF_ERR_FATAL, "BigFile Error -5130\tFatal error (3)."},
      {BF_ERR_BAD_PARAMETER, "BigFile Error -5360\tBad parameter (3)."},
      {BF_ERR_STACK_FULL, "BigFile Error -5500\tDirectory stack is full (3)."},
      {BF_ERR_STACK_EMPTY, "BigFile Error -5510\tDirectory stack is empty (3)."},
      {BF_ERR_NO_MORE_ENTRIES, "BigFile Error -5520\tNo more entries in directory (3)."},
      {BF_ERR_INVALID_BIGFILE, "BigFile Error -5530\tSpecified big file error is invalid (3)."},
      {BF_ERR_SEEK, "BigFile Error -5540\tSeek file error (3)."},
      {BF_ERR_BAD_HANDLE, "BigFile Error -5550\tbad big file handle (3)."},
      {BF_ERR_CRITICAL_SECTION, "BigFile Error -5560\tcannot initialize critical section handle (3)."},
      {-42, "BigFile Error  -42\tUndefined error."},
  };
  // The second argument appears in parentheses for known codes and is dropped for an unknown one
  // such as -42. That row must stay last, because the check below expects its text to be the
  // latest one.
  for (const auto& [code, text] : texts) EXPECT_STREQ(BigFileErrorText(code, 3), text) << code;
  // "No error" hands back the last text as it stands.
  EXPECT_STREQ(BigFileErrorText(BF_ERR_NONE, 0), "BigFile Error  -42\tUndefined error.");
}

// The opener looks in BIGFILES under the working directory first and then under the disc root. The
// box capture must exist before the calls that report through message boxes.
TEST(BigFileApi, FlatInterfaceAndOpener) {
  TempDir dir, disc;
  ScopedCurrentDir cd(dir.Path());
  BoxCapture boxes;
  bigfile::BigFileWriter local, onDisc;
  local.Add("where", "local");
  onDisc.Add("where", "disc");
  ASSERT_TRUE(onDisc.Write(disc.Path() / "BIGFILES/GAME.BF"));
  const std::string discRoot = disc.Path().string() + "/";

  CBigFile* bf = BigFileCreate();
  // No local copy exists yet, so the archive is found on the disc.
  ASSERT_EQ(OpenBigFile(bf, "GAME.BF", discRoot.c_str()), 1);
  int h = 0;
  ASSERT_EQ(BigFileOpenBinary(bf, "WHERE", &h), 1);
  char buffer[8] = {};
  uint32_t got = 0;
  ASSERT_EQ(BigFileRead(bf, h, buffer, 8, &got), 1);
  // The read does not terminate the text, so the string is built from the 4 bytes reported in got.
  EXPECT_EQ(std::string(buffer, got), "disc");
  EXPECT_STREQ(BigFileGetVersion(bf), "Orvo BigFile Library Version 2.05.0");

  ASSERT_TRUE(local.Write(dir.Path() / "BIGFILES/GAME.BF"));
  // Opening the same name again now switches to the local copy, although the disc archive was
  // still open.
  ASSERT_EQ(OpenBigFile(bf, "GAME.BF", discRoot.c_str()), 1);
  ASSERT_EQ(BigFileOpenText(bf, "where", &h), 1);
  ASSERT_EQ(BigFileRead(bf, h, buffer, 8, &got), 1);
  EXPECT_EQ(std::string(buffer, got), "local");
  EXPECT_TRUE(boxes.boxes.empty());

  // Missing in both places: the call fails and the player sees a single box.
  EXPECT_EQ(OpenBigFile(bf, "NONE.BF", discRoot.c_str()), 0);
  EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"<---< BigFile >--->|Impossible d'ouvir le bigfile"}));
  BigFileDestroy(bf);

  // The flat functions accept a null object and answer with their own failure value: 0, -1 for a
  // position, or the bad parameter code.
  EXPECT_EQ(BigFileOpen(nullptr, "x"), 0);
  EXPECT_EQ(BigFileTell(nullptr, 1), -1);
  EXPECT_EQ(BigFileGetLastError(nullptr), BF_ERR_BAD_PARAMETER);
  EXPECT_EQ(gBigFile.GetPath(), nullptr);  // the program's object stays unopened

  CBigFile old(4);
  // A version mismatch only warns; Init still succeeds. This is the second box, after the one for
  // NONE.BF.
  EXPECT_EQ(old.Init(2040), 1);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1],
            "WARNING...|ORVOBF.H reports to be at version 2040\nand LIBRARY indicates version 2050.\nCheck out for "
            "updated library\nat technical direction offices.");
}

}  // namespace
