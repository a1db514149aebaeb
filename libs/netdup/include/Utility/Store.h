#pragma once
#include <list>

#include "Utility/Collection.h"

// A collection that owns its items. Removing an item also removes it from every selection attached
// to the store, then deletes it.
template <class T, class Key = std::uint32_t>
class Store : public Collection<T, Key> {
 public:
  Store() = default;
  ~Store() override {
    for (const Key& key : this->GetKeys()) {
      const bool bResult = this->Remove(key, true);
      SYSTEMCHECK(bResult == true, "bResult==true");
    }
    SYSTEMCHECK(m_listPtrSelection.size() == 0, "m_listPtrSelection.size()==0");
  }

  void AttachSelection(Collection<T, Key>* pSelection) {
    ScopedCS lock(m_csSelections);
    m_listPtrSelection.push_back(pSelection);
  }
  void DetachSelection(Collection<T, Key>* pSelection) {
    ScopedCS lock(m_csSelections);
    m_listPtrSelection.remove(pSelection);
  }

 protected:
  void RemovalHook(const Key& key, T* pItem) override {
    {
      ScopedCS lock(m_csSelections);
      for (Collection<T, Key>* pSelection : m_listPtrSelection)
        if (pSelection->Contains(key)) pSelection->Remove(key, true);
    }
    delete pItem;
  }

 private:
  std::list<Collection<T, Key>*> m_listPtrSelection;
  CriticalSection m_csSelections;
};
