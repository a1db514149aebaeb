// Reading a large compressed member through the file-function table, against inflating the
// same bytes alone: the archive layer should add little beyond the inflate.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/FileInterface.h"
#include "bfzpack/BfzWriter.h"
#include "os/Compression.h"
#include "support/MountedArchives.h"
#include "support/TempDir.h"

namespace {

// 16 MB shaped like the game's parameter and placement files: keys with varied numbers, which
// pack about three to one.
std::string Content() {
  std::mt19937 random(3);
  std::string text;
  char line[96];
  for (int i = 0; text.size() < (16u << 20); ++i) {
    std::snprintf(line, sizeof line, "Pos_%d %.3f %.3f %.3f\r\n", i % 4096, (random() % 200000) / 100.0,
                  (random() % 200000) / 100.0, (random() % 20000) / 100.0);
    text += line;
  }
  return text;
}

const std::string& Member() {
  static const std::string content = Content();
  return content;
}

void BM_ReadMemberThroughTable(benchmark::State& state) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  bfz::BfzWriter data;
  data.Add("CIRCUITS\\BIG.DAT", Member());
  testsupport::MountedArchives mounted(dir.Path(), &data, nullptr);
  std::string out(Member().size(), '\0');
  for (auto _ : state) {
    void* f = gFileInterface->open("CIRCUITS\\BIG.DAT", "rb");
    const uint32_t length = GetFileLength(f);
    benchmark::DoNotOptimize(gFileInterface->read(out.data(), 1, length, f));
    gFileInterface->close(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Member().size()));
}

void BM_UncompressAlone(benchmark::State& state) {
  const std::string packed = os::Compress(Member());
  std::string out(Member().size(), '\0');
  for (auto _ : state) benchmark::DoNotOptimize(os::Uncompress(packed.data(), packed.size(), out.data(), out.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Member().size()));
}

BENCHMARK(BM_ReadMemberThroughTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressAlone)->Unit(benchmark::kMillisecond);

}  // namespace
