#pragma once
#include <cstdint>

#include "ObjDup/DOCtrlInterface.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/WKHandle.h"
#include "Utility/SystemError.h"

// What the declaration of a class C offers its users, through the user control interface of the current
// context: a new object of the class, the object of one of its well-known handles, and its publication.
// C names its CLASSID, converts from its base with From, and holds its DuplicatedObject base first (each
// class checks that at compile time), so that an object's address is its base's.
template <class C>
class DOClassGlue {
 public:
  // Null with the interface's error when the class cannot be made (no interface: "not initialized").
  static C* Create() {
    DOCtrlInterface* pInterface = Interface();
    DuplicatedObject* pDO = pInterface != nullptr ? pInterface->CreateDO(C::CLASSID) : nullptr;
    return pDO != nullptr ? C::From(pDO) : nullptr;
  }
  // A handle of another class makes nothing: "invalid construction".
  static C* Create(WKHandle& whHandle) {
    if (whHandle.GetHandle().GetClassID() != C::CLASSID) {
      SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_CONSTRUCTION);
      return nullptr;
    }
    DOCtrlInterface* pInterface = Interface();
    DuplicatedObject* pDO = pInterface != nullptr ? pInterface->CreateWellKnownDO(whHandle) : nullptr;
    return pDO != nullptr ? C::From(pDO) : nullptr;
  }
  static bool Publish(C* pObject) {
    DOCtrlInterface* pInterface = Interface();
    return pInterface != nullptr && pInterface->PublishDO(reinterpret_cast<DuplicatedObject*>(pObject));
  }

 private:
  static DOCtrlInterface* Interface() {
    DOCtrlInterface* pInterface = UserDOCtrlInterface::GetInstance();
    if (pInterface == nullptr) SystemError::SetLast(SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
    return pInterface;
  }
};
