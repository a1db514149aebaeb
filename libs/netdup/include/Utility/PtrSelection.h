#pragma once
#include "Utility/Collection.h"
#include "Utility/PtrSelectionList.h"

// A subset of a store's items under the same keys, attached to the store while it lives. It owns nothing:
// destroying it only forgets its items.
template <class T, class Key = std::uint32_t>
class PtrSelection : public Collection<T, Key> {
 public:
  explicit PtrSelection(PtrSelectionList<T, Key>& oStore) : m_oStore(oStore) { m_oStore.AttachSelection(this); }
  ~PtrSelection() override {
    // Emptied first, so that the collection part deletes nothing.
    for (const Key& key : this->GetKeys()) {
      const bool bResult = this->Remove(key, true);
      SYSTEMCHECK(bResult == true, "bResult==true");
    }
    m_oStore.DetachSelection(this);
  }

  PtrSelectionList<T, Key>& GetStore() const { return m_oStore; }

 private:
  PtrSelectionList<T, Key>& m_oStore;
};
