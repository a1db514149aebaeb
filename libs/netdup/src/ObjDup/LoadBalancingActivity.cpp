/*
 * Moves duplication masters from this station to less loaded peers. Each Step makes a quick test
 * on the role counts, then recounts the loads, averages them over this station and its peers, and
 * migrates the excess if the local load rates as HIGH. Migrate works through the peers one at a
 * time and waits for the migrations under way before the next. The Migration methods keep the
 * count for that wait, under m_mutexMigrations. The store must be set before the first Step.
 */
#include "ObjDup/LoadBalancingActivity.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/Migration.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


LoadBalancingActivity::LoadBalancingActivity() : Activity("LoadBalancing"), ControlInterface(INSTANCE_LOAD_BALANCING_ACTIVITY) {
  SetAssociatedObject(this);
  SYSTEMCHECK(IsValidInstance(), "m_psInstance.IsValidInstance()");
}

LoadBalancingActivity::~LoadBalancingActivity() {
  // A run must be over before the members go, since Step uses them. A periodic activity has to be
  // stopped, while a single run is waited for.
  if (IsPeriodic() && IsRunning()) StopPeriodic();
  else if (IsRunning()) WaitForEnd();
}

LoadBalancingActivity* LoadBalancingActivity::GetInstance() {
  // The instance is looked up in the current context, so the result may be null. The cast relies
  // on this ID being registered by this class alone.
  ControlInterface* pIC = InstanceTable::GetInstance(INSTANCE_LOAD_BALANCING_ACTIVITY, GetCurrentContext());
  return pIC != nullptr ? static_cast<LoadBalancingActivity*>(pIC) : nullptr;
}

void LoadBalancingActivity::Step() {
  if (!SYSTEMCHECK(m_pStore != nullptr, "m_pDOS!=NULL")) return;
  SelectionByProperty* pRoles = m_pStore->GetDOSBP().GetSelectionByProperty(DuplicatedObjectStore::PROPERTY_ROLE);
  const std::uint32_t ulMasters = std::uint32_t(pRoles->GetSelection(DuplicatedObjectStore::ROLE_MASTER)->GetSize());
  const std::uint32_t ulDuplicas = std::uint32_t(pRoles->GetSelection(DuplicatedObjectStore::ROLE_DUPLICA)->GetSize());
  // This needs only the sizes of the selections, so a station that is not overloaded avoids the
  // walk over the whole store. The added 1 is this station, which is not among its peers.
  if (!Load::IsOverloaded(ulMasters, ulDuplicas, std::uint32_t(m_pStore->GetNbPeers()) + 1)) return;
  RefreshLoads();
  constexpr std::uint32_t CAT = Load::LOADCAT_DUPLICATIONMASTERS;
  Load& oLocal = m_pStore->GetLoad();
  m_oDesired.Reset();
  m_oDesired.AddLoad(oLocal);
  // Starts at 1 for the local load added above, which also keeps the divisor from being zero.
  std::uint32_t ulCounted = 1;
  m_pStore->ForEachPeerLoad([&](std::uint32_t, Load& oPeer) {
    m_oDesired.AddLoad(oPeer);
    ++ulCounted;
  });
  m_oDesired.DivideBy(double(ulCounted));
  m_oDesired.Trace("Desired", TRACE_LOAD);
  const Load::State eState = Load::Rate(oLocal.Get(CAT), m_oDesired.Get(CAT));
  oLocal.SetState(CAT, eState, m_oDesired.Get(CAT));
  // With 30 masters here and peers at 10 and 20, the desired load is 20. 30 is above the fair
  // limit of 22, so an excess of 10 is passed on.
  if (eState == Load::HIGH) Migrate(oLocal.Get(CAT) - m_oDesired.Get(CAT));
}

