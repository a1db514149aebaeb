#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ObjDup/DOHandle.h"
#include "ObjDup/SelectionFilter.h"

class DuplicatedObjectStore;

// A walk in handle order over the objects of the store with one value of a property (the masters, the
// duplicas, the objects marked for deletion), kept by an optional filter. The handles are taken at each
// GotoStart: an object that goes meanwhile is still named, and FindAndRef then finds nothing.
class GenericSelectionIterator {
 public:
  // PROPERTY_UNKNOWN as the value: every object that has the property. Without a store the walk is empty.
  GenericSelectionIterator(DuplicatedObjectStore* pStore, std::uint32_t ulProperty, std::uint32_t ulValue,
                           std::shared_ptr<const SelectionFilter> pFilter = nullptr);
  GenericSelectionIterator(DuplicatedObjectStore& oStore, std::uint32_t ulProperty, std::uint32_t ulValue,
                           std::shared_ptr<const SelectionFilter> pFilter = nullptr)
      : GenericSelectionIterator(&oStore, ulProperty, ulValue, std::move(pFilter)) {}
  virtual ~GenericSelectionIterator() = default;

  void GotoStart();
  // Past the end: the warning "beyond end" and false.
  bool GotoNext();
  void GotoEnd() { m_uiPosition = m_vHandles.size(); }
  bool EndReached() const { return m_uiPosition >= m_vHandles.size(); }
  // At the end: the warning "beyond end" and INVALID_DOHANDLE.
  DOHandle GetCurrent() const;
  // The accepted objects, from a fresh start.
  std::uint32_t Count();

 private:
  DuplicatedObjectStore* m_pStore;
  std::uint32_t m_ulProperty;
  std::uint32_t m_ulValue;
  std::shared_ptr<const SelectionFilter> m_pFilter;
  std::vector<DOHandle> m_vHandles;
  std::size_t m_uiPosition = 0;
};

// The program's objects of the current context's store (through its user control interface): all of
// them, or those of one role (DuplicatedObjectStore::ROLE_MASTER or ROLE_DUPLICA).
class UserDOIterator : public GenericSelectionIterator {
 public:
  UserDOIterator();
  explicit UserDOIterator(std::uint32_t ulRole);
};
