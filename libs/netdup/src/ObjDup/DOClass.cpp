/*
 * Turns a class's method names into numeric ids at construction and supplies the default behaviour
 * for a class that has no data sets to copy and no calls to dispatch.
 */
#include "ObjDup/DOClass.h"

#include "ObjDup/DOClassesTable.h"
#include "ObjDup/MethodIDFactory.h"
#include "Utility/SystemCheck.h"

DOClass::DOClass(std::uint32_t ulClassID, std::initializer_list<const char*> lMethodNames) : m_ulClassID(ulClassID) {
  for (const char* szName : lMethodNames) m_vMethodIDs.push_back(MethodIDFactory::GetInstance().AssignMethodID(szName));
}

// The result is the name's position in the constructor's list, or -1 for an unknown id.
int DOClass::FindMethod(std::uint32_t ulMethodID) const {
  for (std::size_t ui = 0; ui < m_vMethodIDs.size(); ++ui)
    if (m_vMethodIDs[ui] == ulMethodID) return int(ui);
  return -1;
}

void DOClass::AddAllDataSetsToMessage(DuplicatedObject*, Message&) const {}

// True, because having nothing to extract is no failure.
bool DOClass::ExtractAllDataSetsFromMessage(DuplicatedObject*, Message&) const { return true; }

bool DOClass::ExtractDataSet(DuplicatedObject*, Message&, std::uint8_t) const { return false; }

bool DOClass::DispatchMethodCall(DuplicatedObject*, std::uint32_t, Message&) const { return false; }

bool DOClass::InvokeUserCallback(DuplicatedObject*, std::uint32_t, std::uint32_t, std::uint32_t&) const {
  SYSTEMCHECK(false, "false");
  return false;
}
