/*
 * Builds a whole effect file as a byte string in memory. EffectFile writes one fixed header per
 * FileEffect, followed by the optional DataChunk blocks, and every number goes through Put32.
 */
#pragma once
// Writer of force-feedback effect files (RIFF "FORC"), good and bad, for tests and fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Writes the low byte first whatever the host's byte order: 0x13541C20 becomes 20 1C 54 13.
inline void Put32(std::string& s, uint32_t v) {
  for (int b = 0; b < 4; ++b) s.push_back(static_cast<char>(v >> (8 * b)));
}

struct FileEffect {
  std::string name = "Bump";
  bool efctTag = true;
  uint32_t typeWord = 0x13541C20;
  uint32_t axisCount = 2;
  std::vector<int32_t> axes = {0, 4};
  std::vector<int32_t> directions = {1, 0};
  bool envelope = true;
  std::vector<int32_t> typeSpecific = {-3000};
  // Not tied to the size of typeSpecific, so a test can make the two disagree.
  uint32_t declaredTypeSpecificSize = 4;
  uint32_t typeSpecificLengthOverride = 0;  // a lying "data" length when non-zero
};

// An override of 0 means the true length, so {0, 4} gives the tag, the length 8 and 8 bytes of
// values.
inline std::string DataChunk(const std::vector<int32_t>& words, uint32_t lengthOverride = 0) {
  std::string s = "data";
  Put32(s, lengthOverride ? lengthOverride : static_cast<uint32_t>(words.size() * 4));
  for (int32_t w : words) Put32(s, static_cast<uint32_t>(w));
  return s;
}

inline std::string EffectFile(const std::vector<FileEffect>& effects, const char* form = "FORC") {
  std::string s = "RIFF";
  Put32(s, 0);
  s += form;
  for (const FileEffect& e : effects) {
    s += "LIST";
    Put32(s, 0);
    s += e.efctTag ? "efct" : "xxxx";
    std::string name = e.name;
    // Pads or cuts the name to exactly 64 bytes, keeping the later fields at fixed offsets.
    name.resize(64, '\0');
    s += name;
    Put32(s, 0);
    Put32(s, 0x12);                      // flags
    Put32(s, 500000);                    // duration
    Put32(s, 0);                         // sample period
    Put32(s, 10000);                     // gain
    Put32(s, 0xFFFFFFFF);                // trigger button
    Put32(s, 0);                         // trigger repeat
    Put32(s, e.axisCount);
    // Zero here goes with a chunk left out below; both tests must stay in step.
    Put32(s, e.axes.empty() ? 0 : 32);
    Put32(s, e.directions.empty() ? 0 : 64);
    Put32(s, e.envelope ? 128 : 0);
    Put32(s, e.declaredTypeSpecificSize);
    Put32(s, e.typeSpecific.empty() ? 0 : 256);
    Put32(s, 0);                         // start delay
    Put32(s, e.typeWord);
    s.append(12, '\0');
    if (!e.axes.empty()) s += DataChunk(e.axes);
    if (!e.directions.empty()) s += DataChunk(e.directions);
    if (e.envelope) s += DataChunk({1000, 2000, 3000, 4000});
    if (!e.typeSpecific.empty()) s += DataChunk(e.typeSpecific, e.typeSpecificLengthOverride);
  }
  return s;
}

}  // namespace testsupport
