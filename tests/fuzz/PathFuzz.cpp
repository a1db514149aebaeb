// A track's path network file (.che) on arbitrary bytes, read and then numbered from its first
// node as a race start does: neither may crash, loop or leak, whatever links the file holds.
#include "FuzzTarget.h"
#include "ai/AiServices.h"
#include "ai/TPathNode.h"
#include "demodata/DemoPath.h"
#include "pathwriter/PathWriter.h"
#include "race/TTrack.h"

std::vector<std::string> FuzzSeeds() {
  // A ring of three and a branch that joins it again.
  std::vector<pathwriter::PathNodeRecord> nodes(4);
  for (int32_t i = 0; i < 4; ++i) {
    nodes[size_t(i)].id = i + 1;
    nodes[size_t(i)].position = {float(i), 0, 0};
    nodes[size_t(i)].successors = {i == 2 ? 1 : i + 2};
  }
  nodes[0].successors.push_back(4);
  nodes[3].successors = {3};
  return {demodata::DemoPathFile(), pathwriter::PathFile(nodes)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size, "CIRCUITS\\Fuzz\\Fuzzche.che");
  if (LoadPath("Fuzz\\Fuzzche") && gPathNodes.head) {
    NumberPathProgress(gPathNodes.head->value, 0);
    RemoveDeadEndNodes();
  }
  ClearPathNetwork();
  return 0;
}
