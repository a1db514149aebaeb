#include "physics/TPhyPod.h"

#include <cstring>

#include "phys/Body.h"
#include "phys/Joints.h"
#include "phys/Values.h"
#include "physics/TPhyController.h"
#include "physics/TPhyRayController.h"
#include "physics/TPhyTrackSegmentTester.h"

TPhyPod::TPhyPod(const char* colPath, const TPhyPodParams shapeRecords[kPodShapeRecords], const gfx::Matrix& frame,
                 TPhyWorld* world, TEntity* e)
    : TPhyObject(shapeRecords[0].object, colPath, world, e),
      respawnNewest(frame),
      respawnScratch(frame),
      respawnOlder(frame),
      takeOffPose(frame) {
  for (int i = 0; i < kPodShapeRecords; ++i) records[i] = shapeRecords[i];
  // Until a script forces a record, the forced slot holds usable values.
  records[kPodForcedRecord] = records[0];
  current = &records[0];
  coefRecord = current;
  working = current->working;
}

TPhyPod::~TPhyPod() = default;
