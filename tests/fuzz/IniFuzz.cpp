// The settings and parameter reader on arbitrary bytes, then asked for the keys of the seeds.
#include <fstream>
#include <iterator>

#include "FuzzTarget.h"
#include "core/TIniFile.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const char* file : {"data/demo/config.ini", "data/demo/DATA/Game.ini", "data/demo/DATA/Setup.ini"}) {
    std::ifstream in(std::string(SV_SOURCE_DIR "/") + file, std::ios::binary);
    // A file that cannot be opened gives an empty seed, not an error.
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Mixes both line endings, space and tab separators, quoted and bare words, and a last line
  // without a newline.
  seeds.push_back("Key 1.5\r\n\"Quoted key\"\t\"a value\"\nLast 3");
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIniFile ini;
  ini.Load(fuzz::WriteInput(data, size, "input.ini").c_str());
  float number;
  const char* text;
  // The text is touched only after Get succeeds, as both outputs start uninitialized; measuring it
  // walks to its terminator.
  for (const char* key : {"Key", "Quoted key", "Last", "Resolution", "ScreenWidth"})
    if (ini.Get(key, &number, &text) && text) (void)std::char_traits<char>::length(text);
  return 0;
}
