// Linked into every libFuzzer target: with SV_FUZZ_WRITE_SEEDS naming a folder, the target writes
// its seeds there and exits instead of fuzzing (the build does this once per target).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("SV_FUZZ_WRITE_SEEDS");
  if (!folder) return 0;
  std::filesystem::create_directories(folder);
  int n = 0;
  for (const std::string& seed : FuzzSeeds()) {
    const auto file = std::filesystem::path(folder) / ("seed-" + std::to_string(n++));
    if (!std::ofstream(file, std::ios::binary).write(seed.data(), static_cast<std::streamsize>(seed.size()))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      std::exit(1);
    }
  }
  std::exit(n > 0 ? 0 : 1);
}
