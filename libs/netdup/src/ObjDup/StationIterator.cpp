/*
 * Walks a sorted list of distinct values by position, where the position equal to the list's size
 * means the end.
 */
#include "ObjDup/StationIterator.h"

#include <algorithm>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

StationListIterator::StationListIterator(std::vector<std::uint32_t> vValues) : m_vValues(std::move(vValues)) {
  // Sorting comes first because std::unique drops only neighbouring repeats: {7, 2, 7} becomes {2,
  // 7, 7}, then {2, 7}.
  std::sort(m_vValues.begin(), m_vValues.end());
  m_vValues.erase(std::unique(m_vValues.begin(), m_vValues.end()), m_vValues.end());
}

std::uint32_t StationListIterator::GetCurrent() {
  if (EndReached()) {
    SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
    return 0;
  }
  return m_vValues[m_uiPosition];
}

bool StationListIterator::Seek(std::uint32_t ulKind) {
  switch (ulKind) {
    case SEEK_TO_BEGIN:
      m_uiPosition = 0;
      return true;
    case SEEK_TO_END:
      m_uiPosition = m_vValues.size();
      return true;
    case SEEK_TO_NEXT:
      // At the end the position stays put, so a repeated SEEK_TO_NEXT keeps failing.
      if (EndReached()) {
        SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
        return false;
      }
      ++m_uiPosition;
      return true;
    default:
      SYSTEMCHECK(false, "false");
      return false;
  }
}
