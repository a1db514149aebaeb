/*
 * Hands out IDs by category from a local range. A secondary whose range is empty asks the primary
 * for another, and the primary cuts it from its own local range. Beside it, each category has a
 * pool of IDs not yet seen in use: ExcludeID moves it forward, and a promotion to primary turns it
 * into the local range. Outside the constructor, m_mutex guards both, and it is not held while
 * waiting for the primary.
 */
#include "Cluster/IDGenerationAlgo.h"

#include <algorithm>

#include "Cluster/Cluster.h"
#include "Cluster/FaultRecoveryAlgo.h"
#include "Cluster/Node.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

// ulEnd is one past the last ID, so this pool runs from 2 to 0xFFFFFFFE.
IDGenerationAlgo::IDGenerationAlgo() { m_aPool[0] = Pool{2, 0xFFFFFFFF}; }

void IDGenerationAlgo::SetLocalRange(std::uint32_t ulCategory, std::uint32_t ulFirst, std::uint32_t ulLast) {
  if (!SYSTEMCHECK(ulCategory < NB_ID_CAT, "ulIDCat<NB_ID_CAT")) return;
  std::lock_guard lock(m_mutex);
  m_aLocal[ulCategory].Init(ulFirst, ulLast);
}

void IDGenerationAlgo::SetPoolRange(std::uint32_t ulCategory, std::uint32_t ulFirst, std::uint32_t ulLast) {
  if (!SYSTEMCHECK(ulCategory < NB_ID_CAT, "ulIDCat<NB_ID_CAT")) return;
  std::lock_guard lock(m_mutex);
  if (!SYSTEMCHECK(ulFirst <= ulLast && ulLast <= IDGenerator::MAXID, "ulFirst<=ulLast && ulLast<=IDGenerator::MAXID"))
    return;
  // Stored with an excluded end: a range of 10 to 19 becomes {10, 20}.
  m_aPool[ulCategory] = Pool{ulFirst, ulLast + 1};
}

void IDGenerationAlgo::ExcludeID(std::uint32_t ulCategory, std::uint32_t ulID) {
  if (!SYSTEMCHECK(ulCategory < NB_ID_CAT, "ulIDCat<NB_ID_CAT")) return;
  Trace::GetInstance()->Output(TRACE_CREATION, "*********** ID %u should not be assigned by %u", ulID,
                               m_poCluster->GetLocalNode()->GetID());
  std::lock_guard lock(m_mutex);
  Pool& oPool = m_aPool[ulCategory];
  // IDs below the excluded one are given up too: ID 7 turns {2, 100} into {8, 100}, and ID 150
  // turns it into {151, 151}, which is empty. The upper test keeps ulID + 1 from wrapping to 0.
  if (ulID >= oPool.ulNext && ulID < 0xFFFFFFFF) {
    oPool.ulNext = ulID + 1;
    oPool.ulEnd = std::max(oPool.ulEnd, oPool.ulNext);
  }
}

// A category with an empty pool keeps the local range it has.
void IDGenerationAlgo::OnPromotedToPrimary() {
  std::lock_guard lock(m_mutex);
  for (std::uint32_t ul = 0; ul < NB_ID_CAT; ++ul)
    if (m_aPool[ul].ulNext < m_aPool[ul].ulEnd) m_aLocal[ul].Init(m_aPool[ul].ulNext, m_aPool[ul].ulEnd - 1);
}

void IDGenerationAlgo::OnInitAsPrimaryFailed() {
  std::lock_guard lock(m_mutex);
  for (IDGenerator& oLocal : m_aLocal) oLocal = IDGenerator();
}

// The caller must hold m_mutex and have checked ulCategory, as neither is done here.
bool IDGenerationAlgo::AllocateLocal(std::uint32_t ulCategory, std::uint32_t& ulID) {
  if (m_aLocal[ulCategory].GetNbAvailable() == 0 || !m_aLocal[ulCategory].AllocateOne(ulID)) return false;
  Trace::GetInstance()->Output(TRACE_CREATION, "Allocated the ID %u in the CatID context <%u,%u>", ulID, ulCategory >> 16,
                               ulCategory & 0xFFFF);
  return true;
}

