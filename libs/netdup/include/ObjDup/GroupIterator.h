#pragma once
#include <cstddef>
#include <cstdint>

#include "ObjDup/DOHandle.h"
#include "ObjDup/StationIterator.h"

class DOGroupMembers;

// Walks a group's members in order; with unique set, a run of equal handles counts once (the group must
// then be sorted).
// A station group's walk is what a group-based duplication space hands out.
class GroupIterator : public StationIterator {
 public:
  GroupIterator(DOGroupMembers& oMembers, bool bUnique);

  // Past the end, SEEK_TO_NEXT leaves the warning "beyond end" and answers false.
  bool Seek(std::uint32_t ulMode) override;
  bool EndReached() override;
  // At the end: the warning "beyond end" and INVALID_DOHANDLE.
  std::uint32_t GetCurrent() override;
  bool IsSorted() override;

 private:
  DOGroupMembers& m_oMembers;
  std::size_t m_uiPosition = 0;
  bool m_bUnique;
};
