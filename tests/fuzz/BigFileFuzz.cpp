// A BigFile archive on arbitrary bytes: opened, its root listed, its members opened by name,
// read whole, seeked and closed.
#include <algorithm>
#include <cstdio>

#include "FuzzTarget.h"
#include "core/CBigFile.h"
#include "bigfilewriter/BigFileWriter.h"

namespace {
// The seed archive is built from these paths and the target opens the same ones, so inputs mutated
// from the seed can still get past FileOpen.
const char* const kMembers[] = {"Textes\\Lang.txt", "Textes\\Fonts\\Font.met", "Readme"};
}  // namespace

std::vector<std::string> FuzzSeeds() {
  bigfile::BigFileWriter writer;
  writer.Add(kMembers[0], "language");
  writer.Add(kMembers[1], std::string(60, 'm'));
  writer.Add(kMembers[2], "root file");
  writer.AddDir("Empty");
  return {writer.Bytes()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size, "BIGFILES\\FUZZ.BF");
  CBigFile archive{16};
  if (!archive.Init(CBigFileDir::kVersion) || !archive.Open("BIGFILES\\FUZZ.BF")) return 0;
  BigFileSearch search{};
  // The count ends the listing after 1000 entries, even if a damaged directory makes FindNext
  // report another one forever.
  for (int n = 0, found = archive.FindFirst(&search); found && n < 1000; ++n) found = archive.FindNext(&search);
  archive.EnterDir("Textes");
  archive.ChangeDir("\\");
  for (const char* member : kMembers) {
    int handle = -1;
    if (!archive.FileOpen(member, &handle, CBigFile::kBinary)) continue;
    // The reported length may be any 32-bit value, so the buffer is capped at 1 MiB: a length of
    // 0xFFFFFFFF allocates 1048576 bytes, and the first read asks for just that many.
    std::string content(std::min<uint32_t>(archive.GetFileLength(handle), 1 << 20), '\0');
    uint32_t got = 0;
    archive.FileRead(handle, content.data(), uint32_t(content.size()), &got);
    archive.FileSeek(handle, -4, SEEK_END);
    archive.FileRead(handle, content.data(), 4, &got);
    archive.FileClose(handle);
  }
  archive.Close();
  return 0;
}
