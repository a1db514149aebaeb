#pragma once
#include <cstdint>
#include <vector>

#include "ObjDup/StationIterator.h"

// The union of several sorted station walks, in ascending order, each value once. Sub-iterators may be
// null (they add nothing); owned ones are deleted with the merging iterator. Value 0 means the end.
class MultipleIteratorsIterator : public StationIterator {
 public:
  explicit MultipleIteratorsIterator(int iNbIterators);
  // The same sub-iterators, none owned, rewound.
  MultipleIteratorsIterator(const MultipleIteratorsIterator& other);
  MultipleIteratorsIterator& operator=(const MultipleIteratorsIterator&) = delete;
  ~MultipleIteratorsIterator() override;

  // A sub-iterator must be sorted; a position out of range is a failed check and changes nothing.
  void SetIterator(int iIndex, StationIterator* pIterator, bool bOwned);
  StationIterator* GetIterator(int iIndex) const;

  std::uint32_t GetCurrent() override;
  bool EndReached() override { return m_ulCurrent == 0; }
  bool IsSorted() override { return true; }
  bool Seek(std::uint32_t ulKind) override;

  // The space IDs the table filled the positions from, kept for their release.
  std::vector<std::uint32_t>& GetSpaceIDs() { return m_vSpaceIDs; }

 private:
  void FindMinimum();

  int m_iNbIterators;
  std::vector<StationIterator*> m_vIterators;
  std::vector<bool> m_vOwned;
  std::uint32_t m_ulCurrent = 0;
  std::vector<std::uint32_t> m_vSpaceIDs;
};
