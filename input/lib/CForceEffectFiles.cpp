/*
 * Builds lists of force-feedback effect descriptions and keeps each list under an integer id, from
 * a RIFF effect file or from one of two built-in recipes. For a file, the bytes are read whole,
 * the LIST tags are counted, and one reader then parses that many effects, moving a single
 * position forward through header, fixed fields and data chunks. A list is stored only when every
 * effect in it has parsed. Both sources draw ids from the same counter, and callers get pointers
 * into the stored lists.
 */
#include "input/lib/CForceEffectFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/DebugLog.h"

namespace {

constexpr uint32_t kBlockAxes = 32, kBlockDirections = 64, kBlockEnvelope = 128, kBlockTypeSpecific = 256;
constexpr size_t kEffectHeaderSize = 140;  // after the 8-byte "LIST" chunk header

// Little-endian: the bytes 10 27 00 00 give 0x2710, or 10000. The top byte is made unsigned first,
// since shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

std::optional<std::vector<uint8_t>> ReadWholeFile(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so the stream must be asked before it is
  // closed. An empty file gives an empty vector, not a failure.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

// Walks an effect file the way the format is defined: tags are searched forward from the current
// position, and every length is checked against what the file holds.
class EffectFileReader {
 public:
  explicit EffectFileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  // Compares at every byte offset and leaves the reading position alone, so it can run before
  // Header.
  size_t CountTag(std::string_view tag) const {
    size_t count = 0;
    for (size_t i = 0; i + 4 <= bytes_.size(); ++i)
      if (std::memcmp(bytes_.data() + i, tag.data(), 4) == 0) ++count;
    return count;
  }

  bool Header() {
    if (bytes_.size() < 12 || std::memcmp(bytes_.data(), "RIFF", 4) != 0 || std::memcmp(bytes_.data() + 8, "FORC", 4) != 0)
      return false;
    pos_ = 12;
    return true;
  }

  bool Effect(ForceEffectDescription& d) {
    // The tag, its length and the fixed fields take 8 + 140 = 148 bytes. This one check covers
    // every fixed offset read below, up to the type at 124 to 139.
    if (!SeekTag("LIST") || !Has(8 + kEffectHeaderSize)) return false;
    const uint8_t* h = bytes_.data() + pos_ + 8;
    if (std::memcmp(h, "efct", 4) != 0) return false;
    pos_ += 8 + kEffectHeaderSize;
    std::memcpy(d.name, h + 4, sizeof d.name - 1);
    d.name[sizeof d.name - 1] = '\0';
    d.flags = U32(h + 72);
    d.duration = U32(h + 76);
    d.samplePeriod = U32(h + 80);
    d.gain = U32(h + 84);
    d.triggerButton = U32(h + 88);
    d.triggerRepeatInterval = U32(h + 92);
    d.axisCount = U32(h + 96);
    d.typeSpecificSize = U32(h + 112);
    d.startDelay = U32(h + 120);
    std::memcpy(d.type.bytes.data(), h + 124, 16);
    // The codes say which data chunks follow and in what order. A zero code consumes no chunk; any
    // other takes the next one, so the order of this array must match the file.
    const uint32_t codes[] = {U32(h + 100), U32(h + 104), U32(h + 108), U32(h + 116)};
    for (uint32_t code : codes)
      if (!Block(code, d)) return false;
    return true;
  }

 private:
  // Subtracts instead of adding n to the position, so a huge length from the file cannot wrap
  // around and pass.
  bool Has(size_t n) const { return pos_ <= bytes_.size() && bytes_.size() - pos_ >= n; }

  bool SeekTag(std::string_view tag) {
    for (size_t i = pos_; i + 4 <= bytes_.size(); ++i) {
      if (std::memcmp(bytes_.data() + i, tag.data(), 4) == 0) {
        pos_ = i;
        return true;
      }
    }
    return false;
  }

  // Finds the next "data" chunk; its length must fit in the file.
  std::optional<uint32_t> DataChunk() {
    // On success the position stands on the first payload byte, where Words and the raw copy start
    // reading.
    if (!SeekTag("data") || !Has(8)) return std::nullopt;
    const uint32_t length = U32(bytes_.data() + pos_ + 4);
    pos_ += 8;
    if (!Has(length)) return std::nullopt;
    return length;
  }

  // Does no bounds check of its own: the caller must know that 4 * count bytes remain.
  std::vector<int32_t> Words(uint32_t count) {
    std::vector<int32_t> words(count);
    for (uint32_t i = 0; i < count; ++i) words[i] = static_cast<int32_t>(U32(bytes_.data() + pos_ + 4 * i));
    pos_ += 4 * static_cast<size_t>(count);
    return words;
  }

  bool Block(uint32_t code, ForceEffectDescription& d) {
    if (code == 0) return true;
    if (code != kBlockAxes && code != kBlockDirections && code != kBlockEnvelope && code != kBlockTypeSpecific)
      return false;
    const auto length = DataChunk();
    if (!length) return false;
    switch (code) {
      case kBlockAxes:
      case kBlockDirections:
        // Only whole words are taken: a length of 10 gives two words, and the two bytes left are
        // skipped by the next tag search.
        if (const uint32_t n = *length / 4; n > 0) (code == kBlockAxes ? d.axes : d.directions) = Words(n);
        return true;
      case kBlockEnvelope: {
        // Lengths 0 to 11 give 0 and no envelope, 12 to 27 give 1, and longer ones are refused.
        // The sum is 64-bit so that a length near the 32-bit limit does not wrap to 0.
        const uint32_t k = static_cast<uint32_t>((static_cast<uint64_t>(*length) + 4) / 16);
        if (k > 1) return false;
        if (k == 1) {
          // A length of 12 also counts as one envelope, yet four words are read, so the full 16
          // bytes are checked again.
          if (!Has(16)) return false;
          const auto w = Words(4);
          d.envelope = EffectEnvelope{static_cast<uint32_t>(w[0]), static_cast<uint32_t>(w[1]),
                                      static_cast<uint32_t>(w[2]), static_cast<uint32_t>(w[3])};
        }
        return true;
      }
      default:
        d.typeSpecific.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                              bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + *length));
        pos_ += *length;
        return true;
    }
  }

