// demodata FOLDER: writes the demo game's generated files (the demo track's world) below FOLDER.
#include <cstdio>

#include "demodata/DemoTrack.h"
#include "render/RpNamePlugins.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demodata FOLDER\n");
    return 2;
  }
  // The game finds atomics and materials by name (effect emitters, segments): the names must be
  // written with the models.
  if (!RpAtomicNamePluginAttach() || !RpMaterialNamePluginAttach()) {
    std::fprintf(stderr, "demodata: cannot attach the name plugins\n");
    return 1;
  }
  if (!demodata::WriteDemoData(argv[1])) {
    std::fprintf(stderr, "demodata: cannot write the demo data below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
