/*
 * Writes collision surfaces to bytes and parses them back, then damages good bytes and expects the
 * parser to refuse them. The round trip uses two pieces, so the second must be read from where the
 * first one ended. The refusals start from one serialized box, whose known layout lets a case
 * overwrite a field by its offset.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "phys/CompactSurface.h"
#include "tools/phyfixtures/PhyFixtures.h"

namespace {

std::vector<uint8_t> BoxBytes() { return phys::SerializeCompactSurface(phyfixtures::BoxSurface({-1, -2, -3}, {1, 2, 3})); }

// Copies the value in the machine's own byte order; at + 4 must not pass the end, as indexing a
// vector checks nothing.
void SetU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST(CompactSurface, RoundTripKeepsPiecesVerticesAndTriangles) {
  phys::CompactSurface two = phyfixtures::BoxSurface({0, 0, 0}, {1, 1, 1});
  two.pieces.push_back(phyfixtures::FloorSurface(2, 5).pieces[0]);
  const auto bytes = phys::SerializeCompactSurface(two);
  phys::CompactSurface back;
  ASSERT_TRUE(phys::ParseCompactSurface(bytes.data(), bytes.size(), &back));
  ASSERT_EQ(back.pieces.size(), 2u);
  EXPECT_EQ(back.pieces[0].vertices.size(), 8u);
  EXPECT_EQ(back.pieces[0].indices, two.pieces[0].indices);
  EXPECT_EQ(back.pieces[1].vertices[3].x, 2.0f);
  EXPECT_EQ(back.pieces[1].vertices[3].z, 5.0f);
}

TEST(CompactSurface, RejectsMalformedBytes) {
  // Layout of the box: tag 0, version 4, pieces 8, vertex count 12, vertices 16..111,
  // triangle count 112, indices from 116.
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  // Bytes 16..111 hold 8 vertices of 12 bytes, so valid indices run from 0 to 7 and 8 is the first
  // out of range.
  const Case cases[] = {
      {"bad tag", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"bad version", [](std::vector<uint8_t>& b) { SetU32(b, 4, 2); }},
      {"no pieces", [](std::vector<uint8_t>& b) { SetU32(b, 8, 0); }},
      {"piece count beyond the bytes", [](std::vector<uint8_t>& b) { SetU32(b, 8, 0x40000000); }},
      {"vertex count beyond the bytes", [](std::vector<uint8_t>& b) { SetU32(b, 12, 0xFFFFFFFF); }},
      {"no vertices", [](std::vector<uint8_t>& b) { SetU32(b, 12, 0); }},
      {"triangle count beyond the bytes", [](std::vector<uint8_t>& b) { SetU32(b, 112, 1000); }},
      {"index beyond its piece", [](std::vector<uint8_t>& b) { SetU32(b, 116, 8); }},
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"bytes left over", [](std::vector<uint8_t>& b) { b.push_back(0); }},
      {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so one case's damage cannot be what gets the next one refused.
    auto bytes = BoxBytes();
    c.damage(bytes);
    phys::CompactSurface out;
    EXPECT_FALSE(phys::ParseCompactSurface(bytes.data(), bytes.size(), &out)) << c.what;
  }
}

}  // namespace
