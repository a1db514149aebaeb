/*
 * Serialises a path network into a string. All node records come first, then a second pass writes
 * the links, each repeating its node's id.
 */
#include "pathwriter/PathWriter.h"

#include "bytewriter/ByteWriter.h"

#include <cstring>

namespace pathwriter {

namespace {

using bytewriter::PutFloats;
using bytewriter::PutI16;
using bytewriter::PutI32;
using bytewriter::PutU32;

// A list is its length followed by the ids; an empty one is a single zero.
void PutIds(std::string& out, const std::vector<int32_t>& ids) {
  PutI32(out, static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) PutI32(out, id);
}

}  // namespace

std::string PathFile(const std::vector<PathNodeRecord>& nodes) {
  return PathFile(nodes, static_cast<int32_t>(nodes.size()), "Chunk de test");
}

std::string PathFile(const std::vector<PathNodeRecord>& nodes, int32_t count, const std::string& trailer) {
  std::string out;
  // Written as given, while the loops below follow the vector, so the two can differ.
  PutI32(out, count);
  for (const PathNodeRecord& n : nodes) {
    PutI32(out, n.id);
    PutFloats(out, n.position);
    PutFloats(out, n.up);
    PutI16(out, n.speed);
    PutU32(out, n.segmentLow);
    PutU32(out, n.segmentHigh);
  }
  for (const PathNodeRecord& n : nodes) {
    PutI32(out, n.id);
    PutIds(out, n.predecessors);
    PutIds(out, n.successors);
  }
  // The trailer's length counts its NUL.
  PutI16(out, static_cast<int16_t>(trailer.size() + 1));
  // "Chunk de test" has 13 characters, so its length field holds 14.
  out += trailer;
  out.push_back('\0');
  return out;
}

}  // namespace pathwriter
