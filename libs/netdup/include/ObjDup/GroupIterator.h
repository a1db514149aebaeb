#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ObjDup/DOHandle.h"
#include "ObjDup/StationIterator.h"

class DOGroupMembers;
class DuplicatedObjectStore;
struct DOGroup;
template <class C>
class DORef;

// Walks a group's members in order; with unique set, a run of equal handles counts once (the group must
// then be sorted). A station group's walk is what a group-based duplication space hands out.
class GroupIterator : public StationIterator {
 public:
  GroupIterator(DOGroupMembers& oMembers, bool bUnique);
  // The group of the store with that handle, held for the walk's life. No such group ("object not found")
  // or another kind of object ("mismatched types"): a walk at its end at once.
  GroupIterator(DuplicatedObjectStore* pStore, DOHandle dohGroup, bool bUnique);
  ~GroupIterator() override;

  // Past the end, SEEK_TO_NEXT leaves the warning "beyond end" and answers false.
  bool Seek(std::uint32_t ulMode) override;
  bool EndReached() override;
  // At the end: the warning "beyond end" and INVALID_DOHANDLE.
  std::uint32_t GetCurrent() override;
  bool IsSorted() override;

 private:
  std::unique_ptr<DORef<DOGroup>> m_pGroup;
  DOGroupMembers* m_pMembers;
  std::size_t m_uiPosition = 0;
  bool m_bUnique;
};
