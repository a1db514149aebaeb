// The computer pods' brain files on arbitrary text: the first byte says which of the three the
// input stands for (fuzzy properties, actions, module choice), the demo's own files are the other
// two. The brain is then built and run over a race, late laps included.
#include <fstream>
#include <iterator>

#include "FuzzTarget.h"
#include "ServedFiles.h"
#include "ai/TPodAI.h"

namespace {

const char* const kFiles[] = {"IA/script.txt", "IA/IA_Neutre.txt", "IA/Moden.txt"};

std::string DemoFile(const char* relative) {
  std::ifstream in(std::string(SV_SOURCE_DIR "/data/demo/DATA/") + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (char which = 0; which < 3; ++which) seeds.push_back(which + DemoFile(kFiles[size_t(which)]));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::string demos[3] = {DemoFile(kFiles[0]), DemoFile(kFiles[1]), DemoFile(kFiles[2])};
  const char* const names[3] = {"brain0.txt", "brain1.txt", "brain2.txt"};
  for (size_t i = 0; i < 3; ++i) {
    const bool fuzzed = data[0] % 3 == i;
    fuzz::ServeFile(names[i], fuzzed ? data + 1 : reinterpret_cast<const uint8_t*>(demos[i].data()),
                    fuzzed ? size - 1 : demos[i].size());
  }
  TPodAI brain(1, names[0], names[1], names[2]);
  if (!brain.Complete()) return 0;
  for (int32_t progress : {0, 50, 85, 99}) {
    TBrainInputs in;
    in.life = in.energy = 90;
    in.progress = progress;
    in.podCount = 4;
    in.rank = 1;
    in.holdsMines = true;
    brain.SetInputs(in);
    brain.Update();
    int32_t module = 0, actions = 0;
    brain.GetOutput(&module, &actions);
  }
  return 0;
}
