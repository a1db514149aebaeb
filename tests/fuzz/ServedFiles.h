#pragma once
// For targets whose readers open their input through the game's file table: the input is served
// from memory, so no file is written, opened or resolved on disk for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// From now on, the game's file table opens name for reading as a stream over these bytes (they
// must outlive the reads; a later call for the same name replaces them). The name matches as a
// game path resolves, in any case and with either slash. Every other name, and every opening for
// writing, still goes to the disk.
void ServeFile(std::string_view name, const uint8_t* data, size_t size);

}  // namespace fuzz
