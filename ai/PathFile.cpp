// Path network files "CIRCUITS\<track>\<track>che.che": a count N, N node records, N link
// records and a trailer text, all little-endian. A file is checked whole before any node is
// made, so that a bad one leaves an empty network.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AiServices.h"
#include "ai/PathDebugLines.h"
#include "ai/TPathNode.h"
#include "core/ByteReader.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "race/TTrack.h"

namespace {

constexpr char kTrailerText[] = "Chunk de test";
constexpr size_t kNodeRecordSize = 38;

struct TPathNodeRecord {
  int32_t identifier;
  gfx::V3d position;
  gfx::V3d up;
  int16_t speed;
  TNameKey segment;
};

struct TPathLinkRecord {
  int32_t identifier;
  std::vector<int32_t> predecessors;
  std::vector<int32_t> successors;
};

// Little-endian fields over the file's bytes; a read past the end fails and keeps failing.
class PathFileReader {
 public:
  explicit PathFileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(size_t count) const { return !failed_ && bytes_.size() - at_ >= count; }
  size_t Left() const { return bytes_.size() - at_; }
  bool Failed() const { return failed_; }
  uint32_t U32() {
    if (!Take(4)) return 0;
    return ReadU32(bytes_.data() + at_ - 4);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  int16_t I16() {
    if (!Take(2)) return 0;
    const uint8_t* p = bytes_.data() + at_ - 2;
    return static_cast<int16_t>(p[0] | p[1] << 8);
  }
  float F32() {
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  gfx::V3d Vector3() {
    const float x = F32(), y = F32();
    return {x, y, F32()};
  }
  // An int16 length and that many bytes.
  bool String(std::string& out) {
    const int16_t length = I16();
    if (length <= 0 || !Take(static_cast<size_t>(length))) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + at_ - length), static_cast<size_t>(length));
    return true;
  }

