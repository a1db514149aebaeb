#pragma once
// What every fuzz target defines besides libFuzzer's entry
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// and the help it gets for readers that open their input by path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Small valid inputs made by the project's own writers: the fuzz build writes them as the
// target's seed corpus, the suite feeds them to the target with the kept regression inputs.
std::vector<std::string> FuzzSeeds();

namespace fuzz {

// A folder of this process's own, made at first use (in memory, /dev/shm, where the system has
// it) and removed at exit. It becomes the current
// folder, so that the game's relative paths ("CIRCUITS\\...") lead into it.
const std::string& Folder();

// Writes the input to a file of that name in the process's folder (a name with '\\' or '/'
// makes its folders; give it as the game names it) and returns the file's path.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& name);

}  // namespace fuzz
