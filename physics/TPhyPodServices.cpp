// What the race asks of a pod beyond driving: a forced parameter record, freezing, vibration and
// damage pulls, the hit force field, the repulsion push and a display of its collision mesh.
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "core/PlainName.h"
#include "gfx/Im3d.h"
#include "phys/Body.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"

namespace {

// A path below "PODS\" that stays there: every component a plain name.
bool IsPodsRelativePath(const char* path) {
  std::string component;
  for (const char* c = path;; ++c) {
    if (*c == '\\' || *c == '/' || *c == 0) {
      if (!IsPlainName(component.c_str())) return false;
      if (*c == 0) return true;
      component.clear();
    } else {
      component += *c;
    }
  }
}

void AddTo(TPhyPod& pod, std::initializer_list<TPhyPodValue> values, float amount) {
  for (TPhyPodValue v : values) pod.SetValue(v, pod.GetValue(v) + amount);
}

}  // namespace

int TPhyPod::LoadDynamicINI(const char* file) {
  if (!file || !IsPodsRelativePath(file)) {
    DebugPrintf("TPhyPod::LoadDynamicINI: \"%s\" is not a file under PODS\\", file ? file : "(null)");
    return 0;
  }
  const std::string path = std::string("PODS\\") + file;
  TPhyPodParams& forced = records[kPodForcedRecord];
  const int loaded = ReadPhyPodParams(path.c_str(), &forced);
  if (!loaded) DebugPrintf("TPhyPod::LoadDynamicINI: %s cannot be read", path.c_str());
  if (current != &forced) std::memcpy(forced.object.name, current->object.name, sizeof forced.object.name);
  // Nothing is re-applied: what the pod reads from the record on each use changes at once, the
  // rest at the next jump-mode switch.
  current = &forced;
  return loaded;
}

void TPhyPod::RecoverDynamicINI() { current = &records[0]; }

void TPhyPod::StartFreezing(float duration) {
  DebugTrace("Start Freezing");
  frozen = 1;
  freezeStart = clock;
  freezeDuration = duration;
  EnableSimulation(0);
}

void TPhyPod::StartVibration(float amplitudeA, float frequencyA, float amplitudeB, float frequencyB, float duration,
                             uint8_t kind) {
  vibration.amplitudeA = amplitudeA;
  vibration.frequencyA = frequencyA;
  vibration.amplitudeB = amplitudeB;
  vibration.frequencyB = frequencyB;
  vibration.duration = duration;
  vibration.kind = kind;
  vibration.active = 1;
  vibration.start = clock;
}

void TPhyPod::StartLifeDamageVibration() {
  StartVibration(0, 0, damageVibration[0], damageVibration[1], damageVibration[2], kVibrationBank);
}

void TPhyPod::TakeBackPitchSwing() {
  // The pitch commands leave their inputs alone while their key keeps its value, so last frame's
  // swing is still in them then; a key that changed wrote fresh values.
  if (lastCommandValues[kCommandUp] == pitchSwingCommands[0]) AddTo(*this, {kPodUpHead, kPodUpBack}, -pitchSwing);
  if (lastCommandValues[kCommandDown] == pitchSwingCommands[1])
    AddTo(*this, {kPodDownHead, kPodDownBack}, pitchSwing);
  pitchSwing = 0;
}

void TPhyPod::StepVibration() {
  TakeBackPitchSwing();
  const float t = (clock - vibration.start) * 1000.0f;
  if (t > vibration.duration) {
    vibration.active = 0;
    return;
  }
  // With t in ms and frequencies in Hz, t × f × 0.36 is the phase in degrees.
  if (vibration.kind & kVibrationPitch) {
    const float g = SinDeg(t * vibration.frequencyA * 0.36f) * vibration.amplitudeA;
    AddTo(*this, {kPodUpHead, kPodUpBack}, g);
    AddTo(*this, {kPodDownHead, kPodDownBack}, -g);
    pitchSwing = g;
    pitchSwingCommands[0] = lastCommandValues[kCommandUp];
    pitchSwingCommands[1] = lastCommandValues[kCommandDown];
  }
  // The bank commands write their inputs every frame: the swing is simply added.
  if (vibration.kind & kVibrationBank) {
    const float g = SinDeg(t * vibration.frequencyB * 0.36f) * vibration.amplitudeB;
    AddTo(*this, {kPodStrafeLeftDown, kPodStrafeLeftDown2}, g);
    AddTo(*this, {kPodStrafeRightDown, kPodStrafeRightDown2}, -g);
  }
}

void TPhyPod::SetLifeDamageTurn(int32_t side, float value) {
  // A record without a top speed gives no turn pull rather than an endless one.
  const float turn =
      working.VitesseMax != 0 ? value * speed * current->LifeDamageTurn / working.VitesseMax : 0.0f;
  if (side == kSideLeft) {
    pullLeft = value;
    turnPullLeft = turn;
  } else if (side == kSideRight) {
    pullRight = value;
    turnPullRight = turn;
  }
}

int TPhyPod::CreateHitForceField(const char* name, float force, float establishSpeed, int32_t central, float x,
                                 float y, float z, float duration) {
  if (hitField.duration != 0) return 1;  // one hit field at a time
  const int created = CreateForceField(name, force, establishSpeed, central, x, y, z);
  if (created) {
    hitField.start = clock;
    hitField.duration = duration;
    std::strncpy(hitField.name, name, sizeof hitField.name - 1);
  }
  return created;
}

int TPhyPod::Repulse(const gfx::V3d& vector, float strength, float duration) {
  // Away from the centre along the pod's own plane: the part of the push across the track would
  // only throw the pod off it.
  phys::Vec3 x, y, up;
  phys::AxesFromQuat(hoverBody->StepPose().orientation, &x, &y, &up);
  const phys::Vec3 v{vector.x, vector.y, vector.z};
  const phys::Vec3 along = v - up * phys::Dot(v, up);
  if (phys::Length(along) > 1e-5f)
    hoverBody->SetLinearVelocity(hoverBody->LinearVelocity() + phys::Normalized(along) * strength);
  // Without this the lateral grip would cancel the push at once.
  grip->SetDelay(duration);
  return 1;
}

void TPhyPod::DrawCollisionMesh(gfx::Rgba colour, int32_t mode) {
  std::vector<gfx::Vertex> vertices;
  std::vector<uint32_t> indices;
  for (size_t i = 0; i < parts.size(); ++i) {
    if ((mode == 0 && i != 0) || (mode == 1 && i != 1)) continue;
    // The hover body is made from the hull's surface; the ball has no triangles.
    const phys::CompactSurface* surface =
        i < surfaces.size() ? &surfaces[i] : parts[i] == hoverBody ? &surfaces.front() : nullptr;
    if (surface) AddSurfaceEdges(*surface, parts[i]->Pose(), colour, &vertices, &indices);
  }
  if (indices.empty() || !gfx::Im3dTransform(vertices.data(), int(vertices.size()), nullptr)) return;
  gfx::Im3dRenderIndexedPrimitive(gfx::Primitive::kLineList, indices.data(), int(indices.size()));
  gfx::Im3dEnd();
}
