/*
 * Hands out consecutive IDs from the range given to Init. m_idNext is the next free ID and m_idEnd
 * is one past the last, so equal values mean that nothing is left.
 */
#include "Utility/IDGenerator.h"

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

void IDGenerator::Init(std::uint32_t idFirst, std::uint32_t idLast) {
  // One past the last ID must fit, and an inverted range has nothing to give.
  if (!SYSTEMCHECK(idLast <= MAXID, "idLast<=MAXID") || idLast < idFirst) {
    m_idNext = m_idEnd = 0;
    return;
  }
  m_idNext = idFirst;
  m_idEnd = idLast + 1;
}

bool IDGenerator::Allocate(std::uint32_t uiCount, std::uint32_t& idFirst, std::uint32_t& idLast) {
  if (uiCount > GetNbAvailable()) {
    SystemError::SetLast(SYSTEMERROR_GEN_OUT_OF_ID);
    return false;
  }
  // With m_idNext at 10, a count of 3 gives 10 to 12 and leaves 13 as the next ID.
  idFirst = m_idNext;
  idLast = m_idNext + uiCount - 1;
  m_idNext += uiCount;
  return true;
}

bool IDGenerator::AllocateOne(std::uint32_t& id) {
  std::uint32_t idLast = 0;
  if (!Allocate(1, id, idLast)) return false;
  SYSTEMCHECK(id == idLast, "idFirst==idLast");
  return true;
}
