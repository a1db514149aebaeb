/*
 * Checks the two fuzzy shapes, the trapeze and the simple interval, at and around their corners.
 * Table rows go through one helper that asks a shape for both its degree of membership and whether
 * the value lies in its range. The two answers differ at the foot of a slope, where the degree is
 * 0 but the value is still inside. The last test covers copying a shape's name into a buffer of
 * limited size.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "ai/TFuzzyProperty.h"

namespace {

struct MembershipCase {
  const char* what;
  float x;
  float membership;
  bool in;
};

// Besides the expected values, each row checks that the degree stays within 0 to 1, which the
// approximate float comparison alone would not guarantee.
void ExpectCases(const TFuzzyProperty& shape, std::initializer_list<MembershipCase> cases) {
  for (const MembershipCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(shape.Membership(c.x), c.membership);
    EXPECT_EQ(shape.IsIn(c.x), c.in);
    EXPECT_GE(shape.Membership(c.x), 0.0f);
    EXPECT_LE(shape.Membership(c.x), 1.0f);
  }
}

// On the rise 15 gives (15 - 10) / (20 - 10) = 0.5; on the fall 45 gives (50 - 45) / (50 - 30) =
// 0.25.
TEST(FuzzyShapes, TrapezeRisesHoldsAndFalls) {
  ExpectCases(TFuzzyTrapeze(10, 20, 30, 50, "mid"), {
                                                        {"below a", 9.0f, 0.0f, false},
                                                        {"at a", 10.0f, 0.0f, true},
                                                        {"on the rise", 15.0f, 0.5f, true},
                                                        {"at b", 20.0f, 1.0f, true},
                                                        {"on the top", 25.0f, 1.0f, true},
                                                        {"at c", 30.0f, 1.0f, true},
                                                        {"on the fall", 45.0f, 0.25f, true},
                                                        {"at d", 50.0f, 0.0f, true},
                                                        {"above d", 51.0f, 0.0f, false},
                                                    });
}

// With a equal to b the rise has no width, and the slope formula would divide 0 by 0 at the edge.
// The degree there must be the full 1.
TEST(FuzzyShapes, TrapezeWithAVerticalLeftEdge) {
  ExpectCases(TFuzzyTrapeze(0, 0, 20, 40, "low"), {
                                                      {"just below", -0.5f, 0.0f, false},
                                                      {"at the edge", 0.0f, 1.0f, true},
                                                      {"top end", 20.0f, 1.0f, true},
                                                      {"half way down", 30.0f, 0.5f, true},
                                                      {"at d", 40.0f, 0.0f, true},
                                                      {"past d", 40.5f, 0.0f, false},
                                                  });
}

TEST(FuzzyShapes, TrapezeWithFarCornersNeitherOverflowsNorLeavesTheUnitRange) {
  // The distance from lo to 0 is 2147483648, one more than int32_t can hold, so corner differences
  // cannot be taken in that type.
  const int32_t lo = std::numeric_limits<int32_t>::min();
  const int32_t hi = std::numeric_limits<int32_t>::max();
  ExpectCases(TFuzzyTrapeze(lo, 0, 0, hi, "wide"), {
                                                       {"middle", 0.0f, 1.0f, true},
                                                       {"half way up", lo / 2.0f, 0.5f, true},
                                                       {"half way down", hi / 2.0f, 0.5f, true},
                                                   });
}

TEST(FuzzyShapes, SimpleIntervalIsCrisp) {
  ExpectCases(TFuzzyInterval(10, 20, "band"), {
                                                  {"just below", 9.9f, 0.0f, false},
                                                  {"low bound", 10.0f, 1.0f, true},
                                                  {"inside", 15.5f, 1.0f, true},
                                                  {"high bound", 20.0f, 1.0f, true},
                                                  {"just above", 20.1f, 0.0f, false},
                                              });
}

TEST(FuzzyShapes, GetNameCopiesTheNameOrUnnamedWithinTheBuffer) {
  char buffer[32];
  // The result counts the terminator: 7 letters and 1 make 8. An unnamed shape returns 0 even
  // though it writes UNNAMED.
  EXPECT_EQ(TFuzzyInterval(0, 1, "lifelow").GetName(buffer, sizeof buffer), 8);
  EXPECT_STREQ(buffer, "lifelow");
  EXPECT_EQ(TFuzzyTrapeze(0, 1, 2, 3, nullptr).GetName(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "UNNAMED");
  EXPECT_EQ(TFuzzyTrapeze(0, 1, 2, 3, nullptr).Name(), nullptr);

  char small[5] = "xxxx";
  // Given a size of 4, three letters and the terminator fit. The result is still the full 8, so a
  // caller can detect the cut by comparing it with the size.
  EXPECT_EQ(TFuzzyInterval(0, 1, "lifelow").GetName(small, 4), 8);
  EXPECT_STREQ(small, "lif");
  EXPECT_EQ(TFuzzyInterval(0, 1, "lifelow").GetName(small, 0), 8);
  EXPECT_STREQ(small, "lif") << "a zero-sized buffer is left alone";
}

}  // namespace
