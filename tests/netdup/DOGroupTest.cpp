/*
 * Exercises a sorted vector of handles that logs its own changes so that a master can bring
 * duplicas up to date. Add and Remove alter the vector and append records; Write then sends either
 * the whole vector (form byte 1) or the log alone (form byte 0), and Read applies what arrives.
 * Element reads are tracked too: the last one stays pending until a later change turns it into a
 * set record. Hand-built messages test what Read accepts and refuses, and an iterator walks the
 * result.
 */
#include "ObjDup/DOGroupMembers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ObjDup/GroupIterator.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"

namespace {

using Change = DOGroupMembers::Change;

// A pointer does not convert to a handle, so the braces pick the vector's range constructor, which
// makes one handle of each number.
std::vector<DOHandle> Handles(std::initializer_list<std::uint32_t> l) { return {l.begin(), l.end()}; }

// What a duplica makes of one update written by the master.
void Relay(DOGroupMembers& master, DOGroupMembers& duplica) {
  Message m;
  master.Write(m, false);
  EXPECT_TRUE(duplica.Read(m));
}

TEST(DOGroup, SortedAddsLogInsertsAndTheSetsOfWhatTheirSearchesRead) {
  DOGroupMembers g;
  for (std::uint32_t ul : {5u, 2u, 9u}) g.Add(ul);
  EXPECT_EQ(g.GetMembers(), Handles({2, 5, 9}));
  // Kind 11 records the position just after the inserted value: 9 goes in at index 2 and is logged
  // with 3. Kind 16 is a set, holding the value that stood at the index before the insert: 5 is at
  // 0 when 2 is added, and at 1 when 9 is added.
  EXPECT_EQ(g.GetLog(), (std::deque<Change>{{11, 1, 5, 1}, {16, 0, 5, 1}, {11, 1, 2, 1}, {16, 1, 5, 1}, {11, 3, 9, 1}}));
  EXPECT_EQ(g.GetPendingIndex(), 2);

  // Five records for three members: the update carries the whole vector and drops the pending access.
  Message m;
  g.Write(m, false);
  Message expected;
  expected.AddUChar(1).AddULong(3).AddULong(2).AddULong(5).AddULong(9);
  EXPECT_EQ(m.GetPayloadSize(), expected.GetPayloadSize());
  // The payload is 17 bytes, one for the form and four for each of four numbers. The buffer holds
  // four bytes more, which must match as well.
  EXPECT_EQ(0, std::memcmp(m.GetBuffer()->GetData(), expected.GetBuffer()->GetData(), expected.GetPayloadSize() + 4));
  EXPECT_TRUE(g.GetLog().empty());
  EXPECT_FALSE(g.HasPendingAccess());
}

TEST(DOGroup, DeltasTravelOnceTheLogIsShorterThanTheVectorAndDuplicasFollow) {
  DOGroupMembers master, duplica;
  for (std::uint32_t ul : {10u, 20u, 30u, 40u}) master.Add(ul);
  Relay(master, duplica);
  EXPECT_EQ(duplica.GetMembers(), master.GetMembers());

  // One removal after the update: the search leaves its last read pending, the erase settles it.
  EXPECT_TRUE(master.Remove(20));
  Message m;
  master.Write(m, false);
  std::uint8_t ucForm = 0xFF;
  m.ExtractUChar(ucForm);
  EXPECT_EQ(ucForm, 0);
  // Looking at the form byte moved the read position, and Read expects to start at that byte.
  m.Rewind();
  EXPECT_TRUE(duplica.Read(m));
  EXPECT_EQ(duplica.GetMembers(), Handles({10, 30, 40}));
  EXPECT_TRUE(master.Equals(duplica));
}

TEST(DOGroup, AForcedFullWriteKeepsTheNextRegularOneFullToo) {
  DOGroupMembers master, duplica;
  for (std::uint32_t ul = 1; ul <= 8; ++ul) master.Add(ul);
  Relay(master, duplica);
  const auto FormOfNext = [&](bool bForceFull) {
    Message m;
    master.Write(m, bForceFull);
    std::uint8_t uc = 0xFF;
    m.ExtractUChar(uc);
    m.Rewind();
    EXPECT_TRUE(duplica.Read(m));
    return uc;
  };
  // Each removal logs two records (the set its search left pending, the erase): shorter than the vector.
  master.Remove(8);
  EXPECT_EQ(FormOfNext(true), 1);
  master.Remove(7);
  // Two records against six members would otherwise go as a delta; the forced write before makes
  // this one full. That effect is then used up, so the next write, two records against five
  // members, has form 0.
  EXPECT_EQ(FormOfNext(false), 1);
  master.Remove(6);
  EXPECT_EQ(FormOfNext(false), 0);
  EXPECT_EQ(duplica.GetMembers(), Handles({1, 2, 3, 4, 5}));
}

TEST(DOGroup, RemovingAnAbsentMemberLogsNothingButLeavesItsLastReadPending) {
  DOGroupMembers g;
  g.Add(1);
  g.Add(2);
  const std::size_t uiLog = g.GetLog().size();
  EXPECT_FALSE(g.Remove(7));
  EXPECT_EQ(g.GetLog().size(), uiLog);
  // The search for 7 ended on the 2 at index 1.
  EXPECT_EQ(g.GetPendingIndex(), 1);
}

// Bytes from a peer that do not fit are refused without reading past them or growing the vector.
TEST(DOGroup, ReadRefusesCountsBeyondThePayloadAndChangesOutOfRange) {
  // Each row is read by a group of two members. In the row with many copies, position minus count
  // is 0xFFFFFFFF - 0xFFFFFFF0 = 15, so the copies would start past the end.
  const struct {
    const char* szName;
    void (*fBuild)(Message&);
  } cases[] = {
      {"full count beyond the payload", [](Message& m) { m.AddUChar(1).AddULong(1000).AddULong(1); }},
      {"log count beyond the payload", [](Message& m) { m.AddUChar(0).AddULong(0xFFFFFFFF); }},
      {"erase past the end", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(14).AddULong(5).AddULong(0).AddULong(1); }},
      {"insert past the end", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(11).AddULong(9).AddULong(3).AddULong(1); }},
      {"insert at position 0", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(11).AddULong(0).AddULong(3).AddULong(1); }},
      {"many copies", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(12).AddULong(0xFFFFFFFF).AddULong(3).AddULong(0xFFFFFFF0); }},
      {"unknown kind", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(99).AddULong(0).AddULong(3).AddULong(1); }},
      {"cut short", [](Message& m) { m.AddUChar(0).AddULong(1).AddUChar(8); }},
  };
  for (const auto& c : cases) {
    DOGroupMembers g;
    g.Add(1);
    g.Add(2);
    Message reset;
    // Takes the two adds out of the log, so that the last check sees only what a refused Read
    // might have logged.
    g.Write(reset, true);
    Message m;
    c.fBuild(m);
    EXPECT_FALSE(g.Read(m)) << c.szName;
    EXPECT_EQ(g.GetMembers(), Handles({1, 2})) << c.szName;
    EXPECT_TRUE(g.GetLog().empty()) << c.szName;
  }
}

