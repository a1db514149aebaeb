/*
 * Exercises the doubly linked lists: TKeyedList and TKeyedList16, which refuse a key already
 * present, and TList, which accepts repeated values. Values reads a list forwards, and
 * ExpectConsistent checks its links after changes. In both kinds Remove returns the node that
 * followed the removed one, so a caller can go on walking from there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/TKeyedList.h"
#include "core/TList.h"

namespace {

// Works on any list with a head whose nodes carry next and value.
template <class L>
std::vector<int> Values(const L& list) {
  std::vector<int> out;
  for (auto* n = list.head; n; n = n->next) out.push_back(n->value);
  return out;
}

// Checks that neighbours point at each other, that the node without a successor is the tail and
// that count matches the walk. An empty list must have both ends null.
template <class L>
void ExpectConsistent(const L& list) {
  int forward = 0;
  for (auto* n = list.head; n; n = n->next) {
    if (n->next) {
      EXPECT_EQ(n->next->prev, n);
    } else {
      EXPECT_EQ(n, list.tail);
    }
    ++forward;
  }
  EXPECT_EQ(forward, list.count);
  EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
  if (list.head) {
    EXPECT_EQ(list.head->prev, nullptr);
  }
}

TEST(TKeyedList, KeepsInsertionOrderAndRefusesDuplicates) {
  TKeyedList<int> list;
  ASSERT_NE(list.InsertUnique(TNameKey{1, 0}, 10), nullptr);
  ASSERT_NE(list.InsertUnique(TNameKey{2, 0}, 20), nullptr);
  ASSERT_NE(list.InsertUnique(TNameKey{3, 0}, 30), nullptr);
  // A refused duplicate returns null and leaves the stored 10 in place.
  EXPECT_EQ(list.InsertUnique(TNameKey{1, 0}, 99), nullptr);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(Values(list), (std::vector<int>{10, 20, 30}));
  ExpectConsistent(list);
}

TEST(TKeyedList, KeysDifferingOnlyInTheHighWordAreDistinct) {
  TKeyedList<int> list;
  ASSERT_NE(list.InsertUnique(TNameKey{5, 1}, 1), nullptr);
  ASSERT_NE(list.InsertUnique(TNameKey{5, 2}, 2), nullptr);
  EXPECT_EQ(list.Find(TNameKey{5, 2})->value, 2);
  EXPECT_EQ(list.Find(TNameKey{5, 3}), nullptr);
  // The first part of a TNameKey is the low word: 0x100000005 is high word 1 and low word 5, the
  // same key as {5, 1}.
  EXPECT_EQ(list.Find(uint64_t{0x100000005})->value, 1);
}

TEST(TKeyedList, RemoveReturnsTheFollowingNodeInEveryOrder) {
  const std::vector<std::vector<uint32_t>> orders = {{1, 2, 3}, {3, 2, 1}, {2, 1, 3}, {2, 3, 1}, {1, 3, 2}};
  for (const auto& order : orders) {
    TKeyedList<int> list;
    for (uint32_t k = 1; k <= 3; ++k) list.InsertUnique(TNameKey{k, 0}, static_cast<int>(k));
    for (uint32_t k : order) {
      // Must be read before Remove, which takes the node out of the list.
      auto* following = list.Find(TNameKey{k, 0})->next;
      EXPECT_EQ(list.Remove(TNameKey{k, 0}), following);
      ExpectConsistent(list);
    }
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.count, 0);
  }
}

TEST(TKeyedList, RemoveMiddleAndTail) {
  TKeyedList<int> list;
  for (uint32_t k = 1; k <= 3; ++k) list.InsertUnique(TNameKey{k, 0}, static_cast<int>(k));
  auto* c = list.Find(TNameKey{3, 0});
  EXPECT_EQ(list.Remove(TNameKey{2, 0}), c);
  EXPECT_EQ(list.Remove(TNameKey{3, 0}), nullptr);
  EXPECT_EQ(list.head, list.tail);
  EXPECT_EQ(list.head->value, 1);
  // Null is also the answer for an unknown key, just as for a removed tail; the unchanged count
  // tells the two apart.
  EXPECT_EQ(list.Remove(TNameKey{9, 0}), nullptr);
  EXPECT_EQ(list.count, 1);
}

TEST(TKeyedList, ClearedListIsReusable) {
  TKeyedList<int> list;
  // Clearing a list that never held anything is allowed.
  list.Clear();
  list.InsertUnique(TNameKey{1, 0}, 1);
  list.Clear();
  EXPECT_EQ(list.count, 0);
  // The key is free again once its node has been cleared.
  EXPECT_NE(list.InsertUnique(TNameKey{1, 0}, 2), nullptr);
  EXPECT_EQ(Values(list), std::vector<int>{2});
}

TEST(TKeyedList16, KeyedBySignedNumbers) {
  TKeyedList16<int> list;
  EXPECT_NE(list.InsertUnique(int16_t{-1}, 5), nullptr);
  EXPECT_EQ(list.InsertUnique(int16_t{-1}, 6), nullptr);
  EXPECT_NE(list.InsertUnique(int16_t{7}, 7), nullptr);
  // Removing -1 hands back its successor, the node keyed 7.
  EXPECT_EQ(list.Remove(int16_t{-1})->value, 7);
  ExpectConsistent(list);
}

TEST(TList, AppendsDuplicatesAndResets) {
  TList<int> list;
  list.Append(4);
  list.Append(4);
  list.Append(5);
  EXPECT_EQ(Values(list), (std::vector<int>{4, 4, 5}));
  ExpectConsistent(list);
  EXPECT_EQ(list.Reset(), 1);
  EXPECT_EQ(list.count, 0);
  list.Append(1);
  EXPECT_EQ(Values(list), std::vector<int>{1});
}

// Removal goes by node, not by value. From 1, 2, 3, 4 it takes out 2, then the tail 4, then the
// head 1, and at last the sole remaining node, which must leave both ends null.
TEST(TList, RemoveUnlinksHeadMiddleAndTail) {
  TList<int> list;
  for (int v : {1, 2, 3, 4}) list.Append(v);
  EXPECT_EQ(list.Remove(list.head->next)->value, 3);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
  ExpectConsistent(list);
  EXPECT_EQ(list.Remove(list.tail), nullptr);
  EXPECT_EQ(list.Remove(list.head)->value, 3);
  EXPECT_EQ(Values(list), std::vector<int>{3});
  ExpectConsistent(list);
  EXPECT_EQ(list.Remove(list.head), nullptr);
  ExpectConsistent(list);
}

}  // namespace
