// bfzpack FOLDER ARCHIVE: packs every file below FOLDER into a .BFZ archive, each keyed by its
// path relative to FOLDER as the game spells it.
#include <cstdio>
#include <exception>

#include "bfzpack/BfzWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bfzpack FOLDER ARCHIVE\n");
    return 2;
  }
  try {
    bfz::BfzWriter writer;
    bfz::AddFolder(writer, argv[1]);
    if (!writer.Write(argv[2])) {
      std::fprintf(stderr, "bfzpack: cannot write %s\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bfzpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
