#pragma once
#include <cstdint>
#include <map>
#include <mutex>

#include "Utility/Activity.h"
#include "Utility/ControlInterface.h"

class DuplicatedObjectStore;

// The number of the program's objects each station masters, as this station counts them (its own, and
// each peer's from the duplicas here), and how the local one compares with the average.
class Load {
 public:
  enum State : std::int32_t { NOT_RATED = 0, LOW = 1, FAIR = 2, HIGH = 3 };
  // Rates a load against the desired one: below 90% low, up to 110% fair, above high.
  static State Rate(double dActual, double dDesired);
  // The first, cheap test over every object of the store: does this station master more than 90% of an
  // even share (counted in whole objects)?
  static bool IsOverloaded(std::uint32_t ulMasters, std::uint32_t ulDuplicas, std::uint32_t ulStations);
};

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
  Load::State GetState() const { return m_eState; }

 private:
  // This station's count and each peer's, of the program's objects only.
  void RefreshLoads(double& dLocal, std::map<std::uint32_t, double>& mapPeers);
  void Migrate(double dExcess, double dDesired, const std::map<std::uint32_t, double>& mapPeers);
  void WaitForMigrations();

  DuplicatedObjectStore* m_pStore = nullptr;
  Load::State m_eState = Load::NOT_RATED;
  std::mutex m_mutexMigrations;
  std::condition_variable m_cvMigrations;
  std::uint32_t m_ulMigrationsInProgress = 0;
};
