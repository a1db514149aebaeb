#pragma once
#include <list>

#include "Utility/Collection.h"
#include "Utility/CriticalSection.h"
#include "Utility/SystemCheck.h"

// The pointer selections attached to an owner of items (a store): an item that leaves the owner leaves
// each of them. Every selection must be gone before its owner.
template <class T, class Key = std::uint32_t>
class PtrSelectionList {
 public:
  PtrSelectionList() = default;
  ~PtrSelectionList() { SYSTEMCHECK(m_listPtrSelection.size() == 0, "m_listPtrSelection.size()==0"); }
  PtrSelectionList(const PtrSelectionList&) = delete;
  PtrSelectionList& operator=(const PtrSelectionList&) = delete;

  void AttachSelection(Collection<T, Key>* pSelection) {
    ScopedCS lock(m_csSelections);
    m_listPtrSelection.push_back(pSelection);
  }
  void DetachSelection(Collection<T, Key>* pSelection) {
    ScopedCS lock(m_csSelections);
    m_listPtrSelection.remove(pSelection);
  }
  // Takes the item out of every attached selection that holds it.
  void RemoveFromSelections(const Key& key) {
    ScopedCS lock(m_csSelections);
    for (Collection<T, Key>* pSelection : m_listPtrSelection)
      if (pSelection->Contains(key)) pSelection->Remove(key, true);
  }

 private:
  std::list<Collection<T, Key>*> m_listPtrSelection;
  CriticalSection m_csSelections;
};
