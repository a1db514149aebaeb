#pragma once
#include <cstdint>
#include <memory>

#include "ObjDup/DOHandle.h"
#include "ObjDup/GenericSelectionIterator.h"
#include "ObjDup/SelectionFilter.h"
#include "ObjDup/UserCallback.h"

class DuplicatedObjectStore;

// The objects of a store that the program walks and calls its classes' numbered callbacks on: all of them,
// the masters or the duplicas, each kept by an optional filter. Nothing travels: a call runs here, on the
// objects of the selection only.
class DOSelection {
 public:
  enum Kind : std::uint32_t { ALL_DOS, MASTERS, DUPLICAS };

  DOSelection(DuplicatedObjectStore* pStore, Kind eKind, std::shared_ptr<const SelectionFilter> pFilter = nullptr)
      : m_pStore(pStore), m_eKind(eKind), m_pFilter(std::move(pFilter)) {}

  // The callback's result on that object of the selection; -1 with "object not found" for an object that
  // is not in it, "callback not defined" when its class has none of that number.
  std::uint32_t CallMethod(DOHandle dohDO, std::uint32_t ulMethodID, std::uint32_t ulArgument) const;
  // On each object of the selection in handle order; the handle where the mode stopped, 0 when it did not.
  DOHandle IterateMethod(std::uint32_t ulMethodID, std::uint32_t ulArgument, std::uint32_t ulMode,
                         std::uint32_t ulTarget) const;
  DOHandle IterateMethod(std::uint32_t ulMethodID, std::uint32_t ulArgument) const {
    return IterateMethod(ulMethodID, ulArgument, UserCallback::INVOKE_ALL, 0);
  }
  std::unique_ptr<GenericSelectionIterator> CreateIterator() const;

 private:
  // The store's selection of this kind.
  PtrSelection<DuplicatedObject>* GetSelection() const;

  DuplicatedObjectStore* m_pStore;
  Kind m_eKind;
  std::shared_ptr<const SelectionFilter> m_pFilter;
};
