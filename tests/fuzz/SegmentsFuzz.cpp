// A track's segment file on arbitrary bytes: the model is read as a race start reads it and the
// graph of segments is built from its named atomics and the links and tolerances their frames
// name, then freed with the track. Any names, links (to itself, to missing segments, repeated)
// and tolerance texts make a graph or are skipped, never a crash.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTarget.h"
#include "demodata/DemoEvents.h"
#include "gfx/ClumpStream.h"
#include "gfx/Stream.h"
#include "race/TTrack.h"

std::vector<std::string> FuzzSeeds() {
  // The demo track's segment file, as the demo data writes it.
  const std::filesystem::path folder = std::filesystem::path(fuzz::Folder()) / "seed";
  std::filesystem::create_directories(folder / "CIRCUITS" / "Demo");
  if (!demodata::WriteDemoEvents(folder.string())) std::abort();
  std::ifstream in(folder / "CIRCUITS" / "Demo" / "Demoseg.dff", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) std::abort();
  return {bytes};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gfx::Stream* stream = gfx::Stream::OpenMemory(data, size);
  gfx::ChunkHeader header;
  gfx::Clump* clump = stream->FindChunk(gfx::kChunkClump, &header) ? gfx::ReadClump(*stream) : nullptr;
  gfx::Stream::Close(stream);
  if (!clump) return 0;
  TTrack track;
  track.segmentsClump = clump;
  track.BuildSegmentGraph();
  size_t nodes = 0;
  for (auto* n = track.segmentGraph.head; n; n = n->next) {
    ++nodes;
    for (auto* s = n->value->successors.head; s; s = s->next)
      if (s->value == n->value) std::abort();
  }
  if ((nodes == 0) != (track.firstSegment == nullptr)) std::abort();
  return 0;
}
