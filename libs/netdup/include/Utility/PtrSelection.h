#pragma once
#include "Utility/Store.h"

// A subset of a store's items under the same keys. It owns nothing: destroying it only forgets its items.
template <class T, class Key = std::uint32_t>
class PtrSelection : public Collection<T, Key> {
 public:
  explicit PtrSelection(Store<T, Key>& oStore) : m_oStore(oStore) { m_oStore.AttachSelection(this); }
  ~PtrSelection() override {
    // Emptied first, so that the collection part deletes nothing.
    for (const Key& key : this->GetKeys()) {
      const bool bResult = this->Remove(key, true);
      SYSTEMCHECK(bResult == true, "bResult==true");
    }
    m_oStore.DetachSelection(this);
  }

  Store<T, Key>& GetStore() const { return m_oStore; }

 private:
  Store<T, Key>& m_oStore;
};