// Peers are not asked for their loads: each is taken from the duplicas held here, by master
// station. Three user duplicas here whose master is station 7 give peer 7 a load of 3, and masters
// of which this store has no duplica go unseen. Core objects are left out.
void LoadBalancingActivity::RefreshLoads() {
  constexpr std::uint32_t CAT = Load::LOADCAT_DUPLICATIONMASTERS;
  Load& oLocal = m_pStore->GetLoad();
  auto fTraceAll = [&] {
    oLocal.Trace("MyLoad", TRACE_LOAD);
    m_pStore->ForEachPeerLoad([](std::uint32_t, Load& oPeer) { oPeer.Trace("PeerDOS", TRACE_LOAD); });
  };
  // The loads are added up below, so without these resets each round would count on top of the
  // last.
  oLocal.Reset();
  m_pStore->ForEachPeerLoad([](std::uint32_t, Load& oPeer) { oPeer.Reset(); });
  fTraceAll();
  Trace::GetInstance()->Output(TRACE_LOAD, "Refreshing Load data");
  // Counted under the store's lock, then added to the peers' under theirs: never one lock inside the other.
  std::map<std::uint32_t, double> mapByMaster;
  m_pStore->ForEachDO([&](DuplicatedObject* pDO) {
    if (pDO->IsCoreDO()) return;
    if (pDO->IsADuplicationMaster()) oLocal.Add(CAT, 1);
    else if (pDO->IsADuplica()) mapByMaster[pDO->GetMasterStation()] += 1;
  });
  m_pStore->ForEachPeerLoad([&](std::uint32_t ulStation, Load& oPeer) {
    const auto it = mapByMaster.find(ulStation);
    if (it != mapByMaster.end()) oPeer.Add(CAT, it->second);
  });
  fTraceAll();
}

void LoadBalancingActivity::Migrate(double dExcess) {
  constexpr std::uint32_t CAT = Load::LOADCAT_DUPLICATIONMASTERS;
  const double dDesired = m_oDesired.Get(CAT);
  // The peers' loads are read first: an emigration must not run under the peers' lock.
  std::vector<std::pair<std::uint32_t, double>> vPeers;
  m_pStore->ForEachPeerLoad([&](std::uint32_t ulStation, Load& oPeer) { vPeers.emplace_back(ulStation, oPeer.Get(CAT)); });
  for (const auto& [ulStation, dLoad] : vPeers) {
    if (dExcess <= 0) break;
    if (dLoad >= dDesired) continue;
    // Takes the smaller of what the peer lacks and what is left to give, rounded down. With a
    // desired 20, a peer at 10 and an excess of 10, ten masters go. A gap below one gives 0, and
    // the peer is passed over.
    const std::uint32_t ulAmount = std::uint32_t(std::min(dDesired - dLoad, dExcess));
    if (ulAmount == 0) continue;
    const UserDOFilter oUserClasses;
    // The excess falls by what the attempt reports, not by the amount asked for, so the rest is
    // offered to the next peers.
    dExcess -= m_pStore->AttemptEmigrationOnDuplicationMasters(Migration::REASON_LOAD_BALANCING, ulAmount, ulStation, &oUserClasses);
    WaitForMigrations();
  }
}

// Returns at once if nothing is in progress, and otherwise waits until the count is 0 or the time
// is up. After a timeout the count is forced to 0, so migrations that never finish do not hold up
// the next wait.
void LoadBalancingActivity::WaitForMigrations() {
  std::unique_lock lock(m_mutexMigrations);
  m_cvMigrations.wait_for(lock, std::chrono::milliseconds(MIGRATION_WAIT_MS), [this] { return m_ulMigrationsInProgress == 0; });
  m_ulMigrationsInProgress = 0;
}

void LoadBalancingActivity::MigrationStarted() {
  std::lock_guard lock(m_mutexMigrations);
  ++m_ulMigrationsInProgress;
  Trace::GetInstance()->Output(TRACE_MIGRATION, "%u migrations are currently in progress...", m_ulMigrationsInProgress);
}

// A completion that finds the count at 0, as after a timed-out wait, is traced and ignored;
// decrementing would wrap the unsigned count.
void LoadBalancingActivity::MigrationCompleted() {
  {
    std::lock_guard lock(m_mutexMigrations);
    if (m_ulMigrationsInProgress == 0) {
      Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Just completed a migration that wasn't expected anymore!");
      return;
    }
    --m_ulMigrationsInProgress;
    Trace::GetInstance()->Output(TRACE_BOOKKEEPING, "Just completed a migration.  %u migrations are still in progress...",
                                 m_ulMigrationsInProgress);
  }
  // Notified after the lock is released, so the woken thread can take the mutex at once. The
  // waiter tests the count again on each wake.
  m_cvMigrations.notify_all();
}

// Takes a migration that will not complete off the count; otherwise the wait would run to its time
// limit.
void LoadBalancingActivity::MigrationCancelled() {
  {
    std::lock_guard lock(m_mutexMigrations);
    if (m_ulMigrationsInProgress > 0) --m_ulMigrationsInProgress;
  }
  m_cvMigrations.notify_all();
}
