// A .BFZ archive on arbitrary bytes, mounted and read member by member through the archive
// functions: whatever its index says, opening, reading, line reads and seeks stay in bounds and
// allocate no more than the archive can hold.
#include <cstdio>

#include "FuzzTarget.h"
#include "core/TBfzFileSystem.h"
#include "bfzpack/BfzWriter.h"

namespace {
const char* const kMembers[] = {"M0", "DATA\\M1.TXT", "M2"};
}  // namespace

std::vector<std::string> FuzzSeeds() {
  bfz::BfzWriter packed;
  packed.Add(kMembers[0], std::string(300, 'a'));        // compressed
  packed.AddStored(kMembers[1], "line one\r\nline two\n");  // stored
  packed.Add(kMembers[2], "");
  bfz::BfzWriter one;
  one.AddStored(kMembers[0], "x");
  return {packed.Bytes(), one.Bytes()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBfzFileSystem files;
  if (!files.Mount(fuzz::WriteInput(data, size, "input.bfz").c_str(), 0)) return 0;
  for (const char* member : kMembers) {
    TBfzFile* file = files.Open(member, "rb");
    if (!file || file->stream) {
      files.Close(file);
      continue;
    }
    char line[64];
    while (files.Gets(line, sizeof line, file)) {
    }
    files.Seek(file, 3, SEEK_SET);
    char bytes[16];
    files.Read(bytes, sizeof bytes, file);
    files.Seek(file, -2, SEEK_END);
    files.Read(bytes, sizeof bytes, file);
    files.Close(file);
  }
  return 0;
}
