// The suite's side of a fuzz target: feeds it its seeds, then every file of the folders or files
// named on the command line (the inputs that once failed). A failure is the sanitizers' report
// or a crash; success prints how many inputs ran.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (const std::string& seed : FuzzSeeds()) Run(seed), ++count;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg = argv[i];
    if (!std::filesystem::exists(arg)) continue;
    auto runFile = [&count](const std::filesystem::path& file) {
      std::ifstream in(file, std::ios::binary);
      Run(std::string(std::istreambuf_iterator<char>(in), {}));
      ++count;
    };
    if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) runFile(file);
    } else {
      runFile(arg);
    }
  }
  std::printf("%d inputs ran\n", count);
  return 0;
}
