#pragma once
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DuplicatedObjectStore;

// A handle every station agrees on before any session: its object ID comes from one process-wide range
// (1 to 257, below the IDs the store hands out), in the order the handles are initialised. Handles are
// initialised and reset on the game's thread only, as the middleware starts and stops.
class WKHandle {
 public:
  static constexpr std::uint32_t FIRST_OBJECT_ID = 1;
  static constexpr std::uint32_t LAST_OBJECT_ID = 257;

  WKHandle() = default;
  WKHandle(const WKHandle&) = delete;
  WKHandle& operator=(const WKHandle&) = delete;

  // Lists the handle and gives it the class and the next well-known object ID.
  void Init(std::uint32_t ulClassID);
  DOHandle GetHandle() const { return m_dohHandle; }
  operator DOHandle() const { return m_dohHandle; }
  bool IsInitialized() const { return m_bInitialized; }
  bool IsCreated() const { return m_bCreated; }
  void SetCreated(bool bCreated = true) { m_bCreated = bCreated; }

  // Forgets every handle: the next start numbers them again from 1.
  static void ResetAll();
  static bool IsWellKnown(DOHandle dohDO);
  // Whether the store holds an object for every listed handle (true when none is listed).
  static bool AllPresent(DuplicatedObjectStore& oStore);
  // Whether this station created the object of any listed handle.
  static bool WasAnyCreated();

 private:
  DOHandle m_dohHandle;
  bool m_bInitialized = false;
  bool m_bCreated = false;
  WKHandle* m_pNext = nullptr;
};
