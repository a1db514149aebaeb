#pragma once
#include <cstdint>
#include <functional>

#include "ObjDup/DOHandle.h"

class DuplicatedObject;
class DuplicatedObjectStore;

// A class's numbered local callbacks, invoked on the objects of a store without any message.
class UserCallback {
 public:
  enum IterationMode : std::uint32_t { INVOKE_ALL = 0, STOP_ON_EQUAL = 1, STOP_ON_DIFFERENT = 2 };
  typedef std::function<bool(DuplicatedObject*)> Filter;

  // The callback's result on the object with that handle; -1 with "object not found" or "callback not
  // defined" when there is no such object (or the filter refuses it) or its class has no such callback.
  static std::uint32_t Call(DuplicatedObjectStore& oStore, DOHandle dohDO, std::uint32_t ulMethodID,
                            std::uint32_t ulArgument, const Filter& fFilter = nullptr);
  // Invokes the callback on each object the filter accepts, in handle order, and answers the handle where
  // the mode stopped (0 when it did not). A mode above 2: "invalid parameter" and 0. No lock of the store is
  // held while a callback runs.
  static DOHandle Iterate(DuplicatedObjectStore& oStore, std::uint32_t ulMethodID, std::uint32_t ulArgument,
                          std::uint32_t ulMode, std::uint32_t ulTarget, const Filter& fFilter = nullptr);
  // The same over the objects of one role here (0 the masters, 1 the duplicas).
  static DOHandle IterateRole(DuplicatedObjectStore& oStore, std::uint32_t ulRole, std::uint32_t ulMethodID,
                              std::uint32_t ulArgument, std::uint32_t ulMode, std::uint32_t ulTarget);
};