 private:
  bool Take(size_t count) {
    if (!Has(count)) {
      failed_ = true;
      return false;
    }
    at_ += count;
    return true;
  }
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

bool ReadWholeFile(void* file, std::vector<uint8_t>& bytes) {
  bytes.resize(GetFileLength(file));
  return bytes.empty() || gFileInterface->read(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// A link count can name each node at most once.
bool ReadIds(PathFileReader& in, int32_t nodeCount, std::vector<int32_t>& ids) {
  const int32_t count = in.I32();
  if (in.Failed() || count < 0 || count > nodeCount || !in.Has(4 * static_cast<size_t>(count))) return false;
  ids.resize(static_cast<size_t>(count));
  for (int32_t& id : ids) id = in.I32();
  return true;
}

// The records, or a text saying what is wrong with them.
const char* ReadRecords(PathFileReader& in, std::vector<TPathNodeRecord>& nodes, std::vector<TPathLinkRecord>& links) {
  const int32_t count = in.I32();
  if (in.Failed()) return "no node count";
  if (count < 0 || in.Left() / kNodeRecordSize < static_cast<size_t>(count)) return "bad node count";
  nodes.resize(static_cast<size_t>(count));
  for (TPathNodeRecord& r : nodes) {
    r.identifier = in.I32();
    r.position = in.Vector3();
    r.up = in.Vector3();
    r.speed = in.I16();
    r.segment.low = in.U32();
    r.segment.high = in.U32();
  }
  links.resize(static_cast<size_t>(count));
  for (TPathLinkRecord& r : links) {
    r.identifier = in.I32();
    if (in.Failed()) return "truncated link records";
    if (!ReadIds(in, count, r.predecessors) || !ReadIds(in, count, r.successors)) return "bad link count";
  }
  return nullptr;
}

TTrackSegment* SegmentOfKey(const TNameKey& key) {
  if (!gTrack || (key.low == 0 && key.high == 0)) return nullptr;
  const auto* node = gTrack->segmentGraph.Find(key);
  return node ? node->value->segment : nullptr;
}

void BuildNetwork(const std::vector<TPathNodeRecord>& nodes, const std::vector<TPathLinkRecord>& links) {
  // A repeated id keeps its first record.
  for (const TPathNodeRecord& r : nodes)
    CreatePathNode(r.identifier, r.position, r.up, r.speed, gCheckPPInSegments ? nullptr : SegmentOfKey(r.segment));
  // Unknown ids and self-links are left out; a link given from both ends is kept once.
  for (const TPathLinkRecord& r : links) {
    TPathNode* node = FindPathNode(r.identifier);
    if (!node) continue;
    for (int32_t id : r.predecessors) LinkPathNodes(FindPathNode(id), node);
    for (int32_t id : r.successors) LinkPathNodes(node, FindPathNode(id));
  }
}

std::string PathFileName(const char* name) { return std::string("CIRCUITS\\") + name + ".che"; }

// Little-endian fields appended to the file's bytes.
class PathFileWriter {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I16(int16_t v) {
    bytes_.push_back(static_cast<char>(v & 0xFF));
    bytes_.push_back(static_cast<char>((v >> 8) & 0xFF));
  }
  void Vector3(const float v[3]) {
    for (int i = 0; i < 3; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &v[i], sizeof bits);
      U32(bits);
    }
  }
  // The length with the NUL, then the text and its NUL.
  void String(const char* text) {
    const size_t length = std::strlen(text) + 1;
    I16(static_cast<int16_t>(length));
    bytes_.append(text, length);
  }
  void Ids(const TList<TPathNode*>& nodes) {
    I32(nodes.count);
    for (auto* n = nodes.head; n; n = n->next) I32(n->value->identifier);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string PathFileBytes() {
  PathFileWriter out;
  out.I32(gPathNodes.count);
  for (auto* n = gPathNodes.head; n; n = n->next) {
    const TPathNode& node = *n->value;
    out.I32(node.identifier);
    out.Vector3(node.position);
    out.Vector3(node.offset);
    out.I16(node.value);
    out.U32(node.segment ? node.segment->key.low : 0);
    out.U32(node.segment ? node.segment->key.high : 0);
  }
  for (auto* n = gPathNodes.head; n; n = n->next) {
    out.I32(n->value->identifier);
    out.Ids(n->value->predecessors);
    out.Ids(n->value->successors);
  }
  out.String(kTrailerText);
  return out.Bytes();
}

}  // namespace

int LoadPath(const char* name) {
  const std::string path = PathFileName(name);
  void* file = gFileInterface->open(path.c_str(), "rb");
  if (!file) return 0;
  ClearPathNetwork();
  std::vector<uint8_t> bytes;
  const bool read = ReadWholeFile(file, bytes);
  gFileInterface->close(file);
  PathFileReader in(bytes);
  std::vector<TPathNodeRecord> nodes;
  std::vector<TPathLinkRecord> links;
  const char* fault = read ? ReadRecords(in, nodes, links) : "unreadable";
  if (fault) {
    DebugPrintf("ERROR in LoadPath(%s): %s, no path network", name, fault);
    return 0;
  }
  // A file whose trailer is missing or wrong is refused like any other damaged file: no
  // network is built from it and the answer is 0.
  std::string trailer;
  if (!in.String(trailer) || std::string_view(trailer).find(kTrailerText) == std::string_view::npos) {
    char text[600];
    std::snprintf(text, sizeof text, "Erreur dans le fichier de chemin : %s ", name);
    DebugErrorWithName("Pb dans fichier seg", text);
    return 0;
  }
  BuildNetwork(nodes, links);
  if (gCheckPPInSegments)
    for (auto* n = gPathNodes.head; n; n = n->next) n->value->segment = FindSegmentAt(n->value->Position());
  BuildPathDebugLines();
  return 1;
}

int SavePath(const char* track) {
  RemoveDeadEndNodes();
  const std::string name = std::string(track) + "\\" + track + "che";
  void* file = gFileInterface->open(PathFileName(name.c_str()).c_str(), "wb");
  if (!file) return 0;
  const std::string bytes = PathFileBytes();
  const bool written = gFileInterface->write(bytes.data(), 1, bytes.size(), file) == bytes.size();
  gFileInterface->close(file);
  if (!written) DebugPrintf("ERROR in SavePath(%s): the file could not be written", track);
  return written ? 1 : 0;
}
