// Building and reading middleware messages: an ordinary message fits its first block and never grows;
// a large one grows by doubling.
#include <benchmark/benchmark.h>

#include <vector>

#include "Utility/Buffer.h"
#include "Utility/Message.h"

namespace {

// About the size of a dataset update: a handle, a time, a few values and a name.
void AddOrdinaryValues(Message& oMessage) {
  const float afPose[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  oMessage.AddUInt(0x01C00005).AddTime(Time(123456)).AddFloatArray(afPose, 12).AddUShort(3).AddBool(true);
  oMessage.AddString("Player one");
}

void BM_BuildOrdinaryMessage(benchmark::State& state) {
  for (auto _ : state) {
    Message oMessage;
    AddOrdinaryValues(oMessage);
    benchmark::DoNotOptimize(oMessage.GetBuffer()->GetData());
  }
}
BENCHMARK(BM_BuildOrdinaryMessage);

void BM_ReadOrdinaryMessage(benchmark::State& state) {
  Message oSource;
  AddOrdinaryValues(oSource);
  for (auto _ : state) {
    Message oMessage(oSource.GetBuffer());
    std::uint32_t ulHandle;
    Time tTime;
    float afPose[12];
    std::uint16_t usCount;
    bool bFlag;
    char szName[32];
    oMessage.ExtractUInt(ulHandle);
    oMessage.ExtractTime(tTime);
    oMessage.ExtractFloatArray(afPose, 12);
    oMessage.ExtractUShort(usCount);
    oMessage.ExtractBool(bFlag);
    oMessage.ExtractString(szName);
    benchmark::DoNotOptimize(szName);
  }
}
BENCHMARK(BM_ReadOrdinaryMessage);

void BM_BuildLargeMessage(benchmark::State& state) {
  const std::vector<std::uint8_t> vChunk(256, 0x5A);
  const auto ulChunks = std::uint32_t(state.range(0) / 256);
  for (auto _ : state) {
    Message oMessage;
    for (std::uint32_t ul = 0; ul < ulChunks; ++ul) oMessage.AddData(vChunk.data(), 256);
    benchmark::DoNotOptimize(oMessage.GetBuffer()->GetData());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildLargeMessage)->Arg(4096)->Arg(65536);

}  // namespace