// Returns 0 when no ID can be had. On a secondary the call may block until the primary answers.
std::uint32_t IDGenerationAlgo::GetID(std::uint32_t ulCategory) {
  if (!SYSTEMCHECK(ulCategory < NB_ID_CAT, "ulIDCat<NB_ID_CAT")) return 0;
  {
    // The lock ends with this block, so other threads can use the ranges during the wait for the
    // primary.
    std::lock_guard lock(m_mutex);
    std::uint32_t ulID = 0;
    if (AllocateLocal(ulCategory, ulID)) return ulID;
  }
  if (m_poCluster->GetRole() != CLUSTER_ROLE_SECONDARY) return 0;
  auto pRequest = NewMessage();
  pRequest->AddULong(m_poCluster->GetLocalNode()->GetID()).AddULong(ulCategory).AddULong(1);
  if (!m_poCluster->SendToPrimary(*pRequest)) SignalFault(m_poCluster, m_poCluster->GetPrimaryID(), FAULT_COMMUNICATION_PROBLEM);
  std::unique_ptr<Message> pResponse;
  if (!WaitForResponse(pResponse, -1) || !pResponse) return 0;
  std::uint32_t ulCategoryReceived = 0, ulFirst = 0, ulLast = 0;
  // The answer must be for the category asked. A refusal, <0,0>, passes the order test, so the
  // zero is tested separately below.
  const bool bRead = pResponse->ExtractULong(ulCategoryReceived) && pResponse->ExtractULong(ulFirst) &&
                     pResponse->ExtractULong(ulLast) && ulCategoryReceived == ulCategory && ulFirst <= ulLast;
  ReleaseResponse(pResponse);
  if (!bRead || ulFirst == 0) return 0;
  Trace::GetInstance()->Output(TRACE_CREATION, "Received a new ID range: <%u,%u>", ulFirst, ulLast);
  std::lock_guard lock(m_mutex);
  m_aLocal[ulCategory].Init(ulFirst, ulLast);
  std::uint32_t ulID = 0;
  AllocateLocal(ulCategory, ulID);
  return ulID;
}

bool IDGenerationAlgo::HandleMessage(AssembledMessage& oMessage) {
  Message& oIn = *oMessage.pMessage;
  // A secondary takes any message here as the answer GetID waits for. It returns false because the
  // message has been moved away.
  if (m_poCluster->GetRole() == CLUSTER_ROLE_SECONDARY) {
    PostResponse(std::move(oMessage.pMessage));
    return false;
  }
  std::uint32_t ulRequester = 0, ulCategory = 0, ulCount = 0;
  if (!oIn.ExtractULong(ulRequester) || !oIn.ExtractULong(ulCategory) || !oIn.ExtractULong(ulCount) ||
      ulCategory >= NB_ID_CAT || ulCount == 0)
    return true;
  Trace::GetInstance()->Output(TRACE_CREATION, "Primary received a range request from Node %u with parameters <0x%x,%u,%u,%u>",
                               ulRequester, ulCategory, ulCategory >> 16, ulCategory & 0xFFFF, ulCount);
  std::uint32_t ulFirst = 0, ulLast = 0;
  {
    std::lock_guard lock(m_mutex);
    // Taken from the same range the primary's own GetID uses, so one ID is not given to both.
    if (!m_aLocal[ulCategory].Allocate(ulCount, ulFirst, ulLast)) {
      Trace::GetInstance()->Output(TRACE_CREATION, "Not enough ID available.  Returning a NULL range.");
      ulFirst = ulLast = 0;
    }
  }
  auto pResponse = NewMessage();
  pResponse->AddULong(ulCategory).AddULong(ulFirst).AddULong(ulLast);
  SendToNode(*pResponse, ulRequester, false, true);
  return true;
}
