#pragma once
#include <cstdint>
#include <mutex>

#include "Cluster/DCAlgorithm.h"
#include "Utility/IDGenerator.h"

// Cluster-wide unique IDs per category (0: nodes, 1: duplicated objects). The primary allocates from its
// range; a secondary asks the primary for one ID at a time. Every node pushes its pool past the IDs it
// sees, so that a node elected primary goes on without collisions.
class IDGenerationAlgo : public DCAlgorithm {
 public:
  static constexpr std::uint32_t NB_ID_CAT = 2;

  IDGenerationAlgo();
  // One new ID; 0 when none could be had.
  std::uint32_t GetID(std::uint32_t ulCategory);
  void SetLocalRange(std::uint32_t ulCategory, std::uint32_t ulFirst, std::uint32_t ulLast);
  void SetPoolRange(std::uint32_t ulCategory, std::uint32_t ulFirst, std::uint32_t ulLast);
  void ExcludeID(std::uint32_t ulCategory, std::uint32_t ulID);

  bool HandleMessage(AssembledMessage& oMessage) override;
  void OnInitializedAsPrimary() override { OnPromotedToPrimary(); }
  // The ranges taken over go: a node that joins instead has every ID from the primary.
  void OnInitAsPrimaryFailed() override;
  void OnPromotedToPrimary() override;

 private:
  // One ID from the local range of the category, traced; false when the range is empty. Under m_mutex.
  bool AllocateLocal(std::uint32_t ulCategory, std::uint32_t& ulID);

  // What the node would allocate from if it became primary: {next, end}, only ever pushed upward.
  struct Pool {
    std::uint32_t ulNext = 0;
    std::uint32_t ulEnd = 0;
  };
  std::mutex m_mutex;
  IDGenerator m_aLocal[NB_ID_CAT];
  Pool m_aPool[NB_ID_CAT];
};
