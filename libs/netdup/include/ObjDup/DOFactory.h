#pragma once
#include <cstdint>

#include "ObjDup/DOHandle.h"

class DuplicatedObject;
class WKHandle;

// Makes and unmakes objects through their classes' descriptors. Null, with "invalid construction", for a
// class that is not declared.
class DOFactory {
 public:
  static DuplicatedObject* Create(std::uint32_t ulClassID);
  // A new object of the class, without an object ID yet.
  static DuplicatedObject* CreateNew(std::uint32_t ulClassID);
  // The object of a well-known handle: its ID is the handle's, so none is taken from the session.
  static DuplicatedObject* CreateWellKnown(const WKHandle& whHandle);
  // The local copy of an object another station masters, as its discovery names it.
  static DuplicatedObject* CreateDuplica(DOHandle dohDO, std::uint32_t ulMaster);
  static void Delete(DuplicatedObject* pDO);
};
