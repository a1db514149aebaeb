#pragma once
#include <cstddef>
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DOGroupMembers;

// Walks a group's members in order; with unique set, a run of equal handles counts once (the group must
// then be sorted).
class GroupIterator {
 public:
  enum SeekMode : std::uint32_t { SEEK_TO_BEGIN = 0, SEEK_TO_END = 1, SEEK_TO_NEXT = 2 };

  GroupIterator(DOGroupMembers& oMembers, bool bUnique);

  // Past the end, SEEK_TO_NEXT leaves the warning "beyond end" and answers false.
  bool Seek(std::uint32_t ulMode);
  bool EndReached() const;
  // At the end: the warning "beyond end" and INVALID_DOHANDLE.
  DOHandle GetCurrent();

 private:
  DOGroupMembers& m_oMembers;
  std::size_t m_uiPosition = 0;
  bool m_bUnique;
};
