#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "Utility/CriticalSection.h"

inline constexpr std::uint32_t UNASSIGNED_METHODID = 0;

// Method names to the IDs that travel in remote calls. A name keeps the ID it was first given, whatever
// class declares it, so every station that declares the same classes in the same order agrees on them.
class MethodIDFactory {
 public:
  static MethodIDFactory& GetInstance();

  std::uint32_t AssignMethodID(const char* szName);
  // An unknown name leaves the warning "callback not defined" and answers UNASSIGNED_METHODID.
  std::uint32_t GetMethodID(const char* szName);
  // At shut-down: the next start-up numbers the methods from 1 again.
  void Reset();

 private:
  CriticalSection m_cs;
  std::map<std::string, std::uint32_t> m_mapIDs;
  std::uint32_t m_ulNextID = 1;
};
