/*
 * Checks who owns and deletes items held in a keyed collection, in a store with selections over
 * it, and in reference-counted objects. The fixture fills a collection with heap items under keys
 * 3, 7 and 9. An iterator holds the item it stands on, so a removal of that item either fails at
 * once or waits, as the caller asks. Static and per-object markers tell when a destructor has run,
 * and the trace capture shows failed checks.
 */
#include "Utility/Collection.h"

#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Utility/PtrSelection.h"
#include "Utility/RefCountedObject.h"
#include "Utility/Store.h"

namespace {

// Counts the living items, so that tests see who deletes what.
struct Item {
  explicit Item(int iValue) : iValue(iValue) { ++s_iLiving; }
  ~Item() { --s_iLiving; }
  int iValue;
  static inline int s_iLiving = 0;
};

class CollectionOf3_7_9 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i : {3, 7, 9}) m_oCollection.Insert(std::uint32_t(i), new Item(i));
  }
  Collection<Item> m_oCollection;
};

TEST_F(CollectionOf3_7_9, AnItemUnderAnIteratorCannotBeRemoved) {
  CollectionIterator<Item> it(m_oCollection);
  it.Seek(Iterator<Item>::SEEK_TO_NEXT);
  ASSERT_EQ(it.GetCurrent()->iValue, 7);
  // With false as second argument the removal does not wait: the iterator stands on 7, so it fails
  // at once and the item stays.
  EXPECT_FALSE(m_oCollection.Remove(7, false));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_ITEM_IN_USE);
  // The pointer is fetched before the removal, because the key no longer leads to the item
  // afterwards.
  Item* pNine = m_oCollection.Find(9);
  EXPECT_TRUE(m_oCollection.Remove(9, false));
  delete pNine;  // a plain collection does not delete what it gives up
  // With 9 gone, the step from 7 reaches the end and also lets go of 7, which can then be removed.
  it.Seek(Iterator<Item>::SEEK_TO_NEXT);
  EXPECT_TRUE(it.EndReached());
  Item* pSeven = m_oCollection.Find(7);
  EXPECT_TRUE(m_oCollection.Remove(7, false));
  delete pSeven;
}

TEST_F(CollectionOf3_7_9, WalksInKeyOrderAndReportsTheEnd) {
  CollectionIterator<Item> it(m_oCollection);
  EXPECT_TRUE(it.IsSorted());
  std::vector<int> vSeen;
  for (; !it.EndReached(); it.Seek(Iterator<Item>::SEEK_TO_NEXT)) vSeen.push_back(it.GetCurrent()->iValue);
  EXPECT_EQ(vSeen, (std::vector<int>{3, 7, 9}));
  // Cleared first, so that the code read below can only come from the call under test.
  SystemError::ClearLast();
  EXPECT_EQ(it.GetCurrent(), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
  SystemError::ClearLast();
  EXPECT_FALSE(it.Seek(Iterator<Item>::SEEK_TO_NEXT));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_BEYOND_END);
  it.Seek(Iterator<Item>::SEEK_TO_BEGIN);
  EXPECT_EQ(it.GetCurrent()->iValue, 3);
  // An iterator at its end stands on nothing.
  it.Seek(Iterator<Item>::SEEK_TO_END);
  Item* pThree = m_oCollection.Find(3);
  EXPECT_TRUE(m_oCollection.Remove(3, false));
  delete pThree;
}

TEST_F(CollectionOf3_7_9, KeysAbsentAndDuplicated) {
  EXPECT_FALSE(m_oCollection.Remove(4, false));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_ITEM_NOT_FOUND);
  EXPECT_EQ(m_oCollection.Find(4), nullptr);
  // This item lives on the stack, so the refused insertion must leave it out: the collection
  // deletes what it still holds when it is destroyed.
  Item oExtra(0);
  EXPECT_FALSE(m_oCollection.Insert(3, &oExtra));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_DUPLICATED_KEY);
  EXPECT_EQ(m_oCollection.Find(3)->iValue, 3);
}

