#pragma once
#include "Utility/Collection.h"
#include "Utility/PtrSelectionList.h"

// A collection that owns its items. Removing an item also removes it from every selection attached
// to the store, then deletes it.
template <class T, class Key = std::uint32_t>
class Store : public Collection<T, Key>, public PtrSelectionList<T, Key> {
 public:
  Store() = default;
  // The items go first; the selections must be gone already (checked as the list goes).
  ~Store() override {
    for (const Key& key : this->GetKeys()) {
      const bool bResult = this->Remove(key, true);
      SYSTEMCHECK(bResult == true, "bResult==true");
    }
  }

 protected:
  void RemovalHook(const Key& key, T* pItem) override {
    this->RemoveFromSelections(key);
    delete pItem;
  }
};
