#include "ObjDup/GroupIterator.h"

#include "ObjDup/DOGroupMembers.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

GroupIterator::GroupIterator(DOGroupMembers& oMembers, bool bUnique) : m_oMembers(oMembers), m_bUnique(bUnique) {
  if (m_bUnique) SYSTEMCHECK_TEXT(m_oMembers.IsSorted(), "m_refDOGroup->IsSorted()");
}

bool GroupIterator::IsSorted() { return m_oMembers.IsSorted(); }

bool GroupIterator::EndReached() { return m_uiPosition >= m_oMembers.GetSize(); }

bool GroupIterator::Seek(std::uint32_t ulMode) {
  switch (ulMode) {
    case SEEK_TO_BEGIN:
      m_uiPosition = 0;
      return true;
    case SEEK_TO_END:
      m_uiPosition = m_oMembers.GetSize();
      return true;
    case SEEK_TO_NEXT: {
      if (EndReached()) {
        SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
        return false;
      }
      const auto& vMembers = m_oMembers.GetMembers();
      const DOHandle dohCurrent = vMembers[m_uiPosition++];
      if (m_bUnique)
        while (m_uiPosition < vMembers.size() && vMembers[m_uiPosition] == dohCurrent) ++m_uiPosition;
      return true;
    }
    default:
      SYSTEMCHECK_TEXT(false, "false");
      return false;
  }
}

std::uint32_t GroupIterator::GetCurrent() {
  if (EndReached()) {
    SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
    return INVALID_DOHANDLE;
  }
  return m_oMembers.Read(m_uiPosition);
}
