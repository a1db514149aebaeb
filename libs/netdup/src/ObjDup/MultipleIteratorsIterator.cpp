/*
 * Merges several sorted station walks into one ascending walk without repeats. The current value
 * is the smallest one the children stand on, and 0 marks that there is none. Seeking moves the
 * children themselves, so they should not be walked elsewhere at the same time.
 */
#include "ObjDup/MultipleIteratorsIterator.h"

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

MultipleIteratorsIterator::MultipleIteratorsIterator(int iNbIterators)
    : m_iNbIterators(iNbIterators > 0 ? iNbIterators : 0),
      m_vIterators(std::size_t(m_iNbIterators), nullptr),
      m_vOwned(std::size_t(m_iNbIterators), false) {
  Seek(SEEK_TO_BEGIN);
}

// The copy shares the children but owns none of them, so it must not be used after their owner
// deletes them. The seek below also rewinds them for the original.
MultipleIteratorsIterator::MultipleIteratorsIterator(const MultipleIteratorsIterator& other)
    : StationIterator(),
      m_iNbIterators(other.m_iNbIterators),
      m_vIterators(other.m_vIterators),
      m_vOwned(std::size_t(m_iNbIterators), false) {
  Seek(SEEK_TO_BEGIN);
}

MultipleIteratorsIterator::~MultipleIteratorsIterator() {
  for (std::size_t ui = 0; ui < m_vIterators.size(); ++ui)
    if (m_vOwned[ui]) delete m_vIterators[ui];
}

// The current value is not worked out again here: seek to the beginning once the iterators are
// set.
void MultipleIteratorsIterator::SetIterator(int iIndex, StationIterator* pIterator, bool bOwned) {
  if (!SYSTEMCHECK(iIndex >= 0 && iIndex < m_iNbIterators, "iIndex<m_iNbIterators")) return;
  SYSTEMCHECK(pIterator == nullptr || pIterator->IsSorted(), "pIterator->IsSorted()");
  if (m_vOwned[std::size_t(iIndex)]) delete m_vIterators[std::size_t(iIndex)];
  m_vIterators[std::size_t(iIndex)] = pIterator;
  m_vOwned[std::size_t(iIndex)] = bOwned;
}

StationIterator* MultipleIteratorsIterator::GetIterator(int iIndex) const {
  return iIndex >= 0 && iIndex < m_iNbIterators ? m_vIterators[std::size_t(iIndex)] : nullptr;
}

std::uint32_t MultipleIteratorsIterator::GetCurrent() {
  if (EndReached()) SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
  return m_ulCurrent;
}

// Children at 5, 3 and 3 give 3. The next step then moves both of the latter, and an exhausted
// child is skipped.
void MultipleIteratorsIterator::FindMinimum() {
  m_ulCurrent = 0;
  for (StationIterator* pIterator : m_vIterators) {
    if (pIterator == nullptr || pIterator->EndReached()) continue;
    const std::uint32_t ulValue = pIterator->GetCurrent();
    if (m_ulCurrent == 0 || ulValue < m_ulCurrent) m_ulCurrent = ulValue;
  }
}

bool MultipleIteratorsIterator::Seek(std::uint32_t ulKind) {
  switch (ulKind) {
    case SEEK_TO_BEGIN:
      for (StationIterator* pIterator : m_vIterators)
        if (pIterator != nullptr) pIterator->Seek(SEEK_TO_BEGIN);
      FindMinimum();
      return true;
    // Only the merged value is cleared; the children stay where they are until SEEK_TO_BEGIN
    // rewinds them.
    case SEEK_TO_END:
      m_ulCurrent = 0;
      return true;
    case SEEK_TO_NEXT:
      if (EndReached()) {
        SystemError::SetLast(SYSTEMERROR_GEN_BEYOND_END);
        return false;
      }
      // Every walk steps past the value just given, so a station in several spaces comes once.
      for (StationIterator* pIterator : m_vIterators)
        while (pIterator != nullptr && !pIterator->EndReached() && pIterator->GetCurrent() <= m_ulCurrent)
          pIterator->Seek(SEEK_TO_NEXT);
      FindMinimum();
      return true;
    default:
      SYSTEMCHECK(false, "false");
      return true;
  }
}
