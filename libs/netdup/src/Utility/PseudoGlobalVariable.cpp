/*
 * Links live variables into one process-wide list, in the order of their construction. The
 * constructor appends and the destructor unlinks, while lookups walk from s_pFirst; all of them
 * hold s_mutexList. The links sit in the variables themselves, so the list allocates nothing. An
 * index is a position, so it drops by one when an earlier variable is destroyed.
 */
#include "Utility/PseudoGlobalVariable.h"

#include <mutex>

#include "Utility/SystemCheck.h"

namespace {

// Variables are made and destroyed as statics and by the thread that owns the facade; the lock keeps
// the list sound if another thread makes one.
std::mutex s_mutexList;
// Set before any constructor runs, so variables that are statics in other files can already join
// the list.
PseudoGlobalVariableRoot* s_pFirst = nullptr;
std::uint32_t s_uiNbOfVariables = 0;

}  // namespace

PseudoGlobalVariableRoot::PseudoGlobalVariableRoot() { PseudoGlobalVariableList::Add(this); }

PseudoGlobalVariableRoot::~PseudoGlobalVariableRoot() { PseudoGlobalVariableList::Remove(this); }

void PseudoGlobalVariableList::Add(PseudoGlobalVariableRoot* pVariable) {
  if (!SYSTEMCHECK(pVariable != nullptr, "pVariable != NULL")) return;
  std::lock_guard lock(s_mutexList);
  if (s_pFirst == nullptr) {
    s_pFirst = pVariable;
  } else {
    // Walks to the end instead of inserting at the front, which keeps the indexes of the variables
    // already listed.
    PseudoGlobalVariableRoot* pLast = s_pFirst;
    while (pLast->GetNext() != nullptr) pLast = pLast->GetNext();
    pLast->SetNext(pVariable);
  }
  ++s_uiNbOfVariables;
}

void PseudoGlobalVariableList::Remove(PseudoGlobalVariableRoot* pVariable) {
  std::lock_guard lock(s_mutexList);
  // The first variable has no predecessor whose link could be changed, so the head moves instead.
  if (s_pFirst == pVariable) {
    s_pFirst = pVariable->GetNext();
    --s_uiNbOfVariables;
    return;
  }
  PseudoGlobalVariableRoot* pPrev = s_pFirst;
  while (pPrev != nullptr && pPrev->GetNext() != pVariable) pPrev = pPrev->GetNext();
  // Null here means that the variable was not in the list, and the count stays as it is.
  if (!SYSTEMCHECK(pPrev != nullptr, "pPrev != NULL")) return;
  pPrev->SetNext(pVariable->GetNext());
  --s_uiNbOfVariables;
}

PseudoGlobalVariableRoot* PseudoGlobalVariableList::GetVariable(std::uint32_t uiIndex) {
  std::lock_guard lock(s_mutexList);
  if (!SYSTEMCHECK(uiIndex < s_uiNbOfVariables, "uiIndex < m_uiNbOfVariables")) return nullptr;
  PseudoGlobalVariableRoot* pIterator = s_pFirst;
  for (std::uint32_t ui = 0; ui < uiIndex && pIterator != nullptr; ++ui) pIterator = pIterator->GetNext();
  SYSTEMCHECK(pIterator != nullptr, "pIterator != NULL");
  return pIterator;
}

std::uint32_t PseudoGlobalVariableList::IndexOf(const PseudoGlobalVariableRoot* pVariable) {
  std::lock_guard lock(s_mutexList);
  std::uint32_t uiIndex = 0;
  for (PseudoGlobalVariableRoot* p = s_pFirst; p != nullptr; p = p->GetNext(), ++uiIndex)
    if (p == pVariable) return uiIndex;
  // Means not found; the index itself is otherwise below the number of variables.
  return 0xFFFF;
}

std::uint32_t PseudoGlobalVariableList::GetNbOfVariables() {
  std::lock_guard lock(s_mutexList);
  return s_uiNbOfVariables;
}
