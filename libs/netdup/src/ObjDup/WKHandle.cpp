/*
 * Gives well-known objects their handles and keeps those handles in a linked list threaded through
 * the WKHandle objects themselves. Init adds to the list, the queries walk it, and ResetAll
 * empties it.
 */
#include "ObjDup/WKHandle.h"

#include "ObjDup/DuplicatedObjectStore.h"
#include "Utility/IDGenerator.h"
#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

// Changed only as the middleware starts and stops, on the game's thread.
WKHandle* s_pFirstHandle = nullptr;
IDGenerator s_oGenerator;

}  // namespace

void WKHandle::Init(std::uint32_t ulClassID) {
  if (!SYSTEMCHECK(!m_bInitialized, "!m_bInitialized")) return;
  // An empty list means this is the first handle, so the ID range is set up before any ID is taken
  // from it.
  if (s_pFirstHandle == nullptr) s_oGenerator.Init(FIRST_OBJECT_ID, LAST_OBJECT_ID);
  std::uint32_t ulObjectID = 0;
  if (!s_oGenerator.AllocateOne(ulObjectID)) {
    SYSTEMCHECK(false, "false");
    return;
  }
  m_pNext = s_pFirstHandle;
  s_pFirstHandle = this;
  m_bInitialized = true;
  m_dohHandle = DOHandle::Make(ulClassID, ulObjectID);
}

void WKHandle::ResetAll() {
  for (WKHandle* p = s_pFirstHandle; p != nullptr;) {
    // The link is read before it is cleared below, or the walk would stop after one handle.
    WKHandle* pNext = p->m_pNext;
    p->m_bInitialized = false;
    p->m_bCreated = false;
    p->m_dohHandle = INVALID_DOHANDLE;
    p->m_pNext = nullptr;
    p = pNext;
  }
  s_pFirstHandle = nullptr;
}

bool WKHandle::IsWellKnown(DOHandle dohDO) {
  for (const WKHandle* p = s_pFirstHandle; p != nullptr; p = p->m_pNext)
    if (p->m_dohHandle == dohDO) return true;
  return false;
}

bool WKHandle::AllPresent(DuplicatedObjectStore& oStore) {
  for (const WKHandle* p = s_pFirstHandle; p != nullptr; p = p->m_pNext) {
    // A successful find holds a reference, given back at once: only presence matters here. With an
    // empty list the answer is true.
    if (oStore.FindAndRef(p->m_dohHandle) == nullptr) return false;
    oStore.Release(p->m_dohHandle);
  }
  return true;
}

bool WKHandle::WasAnyCreated() {
  for (const WKHandle* p = s_pFirstHandle; p != nullptr; p = p->m_pNext)
    if (p->m_bCreated) return true;
  return false;
}
