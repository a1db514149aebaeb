#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ObjDup/DOHandle.h"
#include "Utility/PtrSelection.h"

class DuplicatedObject;
class DuplicatedObjectStore;
class SelectionFilter;

// One property of the store's objects (0 their role, 1 their deletion mark) as the split of the objects by
// its values: the pointer selection of a value holds the store's objects that have it, under their
// handles, and is attached to the store, so an object leaves every selection as it leaves the store. The
// selections change under the store's lock. A walker reads a selection as the handles it holds at that
// moment and finds each object again by its handle, so none is freed under it, and no walk stands in the
// way of a change.
class SelectionByProperty {
 public:
  // Makes one selection per value and attaches each to the store.
  SelectionByProperty(DuplicatedObjectStore& oStore, std::uint32_t ulNbProperties);
  // Detaches the selections from the store.
  ~SelectionByProperty();
  SelectionByProperty(const SelectionByProperty&) = delete;
  SelectionByProperty& operator=(const SelectionByProperty&) = delete;

  // The objects with that value; a value out of range is a failed check and null.
  PtrSelection<DuplicatedObject>* GetSelection(std::uint32_t ulValue);
  // The handles of the objects with that value that the filter accepts (all with none), in handle order,
  // as they are now.
  std::vector<DOHandle> GetHandles(std::uint32_t ulValue, const SelectionFilter* pFilter = nullptr);
  // Puts a store's object that has no value yet into the value's selection; one that has a value is a
  // failed check, and one not in the store "item not found".
  bool AddProperty(DuplicatedObject* pDO, std::uint32_t ulValue);
  // Moves the object from the previous value's selection (PROPERTY_UNKNOWN: its current one) to the new
  // one's. A previous value that does not hold, or none at all, is a failed check and "invalid property
  // transition"; an object not in the store, "item not found".
  bool ChangeProperty(DuplicatedObject* pDO, std::uint32_t ulPrevious, std::uint32_t ulNew);
  // The value whose selection holds the object; PROPERTY_NONE for an object in none, or not in the store.
  std::uint32_t GetProperty(DOHandle dohDO) const;
  bool HasProperty(DOHandle dohDO) const;

 private:
  DuplicatedObjectStore& m_oStore;
  std::vector<std::unique_ptr<PtrSelection<DuplicatedObject>>> m_ppSelection;
  std::uint32_t m_ulNbProperties;
};

// The store's two properties, each split in two values.
class DOSBP {
 public:
  explicit DOSBP(DuplicatedObjectStore& oStore) : m_oRole(oStore, 2), m_oDeletion(oStore, 2) {}
  // 0 the role, 1 the deletion mark; any other index is a failed check and null.
  SelectionByProperty* GetSelectionByProperty(std::uint32_t ulIndex);

 private:
  SelectionByProperty m_oRole;
  SelectionByProperty m_oDeletion;
};
