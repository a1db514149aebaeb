#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// The standard CRC-32 (reflected 0xEDB88320, start and final inversion) of a run of bytes.
uint32_t Crc32(const void* data, size_t length);

// Inflates one zlib stream into exactly `unpackedLength` bytes at `out`. False when the
// stream is damaged or does not give that many bytes.
bool Uncompress(const void* packed, size_t packedLength, void* out, size_t unpackedLength);

// One zlib stream of `data` at the best compression level.
std::string Compress(std::string_view data);

}  // namespace os
