#include "pathwriter/PathWriter.h"

#include <cstring>

namespace pathwriter {

namespace {

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
void PutI16(std::string& out, int16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutFloats(std::string& out, const std::array<float, 3>& values) {
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, bits);
  }
}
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
  out += trailer;
  out.push_back('\0');
  return out;
}

}  // namespace pathwriter
