#pragma once
#include <cstdint>

#include "ObjDup/DOClass.h"

// The process's descriptors, indexed by class ID. Written while classes are declared and at shut-down,
// both single-threaded; read without a lock in between.
class DOClassesTable {
 public:
  static constexpr std::uint32_t GROWTH = 128;

  // Takes ownership. A class registered twice is reported and the newer descriptor replaces the older.
  static void Register(std::uint32_t ulClassID, DOClass* pClass);
  // A registered class; an unknown one is reported and answers null.
  static DOClass* Get(std::uint32_t ulClassID);
  // The lookup for IDs that come from outside: null without a report.
  static DOClass* Find(std::uint32_t ulClassID);
  static std::uint32_t GetCurrentSize();
  // Deletes every descriptor; the next registration starts an empty table.
  static void Destroy();
};
