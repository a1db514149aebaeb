/*
 * Wraps zlib for checksums and for packing and unpacking whole buffers in memory.
 */
#include "os/Compression.h"

#include <zlib.h>

namespace os {

uint32_t Crc32(const void* data, size_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* bytes = static_cast<const Bytef*>(data);
  // zlib takes 32-bit lengths; feed longer runs in pieces.
  while (length > 0) {
    // Pieces are at most 1 GiB, which fits uInt; the running crc carries over, so the result
    // equals that of one pass.
    const uInt piece = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
    crc = crc32(crc, bytes, piece);
    bytes += piece;
    length -= piece;
  }
  return static_cast<uint32_t>(crc);
}

bool Uncompress(const void* packed, size_t packedLength, void* out, size_t unpackedLength) {
  // Goes in as the room in out and comes back as the bytes written.
  uLongf produced = unpackedLength;
  const int result = uncompress(static_cast<Bytef*>(out), &produced, static_cast<const Bytef*>(packed),
                                static_cast<uLong>(packedLength));
  // Data that unpacks to fewer bytes than expected also counts as a failure.
  return result == Z_OK && produced == unpackedLength;
}

std::string Compress(std::string_view data) {
  // The worst-case size, so the output always has room; resize then cuts it to the real length.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string out(length, '\0');
  // Even empty data packs to a few bytes, so an empty result means failure.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

}  // namespace os
