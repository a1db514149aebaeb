// demodata FOLDER: writes the demo game's generated files (the demo track's world) below FOLDER.
#include <cstdio>

#include "demodata/DemoTrack.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demodata FOLDER\n");
    return 2;
  }
  if (!demodata::WriteDemoData(argv[1])) {
    std::fprintf(stderr, "demodata: cannot write the demo data below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
