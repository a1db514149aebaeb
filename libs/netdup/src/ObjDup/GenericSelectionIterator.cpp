/*
 * Walks the objects of a selection through a copy of their handles, passing over those the filter
 * refuses. The constructor already stands on the first accepted handle; GotoNext moves on and
 * EndReached tells when to stop. Because the handles are copied at the start, objects added later
 * are not visited, and a handle may outlast its object. UserDOIterator applies this to the current
 * context's store with a filter for user objects.
 */
#include "ObjDup/GenericSelectionIterator.h"

#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/SystemCheck.h"

GenericSelectionIterator::GenericSelectionIterator(PtrSelection<DuplicatedObject>* pSelection,
                                                   std::shared_ptr<const SelectionFilter> pFilter)
    : m_pSelection(pSelection), m_pFilter(std::move(pFilter)) {
  GotoStart();
}

// A copy does not take over the position: it reads the selection's handles anew and starts at the
// first accepted one.
GenericSelectionIterator::GenericSelectionIterator(const GenericSelectionIterator& oOther)
    : GenericSelectionIterator(oOther.m_pSelection, oOther.m_pFilter) {}

// Moves without asking the filter, so the walk may stand on a refused handle afterwards. GotoStart
// and GotoNext are the calls that respect the filter.
bool GenericSelectionIterator::Seek(Iterator<DuplicatedObject>::SeekKind skKind) {
  switch (skKind) {
    case Iterator<DuplicatedObject>::SEEK_TO_BEGIN:
      // A list walk over the handles as they are now: it never stands on the selection's entries.
      m_itHandles = StationListIterator(m_pSelection != nullptr ? m_pSelection->GetKeys() : std::vector<std::uint32_t>());
      return true;
    case Iterator<DuplicatedObject>::SEEK_TO_END:
    case Iterator<DuplicatedObject>::SEEK_TO_NEXT:
      return m_itHandles.Seek(skKind);
    default:
      SYSTEMCHECK(false, "false");
      return true;
  }
}

void GenericSelectionIterator::GotoStart() {
  Seek(Iterator<DuplicatedObject>::SEEK_TO_BEGIN);
  GotoNext(true);
}

// With bDoNotMove the current handle is tested first, which lets GotoStart keep the first one if
// it is accepted. True does not promise a current object: the filter may have refused all the
// remaining handles, so callers must still ask EndReached.
bool GenericSelectionIterator::GotoNext(bool bDoNotMove) {
  if (!bDoNotMove && !Seek(Iterator<DuplicatedObject>::SEEK_TO_NEXT)) return false;
  while (!EndReached() && m_pFilter != nullptr && !m_pFilter->AcceptHandle(GetCurrent()))
    Seek(Iterator<DuplicatedObject>::SEEK_TO_NEXT);
  return true;
}

// Counts by walking, so the iterator's own position is lost: it stands at the end afterwards, and
// the handles have been read anew.
std::uint32_t GenericSelectionIterator::Count() {
  std::uint32_t ulCount = 0;
  for (GotoStart(); !EndReached(); GotoNext()) ++ulCount;
  return ulCount;
}

namespace {

// The current context's store's objects of that role, or all of them with PROPERTY_UNKNOWN; none without a store.
PtrSelection<DuplicatedObject>* UserSelection(std::uint32_t ulRole) {
  // Without an interface or a store the result is null, which Seek turns into an empty walk.
  UserDOCtrlInterface* pInterface = UserDOCtrlInterface::GetInstance();
  DuplicatedObjectStore* pStore = pInterface != nullptr ? pInterface->GetDOS() : nullptr;
  if (pStore == nullptr) return nullptr;
  return ulRole == DuplicatedObjectStore::PROPERTY_UNKNOWN
             ? &pStore->GetAllDOs()
             : pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE)->GetSelection(ulRole);
}

}  // namespace

UserDOIterator::UserDOIterator()
    : GenericSelectionIterator(UserSelection(DuplicatedObjectStore::PROPERTY_UNKNOWN), std::make_shared<UserDOFilter>()) {}

UserDOIterator::UserDOIterator(std::uint32_t ulRole)
    : GenericSelectionIterator(UserSelection(ulRole), std::make_shared<UserDOFilter>()) {}