TEST(Collection, DestroyingItDeletesItsItems) {
  const int iBefore = Item::s_iLiving;
  {
    Collection<Item> oCollection;
    oCollection.Insert(1, new Item(1));
    oCollection.Insert(2, new Item(2));
    EXPECT_EQ(Item::s_iLiving, iBefore + 2);
  }
  EXPECT_EQ(Item::s_iLiving, iBefore);
}

TEST_F(CollectionOf3_7_9, ARemoverWaitsUntilAnotherThreadsIteratorMovesOn) {
  std::atomic<bool> bOnSeven{false}, bRemoved{false};
  std::atomic<bool> bMoveOn{false};
  std::thread walker([&] {
    CollectionIterator<Item> it(m_oCollection);
    it.Seek(Iterator<Item>::SEEK_TO_NEXT);
    // Set only once the iterator stands on 7, so the remover cannot start before the item is held.
    bOnSeven = true;
    while (!bMoveOn) std::this_thread::yield();
    EXPECT_FALSE(bRemoved.load());
    it.Seek(Iterator<Item>::SEEK_TO_NEXT);
  });
  while (!bOnSeven) std::this_thread::yield();
  std::thread remover([&] {
    Item* pSeven = m_oCollection.Find(7);
    EXPECT_TRUE(m_oCollection.Remove(7, true));
    bRemoved = true;
    delete pSeven;
  });
  // Gives the remover time to reach its wait while the walker still holds 7.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  bMoveOn = true;
  walker.join();
  remover.join();
  EXPECT_TRUE(bRemoved);
  EXPECT_FALSE(m_oCollection.Contains(7));
}

TEST(Store, RemovingFromTheStoreRemovesFromItsSelectionsAndDeletes) {
  const int iBefore = Item::s_iLiving;
  {
    Store<Item> oStore;
    // Declared after the store, so it is destroyed before the store it refers to.
    PtrSelection<Item> oSelection(oStore);
    EXPECT_EQ(&oSelection.GetStore(), &oStore);
    for (int i : {1, 2, 3}) oStore.Insert(std::uint32_t(i), new Item(i));
    oSelection.Insert(2, oStore.Find(2));
    oSelection.Insert(3, oStore.Find(3));
    EXPECT_TRUE(oStore.Remove(2, false));
    EXPECT_FALSE(oSelection.Contains(2));
    // Three items were inserted and the removal deleted one, so two more live than before.
    EXPECT_EQ(Item::s_iLiving, iBefore + 2);
    {
      // A selection that goes away deletes nothing.
      PtrSelection<Item> oOther(oStore);
      oOther.Insert(1, oStore.Find(1));
    }
    EXPECT_EQ(oStore.Find(1)->iValue, 1);
  }
  EXPECT_EQ(Item::s_iLiving, iBefore);
}

struct Shared : RefCountedObject {
  explicit Shared(bool& bDeleted) : bDeleted(bDeleted) {}
  ~Shared() override { bDeleted = true; }
  bool& bDeleted;
};

TEST(RefCountedObject, TheLastReleaseDeletes) {
  bool bDeleted = false;
  Shared* pShared = new Shared(bDeleted);
  // The count goes from 1 at creation to 2 here, back to 1 at the first release, and to 0 at the
  // second, which deletes.
  pShared->AddRef();
  pShared->Release();
  EXPECT_FALSE(bDeleted);
  pShared->Release();
  EXPECT_TRUE(bDeleted);
}

TEST(RefCountedObject, ADirectDeleteOfAnUnsharedObjectPassesItsCheck) {
  netduptest::TraceCapture capture;
  bool bDeleted = false;
  delete new Shared(bDeleted);
  EXPECT_TRUE(bDeleted);
  EXPECT_EQ(capture.Count("m_oRefCount.GetRefCount()==1"), 0u);
  // A shared one deleted directly is a failed check.
  Shared* pShared = new Shared(bDeleted);
  pShared->AddRef();
  delete pShared;
  // The count was 2 at the delete, so the check is traced once.
  EXPECT_EQ(capture.Count("m_oRefCount.GetRefCount()==1 : System check failed"), 1u);
}

}  // namespace
