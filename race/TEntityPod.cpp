/*
 * Sets up a pod's clocks, transition animations and shadow, and moves its models with its physical
 * body. The clocks fall into two sets: Clocks gives the full list, RaceChronos the seven that stop
 * and resume with the race. The constructor starts them all, then holds the race set until it is
 * resumed or restarted. The shadow is loaded on request and from then on follows the pod's matrix.
 */
#include "race/TEntityPod.h"
#include "sfx/TSFXManager.h"

#include <array>
#include <string>

#include "ai/TPodAI.h"
#include "core/DebugLog.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyTrack.h"
#include "race/EntityFolders.h"
#include "race/PodScriptCalls.h"
#include "race/TTrack.h"
#include "render/ClumpHelpers.h"
#include "script/ScriptFncEntityAnim.h"

TEntityPod::TEntityPod(uint8_t kind, const char* name, const char* modelFile, const char* scriptName,
                       uint16_t flags)
    : TEntity(kind, name, modelFile, scriptName, flags) {
  for (TGameStopwatch* clock : Clocks()) clock->Start();
  // The race chronometers wait for the race start.
  StartChronos();
  PauseChronos();
  {
    // The transitions between the modules, which the module switch plays.
    TRaceCurrentScope scope(this);
    const std::string& model = this->modelFile;
    // "RACER.dff" gives "RACER_atd" and so on. A name of four characters or fewer leaves an empty
    // stem, so only the suffix is asked for.
    const std::string stem = model.size() > 4 ? model.substr(0, model.size() - 4) : std::string();
    for (const char* suffix : {"_atd", "_ats", "_dta", "_dts", "_sta", "_std"})
      LoadEntityAnimation(this, (stem + suffix).c_str());
  }
  if (gTrack && gTrack->body) gTrack->body->SelectPartSet(0);
}

// The pod owns its shadow, modules and brain, and deletes them here.
TEntityPod::~TEntityPod() {
  // The shadow goes first: its effect lets go of it while it is whole.
  if (gTSFXManager) gTSFXManager->ForgetEntity(*this);
  if (shadowClump) gfx::Clump::Destroy(shadowClump);
  for (TPodModule*& module : modules) {
    delete module;
    module = nullptr;
  }
  delete brain;
}

TPhyPod* TEntityPod::GetPhyPod() const {
  return phyObject && phyObject->IsPod() ? static_cast<TPhyPod*>(phyObject) : nullptr;
}

// The order counts: StartChronos restarts entries 0 to 4 by index, so the two series windows must
// stay last.
std::array<TGameStopwatch*, 7> TEntityPod::RaceChronos() {
  return {&lapClock, &raceClock, &stats.moduleTimeClock, &stats.rankClock, &stats.lifeClock,
          &stats.overtakingWindowClock, &stats.killWindowClock};
}

// The pointers lead into the pod's own members and bonus records, so the list must not outlive
// them.
std::vector<TGameStopwatch*> TEntityPod::Clocks() {
  std::vector<TGameStopwatch*> clocks{&lapClock,      &raceClock,        &wrongWayClock,
                                  &crashClock,    &switchClock,      &coolDownClock,
                                  &startClock,    &runClock,         &stats.overtakingWindowClock,
                                  &stats.killWindowClock, &stats.moduleTimeClock, &stats.rankClock,
                                  &stats.lifeClock, &mineLayer.clock, &malus.clock};
  for (TPodBonusRecord& record : usedBonuses) clocks.push_back(&record.clock);
  return clocks;
}

// The first five race chronometers restart; the two series windows start with their series.
void TEntityPod::StartChronos() {
  const auto clocks = RaceChronos();
  for (int i = 0; i < 5; ++i) clocks[i]->Start();
}

// Only the lap and race clocks shift; the statistics clocks keep their start.
void TEntityPod::BackdateRaceClocks(int32_t ms) {
  for (TGameStopwatch* clock : {&lapClock, &raceClock}) clock->start = TimeDiff(clock->start, ms);
}

void TEntityPod::PauseChronos() {
  for (TGameStopwatch* clock : RaceChronos()) clock->Stop();
}

// The lap and race clocks run on; they are told apart by address.
void TEntityPod::PauseStatChronos() {
  for (TGameStopwatch* clock : RaceChronos())
    if (clock != &lapClock && clock != &raceClock) clock->Stop();
}

// Resumes all seven, whether PauseChronos or PauseStatChronos stopped them.
void TEntityPod::ResumeChronos() {
  for (TGameStopwatch* clock : RaceChronos()) clock->Resume();
}

gfx::Clump* TEntityPod::LoadShadowClump() {
  // The load is tried once: after a failure later calls return null without touching the disk or
  // logging again.
  if (shadowClump || shadowLoadTried) return shadowClump;
  shadowLoadTried = true;
  // "RACER.dff" gives "RACER_Shadow.dff".
  const std::string file = modelFile.substr(0, modelFile.size() > 4 ? modelFile.size() - 4 : 0) + "_Shadow.dff";
  const std::string folder = EntityFoldersFor(kEntityPod, modelFile.c_str()).model;
  shadowClump = modelFile.empty() ? nullptr : LoadClumpFile(file.c_str(), folder.c_str());
  if (!shadowClump) {
    DebugPrintf("TEntityPod::LoadShadowClump(%s): no shadow model %s%s", name.c_str(), folder.c_str(), file.c_str());
    return nullptr;
  }
  // Puts the new shadow where the pod is now; later moves come from SyncFrameFromPhysics.
  if (clump && clump->GetFrame() && shadowClump->GetFrame())
    shadowClump->GetFrame()->Transform(clump->GetFrame()->GetLTM(), gfx::CombineOp::Replace);
  return shadowClump;
}

// Unlike the base version, this keeps the result in the pod's matrix field, moves the shadow along
// with the model and copies on every call, even when the pod stands still. Without a pod body
// nothing changes.
void TEntityPod::SyncFrameFromPhysics() {
  TPhyPod* pod = GetPhyPod();
  if (!pod || !pod->GetMatrix(&matrix)) return;
  gfx::V3d c;
  pod->GetCenter(&c);
  // The model's origin sits where the collision box puts it, not at the body's centre.
  matrix.pos -= matrix.right * c.x + matrix.up * c.y + matrix.at * c.z;
  gfx::UpdateMatrixFlags(matrix);
  for (gfx::Clump* model : {clump, shadowClump})
    if (model && model->GetFrame()) model->GetFrame()->Transform(matrix, gfx::CombineOp::Replace);
}
