#pragma once
#include <cstdint>
#include <memory>

#include "ObjDup/DOHandle.h"
#include "Utility/PtrSelection.h"

class DuplicatedObject;
class DuplicatedObjectStore;
class SelectionFilter;

// A class's numbered local callbacks, invoked on the objects of one of the store's selections without any
// message. Each object is found again in the store by its handle and held by a reference while its callback
// runs, so none is freed under a callback, and no lock of the store or the selection is held meanwhile.
class UserCallback {
 public:
  enum IterationMode : std::uint32_t { INVOKE_ALL = 0, STOP_ON_EQUAL = 1, STOP_ON_DIFFERENT = 2 };

  // The callback's result on the object with that handle; -1 with "object not found" when the selection
  // does not hold it (or the filter refuses it) and "callback not defined" when its class has no such
  // callback.
  static std::uint32_t Call(DuplicatedObjectStore& oStore, PtrSelection<DuplicatedObject>& oSelection, DOHandle dohDO,
                            std::uint32_t ulMethodID, std::uint32_t ulArgument,
                            const std::shared_ptr<const SelectionFilter>& pFilter = nullptr);
  // Invokes the callback on each object of the selection that the filter accepts, in handle order, and
  // answers the handle where the mode stopped (0 when it did not). A mode above 2: "invalid parameter" and 0.
  static DOHandle Iterate(DuplicatedObjectStore& oStore, PtrSelection<DuplicatedObject>& oSelection, std::uint32_t ulMethodID,
                          std::uint32_t ulArgument, std::uint32_t ulMode, std::uint32_t ulTarget,
                          const std::shared_ptr<const SelectionFilter>& pFilter = nullptr);
};