  // Held by reference: the bytes must outlive the reader.
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// On false, effects may already hold the descriptions parsed before the bad one; LoadFile drops
// them.
bool ReadEffects(const std::vector<uint8_t>& bytes, std::vector<ForceEffectDescription>& effects) {
  EffectFileReader reader(bytes);
  const size_t count = reader.CountTag("LIST");
  if (count == 0 || !reader.Header()) return false;
  for (size_t i = 0; i < count; ++i) {
    ForceEffectDescription d;
    if (!reader.Effect(d)) return false;
    effects.push_back(std::move(d));
  }
  return true;
}

void PutWords(ForceEffectDescription& d, std::initializer_list<int32_t> words) {
  d.typeSpecific.assign(words.size() * 4, 0);
  d.typeSpecificSize = static_cast<uint32_t>(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) d.SetTypeSpecificWord(i++, w);
}

}  // namespace

EffectAxes ShockDirection(float angle) {
  constexpr float kQuarterPi = static_cast<float>(M_PI / 4);
  constexpr float kTwoPi = static_cast<float>(2 * M_PI);
  // Values far outside one turn would never come back by single turns; non-finite ones read as 0.
  if (!std::isfinite(angle)) angle = 0.0f;
  if (std::fabs(angle) > 1000.0f) angle = std::fmod(angle, kTwoPi);
  while (angle >= kTwoPi) angle -= kTwoPi;
  while (angle < -kQuarterPi) angle += kTwoPi;
  static constexpr EffectAxes kPoints[] = {{{-1, 0}}, {{-1, 1}}, {{0, 1}}, {{1, 1}},
                                           {{1, 0}},  {{1, -1}}, {{0, -1}}, {{-1, -1}}};
  // Upper bounds, each excluded from its own sector. An angle of -2.0 becomes about 4.28, passes
  // 5π/4 (3.93), stays below 3π/2 (4.71) and so picks entry 5, {1, -1}.
  static constexpr float kThresholds[] = {
      static_cast<float>(M_PI / 4),     static_cast<float>(M_PI / 2),     static_cast<float>(3 * M_PI / 4),
      static_cast<float>(M_PI),         static_cast<float>(5 * M_PI / 4), static_cast<float>(3 * M_PI / 2),
      static_cast<float>(7 * M_PI / 4), static_cast<float>(2 * M_PI)};
  for (size_t i = 0; i < 8; ++i)
    if (angle < kThresholds[i]) return kPoints[i];
  return kPoints[7];
}

int32_t CForceEffectFiles::LoadFile(const char* path) {
  if (!path || access(path, R_OK) != 0) {
    DebugPrintf("CForceEffectFiles::LoadFile(%s): cannot open the file", path ? path : "(null)");
    return -1;
  }
  // Taken before the read, so a file that fails to parse still uses up an id and the ids can have
  // gaps.
  const int32_t id = nextId_++;
  const auto bytes = ReadWholeFile(path);
  std::vector<ForceEffectDescription> effects;
  if (!bytes || !ReadEffects(*bytes, effects)) {
    DebugPrintf("CForceEffectFiles::LoadFile(%s): %s", path, bytes ? "not a force-feedback effect file" : "read failed");
    return -1;
  }
  effects_[id] = std::move(effects);
  return id;
}

int32_t CForceEffectFiles::CreateBuiltIn(int32_t type, int32_t a, float b) {
  if (type != kBuiltInCentrage && type != kBuiltInShock) return -1;
  ForceEffectDescription d;
  d.duration = 0xFFFFFFFF;
  d.gain = 10000;
  d.triggerButton = 0xFFFFFFFF;
  d.axisCount = 2;
  d.axes = {0, 4};
  if (type == kBuiltInCentrage) {
    d.type = EffectTypeGuid(kEffectSpring);
    std::strcpy(d.name, "Centrage");
    d.flags = kEffectObjectOffsets | kEffectSpherical;
    d.directions = {0, 0};
    // Two equal groups of six words, one for each of the two axes, with the coefficient in second
    // and third place.
    PutWords(d, {0, a, a, 10000, 10000, 0, 0, a, a, 10000, 10000, 0});
  } else {
    d.type = EffectTypeGuid(kEffectConstantForce);
    std::strcpy(d.name, "Shock");
    d.flags = kEffectObjectOffsets | kEffectCartesian;
    const EffectAxes direction = ShockDirection(b);
    d.directions = {direction.values[0], direction.values[1]};
    // Negated as unsigned because the lowest int32_t has no positive counterpart: 5000 gives
    // -5000, and the lowest value gives itself.
    PutWords(d, {static_cast<int32_t>(0u - static_cast<uint32_t>(a))});
  }
  const int32_t id = nextId_++;
  effects_[id].push_back(std::move(d));
  return id;
}

// The pointer stays good while other ids come and go, as map nodes do not move, but ends with
// Unload of this id.
std::vector<ForceEffectDescription>* CForceEffectFiles::Find(int32_t id) {
  const auto it = effects_.find(id);
  return it == effects_.end() ? nullptr : &it->second;
}

void CForceEffectFiles::Unload(int32_t id) { effects_.erase(id); }