TEST(DOGroup, AppliedLogKindsReachTheSameVector) {
  DOGroupMembers g;
  Message m;
  m.AddUChar(0).AddULong(6);
  const Change changes[] = {{8, 0, 4, 1}, {12, 3, 7, 2}, {16, 0, 1, 1}, {10, 0, 0, 1}, {13, 0, 0, 1}, {14, 0, 0, 1}};
  // Every kind travels with all four fields, even those it has no use for, so the reader can step
  // over records of equal size. The count of 6 written above must match the array.
  for (const Change& c : changes) m.AddUChar(c.ucKind).AddULong(c.ulIndex).AddULong(c.dohValue).AddULong(c.ulCount);
  // append 4 -> [4]; two 7s ending before position 3 -> [4,7,7]; set 0 -> [1,7,7]; remove last -> [1,7];
  // nothing; erase 0 -> [7]
  EXPECT_TRUE(g.Read(m));
  EXPECT_EQ(g.GetMembers(), Handles({7}));
  Message clear;
  clear.AddUChar(0).AddULong(1).AddUChar(15).AddULong(0).AddULong(0).AddULong(1);
  EXPECT_TRUE(g.Read(clear));
  EXPECT_EQ(g.GetSize(), 0u);
}

TEST(DOGroup, UniqueIterationSkipsRepeatsAndStopsAtTheEnd) {
  DOGroupMembers g;
  for (std::uint32_t ul : {5u, 2u, 2u}) g.Add(ul);
  EXPECT_EQ(g.GetMembers(), Handles({2, 2, 5}));
  for (const bool bUnique : {true, false}) {
    GroupIterator it(g, bUnique);
    std::vector<DOHandle> v;
    for (; !it.EndReached(); it.Seek(GroupIterator::SEEK_TO_NEXT)) v.push_back(it.GetCurrent());
    EXPECT_EQ(v, bUnique ? Handles({2, 5}) : Handles({2, 2, 5}));
    // The loop's own last step may have left an error, so it is cleared to show that this further
    // step sets the code itself.
    SystemError::ClearLast();
    EXPECT_FALSE(it.Seek(GroupIterator::SEEK_TO_NEXT));
    EXPECT_EQ(it.GetCurrent(), INVALID_DOHANDLE);
    EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
    it.Seek(GroupIterator::SEEK_TO_BEGIN);
    EXPECT_EQ(it.GetCurrent(), DOHandle(2));
  }
}

}  // namespace
