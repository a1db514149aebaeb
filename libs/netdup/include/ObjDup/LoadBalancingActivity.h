#pragma once
#include <cstdint>
#include <mutex>

#include "ObjDup/Load.h"
#include "Utility/Activity.h"
#include "Utility/ControlInterface.h"

class DuplicatedObjectStore;

// Hands the program's objects from this station, when it masters clearly more than the average, to the
// stations below the average. It runs only when started through the facade; the game never starts it.
class LoadBalancingActivity : public Activity, public ControlInterface {
 public:
  // How long a batch of emigrations towards one station may take before it is given up.
  static constexpr std::uint32_t MIGRATION_WAIT_MS = 60000;

  LoadBalancingActivity();
  ~LoadBalancingActivity() override;
  static LoadBalancingActivity* GetInstance();

  void SetDOS(DuplicatedObjectStore* pStore) { m_pStore = pStore; }
  void Step() override;

  void MigrationStarted();
  void MigrationCompleted();
  // A request that could not be sent.
  void MigrationCancelled();

 private:
  // The store's load and each peer's: the program's objects each station masters, as counted here.
  void RefreshLoads();
  // The excess goes to the peers below the desired load, in station order, each up to its shortfall.
  void Migrate(double dExcess);
  void WaitForMigrations();

  DuplicatedObjectStore* m_pStore = nullptr;
  Load m_oDesired;
  std::mutex m_mutexMigrations;
  std::condition_variable m_cvMigrations;
  std::uint32_t m_ulMigrationsInProgress = 0;
};
