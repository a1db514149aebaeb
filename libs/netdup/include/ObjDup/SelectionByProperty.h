#pragma once
#include <cstdint>
#include <vector>

#include "ObjDup/DOHandle.h"

class DuplicatedObject;
class DuplicatedObjectStore;
class SelectionFilter;

// One property of the store's objects (0 their role, 1 their deletion mark) as the split of the objects by
// its values: the pointer selection of a value is the store's objects that have it, in handle order. The
// values are kept with the objects, under the store's lock, so an object leaves every selection as it
// leaves the store; a selection is read as the handles it holds at that moment, and a walker finds each
// object again by its handle, so none is freed under it.
class SelectionByProperty {
 public:
  SelectionByProperty(DuplicatedObjectStore& oStore, std::uint32_t ulProperty, std::uint32_t ulNbProperties)
      : m_oStore(oStore), m_ulProperty(ulProperty), m_ulNbProperties(ulNbProperties) {}
  SelectionByProperty(const SelectionByProperty&) = delete;
  SelectionByProperty& operator=(const SelectionByProperty&) = delete;

  // The handles with that value (any value with PROPERTY_UNKNOWN) that the filter accepts (all with none).
  std::vector<DOHandle> GetSelection(std::uint32_t ulValue, const SelectionFilter* pFilter = nullptr) const;
  // PROPERTY_NONE for an object without a value, or not in the store.
  std::uint32_t GetProperty(DOHandle dohDO) const;
  // Moves the object from the previous value's selection (PROPERTY_UNKNOWN: its current one) to the new
  // one's. A previous value that does not hold, or none at all, is a failed check and "invalid property
  // transition"; an object not in the store, "item not found".
  bool ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulPrevious, std::uint32_t ulNew);

 private:
  DuplicatedObjectStore& m_oStore;
  std::uint32_t m_ulProperty;
  std::uint32_t m_ulNbProperties;
};

// The store's two properties, each split in two values.
class DOSBP {
 public:
  explicit DOSBP(DuplicatedObjectStore& oStore) : m_oRole(oStore, 0, 2), m_oDeletion(oStore, 1, 2) {}
  // 0 the role, 1 the deletion mark; any other index is a failed check and null.
  SelectionByProperty* GetSelectionByProperty(std::uint32_t ulIndex);

 private:
  SelectionByProperty m_oRole;
  SelectionByProperty m_oDeletion;
};
