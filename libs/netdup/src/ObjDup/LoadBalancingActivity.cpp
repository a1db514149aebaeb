#include "ObjDup/LoadBalancingActivity.h"

#include <algorithm>
#include <chrono>

#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/Migration.h"
#include "ObjDup/SelectionFilter.h"
#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


Load::State Load::Rate(double dActual, double dDesired) {
  if (dActual < 0.9 * dDesired) return LOW;
  if (dActual <= 1.1 * dDesired) return FAIR;
  return HIGH;
}

bool Load::IsOverloaded(std::uint32_t ulMasters, std::uint32_t ulDuplicas, std::uint32_t ulStations) {
  const std::uint32_t ulAverage = ulStations == 0 ? 0 : (ulMasters + ulDuplicas) / ulStations;
  return 0.9 * ulAverage < ulMasters;
}

LoadBalancingActivity::LoadBalancingActivity() : Activity("LoadBalancing"), ControlInterface(INSTANCE_LOAD_BALANCING_ACTIVITY) {
  SetAssociatedObject(this);
  SYSTEMCHECK_TEXT(IsValidInstance(), "m_psInstance.IsValidInstance()");
}

LoadBalancingActivity::~LoadBalancingActivity() {
  if (IsPeriodic() && IsRunning()) StopPeriodic();
  else if (IsRunning()) WaitForEnd();
}

LoadBalancingActivity* LoadBalancingActivity::GetInstance() {
  ControlInterface* pIC = InstanceTable::GetInstance(INSTANCE_LOAD_BALANCING_ACTIVITY, GetCurrentContext());
  return pIC != nullptr ? static_cast<LoadBalancingActivity*>(pIC) : nullptr;
}

void LoadBalancingActivity::Step() {
  if (!SYSTEMCHECK_TEXT(m_pStore != nullptr, "m_pDOS!=NULL")) return;
  std::uint32_t ulMasters = 0, ulDuplicas = 0;
  m_pStore->ForEachDO([&](DuplicatedObject* pDO) {
    if (pDO->IsADuplicationMaster()) ++ulMasters;
    else if (pDO->IsADuplica()) ++ulDuplicas;
  });
  if (!Load::IsOverloaded(ulMasters, ulDuplicas, std::uint32_t(m_pStore->GetNbPeers()) + 1)) return;
  double dLocal = 0;
  std::map<std::uint32_t, double> mapPeers;
  RefreshLoads(dLocal, mapPeers);
  double dDesired = dLocal;
  for (const auto& [ulStation, dLoad] : mapPeers) dDesired += dLoad;
  dDesired /= double(mapPeers.size() + 1);
  Trace::GetInstance()->Output(TRACE_LOAD, "Load <Desired>, cat 0 is %f", dDesired);
  const Load::State eState = Load::Rate(dLocal, dDesired);
  if (eState != m_eState) {
    static const char* const s_aszTexts[] = {"", "Load is low for category %d.  I shut my mouth! (%d/%d)",
                                             "Load is fair for category %d. (%d/%d)",
                                             "Load is high for category %d.  I do too much work! (%d/%d)"};
    Trace::GetInstance()->Output(TRACE_LOAD, s_aszTexts[eState], 0, int(dLocal), int(dDesired));
    m_eState = eState;
  }
  if (eState == Load::HIGH) Migrate(dLocal - dDesired, dDesired, mapPeers);
}

void LoadBalancingActivity::RefreshLoads(double& dLocal, std::map<std::uint32_t, double>& mapPeers) {
  Trace::GetInstance()->Output(TRACE_LOAD, "Refreshing Load data");
  for (std::uint32_t ulStation : m_pStore->GetPeerStations()) mapPeers[ulStation] = 0;
  m_pStore->ForEachDO([&](DuplicatedObject* pDO) {
    if (pDO->IsCoreDO()) return;
    if (pDO->IsADuplicationMaster()) {
      dLocal += 1;
      return;
    }
    const auto it = mapPeers.find(pDO->GetMasterStation());
    if (it != mapPeers.end()) it->second += 1;
  });
  Trace::GetInstance()->Output(TRACE_LOAD, "Load <MyLoad>, cat 0 is %f", dLocal);
  for (const auto& [ulStation, dLoad] : mapPeers) Trace::GetInstance()->Output(TRACE_LOAD, "Load <PeerDOS>, cat 0 is %f", dLoad);
}

void LoadBalancingActivity::Migrate(double dExcess, double dDesired, const std::map<std::uint32_t, double>& mapPeers) {
  for (const auto& [ulStation, dLoad] : mapPeers) {
    if (dExcess <= 0) break;
    if (dLoad >= dDesired) continue;
    const std::uint32_t ulAmount = std::uint32_t(std::min(dDesired - dLoad, dExcess));
    if (ulAmount == 0) continue;
    const UserDOFilter oUserClasses;
    dExcess -= m_pStore->AttemptEmigrationOnDuplicationMasters(Migration::REASON_LOAD_BALANCING, ulAmount, ulStation, &oUserClasses);
    WaitForMigrations();
  }
}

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
  m_cvMigrations.notify_all();
}

void LoadBalancingActivity::MigrationCancelled() {
  {
    std::lock_guard lock(m_mutexMigrations);
    if (m_ulMigrationsInProgress > 0) --m_ulMigrationsInProgress;
  }
  m_cvMigrations.notify_all();
}
