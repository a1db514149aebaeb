/*
 * Walks the members of a group by position, optionally giving equal neighbours just once. It works
 * on a member list passed in, or on a group looked up by handle and held through a DORef. The list
 * is not copied, so the end is judged by its size at the moment of asking. A group that cannot be
 * found behaves as an empty one.
 */
#include "ObjDup/GroupIterator.h"

#include "ObjDup/DOGroup.h"
#include "ObjDup/DOGroupMembers.h"
#include "ObjDup/DORef.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

GroupIterator::GroupIterator(DOGroupMembers& oMembers, bool bUnique) : m_pMembers(&oMembers), m_bUnique(bUnique) {
  // Unique walks need a sorted list because only neighbours are compared: 5, 7, 5 would give 5
  // twice.
  if (m_bUnique) SYSTEMCHECK(m_pMembers->IsSorted(), "m_refDOGroup->IsSorted()");
}

GroupIterator::GroupIterator(DuplicatedObjectStore* pStore, DOHandle dohGroup, bool bUnique)
    : m_pGroup(std::make_unique<DORef<DOGroup>>(pStore, dohGroup)), m_pMembers(nullptr), m_bUnique(bUnique) {
  // m_pMembers points into the group, so m_pGroup must live as long as the iterator uses it. It
  // stays null when the handle finds no group, and the other methods test for that.
  if (DOGroup* pGroup = m_pGroup->Get()) m_pMembers = &pGroup->members;
  if (m_bUnique && m_pMembers != nullptr) SYSTEMCHECK(m_pMembers->IsSorted(), "m_refDOGroup->IsSorted()");
}

GroupIterator::~GroupIterator() = default;

bool GroupIterator::IsSorted() { return m_pMembers == nullptr || m_pMembers->IsSorted(); }

bool GroupIterator::EndReached() { return m_pMembers == nullptr || m_uiPosition >= m_pMembers->GetSize(); }

bool GroupIterator::Seek(std::uint32_t ulMode) {
  switch (ulMode) {
    case SEEK_TO_BEGIN:
      m_uiPosition = 0;
      return true;
    case SEEK_TO_END:
      m_uiPosition = m_pMembers != nullptr ? m_pMembers->GetSize() : 0;
      return true;
    // Stepping off the last member succeeds and leaves the walk at its end; only a further step
    // fails, with an error set.
    case SEEK_TO_NEXT: {
      if (EndReached()) {
        SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
        return false;
      }
      const auto& vMembers = m_pMembers->GetMembers();
      const DOHandle dohCurrent = vMembers[m_uiPosition++];
      // With members 5, 5, 7 and the position at 0, the step above moves to 1 and this loop on to
      // 2, the 7.
      if (m_bUnique)
        while (m_uiPosition < vMembers.size() && vMembers[m_uiPosition] == dohCurrent) ++m_uiPosition;
      return true;
    }
    default:
      SYSTEMCHECK(false, "false");
      return false;
  }
}

std::uint32_t GroupIterator::GetCurrent() {
  if (EndReached()) {
    SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
    return INVALID_DOHANDLE;
  }
  return m_pMembers->Read(m_uiPosition);
}
