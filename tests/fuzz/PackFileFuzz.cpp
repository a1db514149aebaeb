// A pack file on arbitrary bytes, opened into two slots of the table of packs and read member by
// member through the layer's file functions: whatever its table says, reads, line reads and seeks
// stay within the member and the pack.
#include <cstdio>

#include "FuzzTarget.h"
#include "bigfilewriter/BigFileWriter.h"
#include "core/TPackFile.h"

namespace {
const char* const kMembers[] = {"Lines.txt", "DATA\\TEN.BIN", "empty"};
struct Seek {
  long offset;
  int whence;
};
constexpr Seek kSeeks[] = {{3, SEEK_SET}, {-2, SEEK_END}, {-50, SEEK_CUR}, {1L << 40, SEEK_CUR}};
}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {bigfile::PackFileBytes({{kMembers[0], "A\r\nB\nlast"}, {kMembers[1], "0123456789"}, {kMembers[2], ""}}),
          bigfile::PackFileBytes({{kMembers[1], std::string(300, 'x')}})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput(data, size, "FUZZ.PAK");
  const bool opened = PackFileOpenPack(path.c_str()) && PackFileOpenPack(path.c_str());
  const gfx::FileFunctions fs = PackFileFunctions();
  for (const char* member : kMembers) {
    if (!opened || !fs.exists(member)) continue;
    void* file = fs.open(member, "rb");
    if (!file) continue;
    char line[64];
    while (fs.gets(line, sizeof line, file)) {
    }
    char bytes[16];
    for (const Seek& seek : kSeeks) {
      fs.seek(file, seek.offset, seek.whence);
      fs.read(bytes, 4, 4, file);
      (void)fs.tell(file);
      (void)fs.eof(file);
    }
    fs.close(file);
  }
  PackFileCloseAll();
  return 0;
}
