// The middleware's transport beside ENet on loopback: reliable messages of 64 and 1024 bytes, throughput
// (a stream of messages to the other station) and round trip (one message and its echo). Each figure is
// printed beside its ENet reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Pair.h"

namespace {

constexpr std::size_t STREAM = 2000;

void Throughput(benchmark::State& state, StationPair* (*pfMake)()) {
  std::unique_ptr<StationPair> pPair(pfMake());
  const std::size_t uiSize = std::size_t(state.range(0));
  for (auto _ : state) pPair->Stream(STREAM, uiSize);
  state.SetItemsProcessed(std::int64_t(state.iterations() * STREAM));
  state.SetBytesProcessed(std::int64_t(state.iterations() * STREAM * uiSize));
}

constexpr std::size_t ROUND_TRIPS = 100;

// Each iteration is a chain of round trips; "round_trip_us" is the time of one.
void RoundTrip(benchmark::State& state, StationPair* (*pfMake)()) {
  std::unique_ptr<StationPair> pPair(pfMake());
  const std::size_t uiSize = std::size_t(state.range(0));
  double dTotalUs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pPair->PingPong(ROUND_TRIPS, uiSize);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    dTotalUs += elapsed.count() * 1e6 / double(ROUND_TRIPS);
  }
  state.counters["round_trip_us"] = benchmark::Counter(dTotalUs, benchmark::Counter::kAvgIterations);
}

void Register() {
  for (int iSize : {64, 1024}) {
    benchmark::RegisterBenchmark("Throughput/NetDup", Throughput, &MakeNetDupPair)->Arg(iSize)->UseRealTime();
    benchmark::RegisterBenchmark("Throughput/ENet", Throughput, &MakeEnetPair)->Arg(iSize)->UseRealTime();
  }
  for (int iSize : {64, 1024}) {
    benchmark::RegisterBenchmark("RoundTrip/NetDup", RoundTrip, &MakeNetDupPair)
        ->Arg(iSize)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RoundTrip/ENet", RoundTrip, &MakeEnetPair)
        ->Arg(iSize)->UseManualTime()->Unit(benchmark::kMillisecond);
  }
}

const bool s_bRegistered = (Register(), true);

}  // namespace
