#pragma once
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DOCtrlInterface;
class DuplicatedObject;
class DuplicatedObjectStore;
class Message;

// Holds one reference on an object of the store for the life of a scope: the object cannot be deleted
// under its holder. Empty (null object) when the store has no object of that handle.
class ScopedDORef {
 public:
  ScopedDORef(DuplicatedObjectStore* pStore, DOHandle dohDO);
  // The handle is the message's next value; a message without one leaves the reference empty.
  ScopedDORef(DuplicatedObjectStore* pStore, Message& oMessage);
  ScopedDORef(DOCtrlInterface* pInterface, DOHandle dohDO);
  ~ScopedDORef();
  ScopedDORef(const ScopedDORef&) = delete;
  ScopedDORef& operator=(const ScopedDORef&) = delete;

  // Gives the reference back early; the object pointer becomes null.
  bool Release();
  DuplicatedObject* GetDOPtr() const { return m_pDO; }
  DOHandle GetHandle() const { return m_dohDO; }

 protected:
  // Keeps the reference only when the object is of that class or derives from it: no object gives
  // "object not found", another class "mismatched types" and an empty reference.
  void CheckKind(std::uint32_t ulClassID);

 private:
  void Acquire();

  DuplicatedObjectStore* m_pStore;
  DuplicatedObject* m_pDO = nullptr;
  DOHandle m_dohDO;
};

// The user control interface of the current context.
DOCtrlInterface* GetUserDOCtrlInterfaceForRef();

// A reference typed by its class C (which names its CLASSID and converts with From).
template <class C>
class DORef : public ScopedDORef {
 public:
  DORef(DuplicatedObjectStore* pStore, DOHandle dohDO) : ScopedDORef(pStore, dohDO) { CheckKind(C::CLASSID); }
  DORef(DOCtrlInterface* pInterface, DOHandle dohDO) : ScopedDORef(pInterface, dohDO) { CheckKind(C::CLASSID); }
  // Through the user control interface of the current context.
  explicit DORef(DOHandle dohDO) : ScopedDORef(GetUserDOCtrlInterfaceForRef(), dohDO) { CheckKind(C::CLASSID); }

  C* Get() const { return GetDOPtr() != nullptr ? C::From(GetDOPtr()) : nullptr; }
  C* operator->() const { return Get(); }
  explicit operator bool() const { return GetDOPtr() != nullptr; }
};
