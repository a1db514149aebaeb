// The pod as a physical object on its three bodies: its material and damping, its pose, speed and
// velocity, its collisions, what its rays see of the track, and its named control values.
#include "physics/TPhyPod.h"

#include <algorithm>
#include <cmath>

#include "core/DebugLog.h"
#include "phys/Body.h"
#include "phys/Values.h"
#include "physics/PhyUnits.h"
#include "physics/PoseConversions.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyRayController.h"

// Applies the pod's physical settings and pose to its bodies and answers the game's questions
// about where the pod is and what lies under it. The setters for mass, material, damping and
// immobility pass the value to the kit and then record it in params, so the two must change
// together. Pose, up vector, pitch and side come from the hover body, track data from the first
// ray, and speeds from what the last dynamics step stored. The ball, the rays and the control
// values may be missing; the hull, the hover body and both materials must exist.
void TPhyPod::SetMass(float mass) {
  // A body without mass would take every push as infinite.
  if (mass <= 0) {
    DebugPrintf("TPhyPod::SetMass(%s): mass %g refused", params.name, mass);
    return;
  }
  // Each body gets the whole mass, not a share: 500 on a pod with a ball makes three bodies of
  // 500.
  ForEachBody([mass](phys::Body& b) { b.SetMass(mass); });
  params.Masse = mass;
}

// The ball has a material of its own, which this call leaves alone.
void TPhyPod::SetFriction(float friction) {
  material->SetFriction(friction);
  hoverMaterial->SetFriction(friction);
  params.Friction = friction;
}

void TPhyPod::SetElasticity(float elasticity) {
  material->SetElasticity(elasticity);
  hoverMaterial->SetElasticity(elasticity);
  params.Elasticite = elasticity;
}

void TPhyPod::SetImmobile(int32_t flag) {
  parts.front()->SetUnmovable(flag != 0);
  hoverBody->SetUnmovable(flag != 0);
  params.FlagDImmobilite = flag;
}

void TPhyPod::SetTranslationDamping(float damping) {
  parts.front()->SetLinearDamping(damping);
  hoverBody->SetLinearDamping(damping);
  params.AmortissementTranslation = damping;
}

void TPhyPod::SetRotationDamping(float x, float y, float z) {
  parts.front()->SetRotationDamping({x, y, z});
  hoverBody->SetRotationDamping({x, y, z});
  params.AmortissementRotationX = x;
  params.AmortissementRotationY = y;
  params.AmortissementRotationZ = z;
}

void TPhyPod::SetMatrix(const gfx::Matrix& m) {
  const phys::Transform pose = PoseOf(m);
  ForEachBody([&pose](phys::Body& b) { b.SetPose(pose); });
}

float TPhyPod::GetSpeed() { return speed; }

// Slow and Rest act on the bodies, not on these stored numbers, so their effect shows here only
// after the next dynamics step.
gfx::V3d* TPhyPod::GetVelocity(gfx::V3d* out) {
  *out = {localVelocity[0], localVelocity[1], localVelocity[2]};
  return out;
}

void TPhyPod::Rest() {
  ForEachBody([](phys::Body& b) {
    b.SetLinearVelocity({});
    b.SetAngularVelocity({});
  });
}

int TPhyPod::Slow(float fraction) {
  if (fraction < 0 || fraction > 1) return 0;
  // A fraction of 0.25 keeps 75 percent of the travel speed and 1 stops the travel; the spin is
  // untouched.
  ForEachBody([fraction](phys::Body& b) { b.SetLinearVelocity(b.LinearVelocity() * (1 - fraction)); });
  return 1;
}

void TPhyPod::EnableCollisions(int32_t flag) {
  // The hover body and the ball are in parts too, so this general switch-off has to come before
  // the lines that turn them on again.
  for (phys::Body* body : parts) body->EnableCollisionDetection(false);
  hoverBody->EnableCollisionDetection(flag != 0);
  if (!ball) return;
  const bool follows = EntityFlags() & (kPhyEntityPlayer1 | kPhyEntityPlayer2 | kPhyEntityNetwork);
  ball->EnableCollisionDetection(follows && flag != 0);
}

int TPhyPod::GetMatrix(gfx::Matrix* out) const {
  if (!out) return 0;
  const phys::Transform pose = hoverBody->Pose();
  const phys::Quat& q = pose.orientation;
  MatrixFromQuaternion(q.x, q.y, q.z, q.w, ToGfx(pose.position), out);
  return 1;
}

int TPhyPod::GetUpVector(gfx::V3d* out) const {
  if (!out) return 0;
  *out = gfx::Normalize(ToGfx(phys::Rotate(hoverBody->StepPose().orientation, {0, 0, 1})));
  return 1;
}

float TPhyPod::GetPitchAngle() const {
  phys::Vec3 x, y, z;
  phys::AxesFromQuat(hoverBody->StepPose().orientation, &x, &y, &z);
  // The second row of the rotation: the world y components of the three body axes.
  const phys::Vec3 row = phys::Normalized({x.y, y.y, z.y});
  // With row.y at 0 the arc cosine is 90 degrees and the result 0; 1 gives -90 and -1 gives 90.
  // The clamp catches rounding just past 1, where acos would return NaN.
  return std::acos(std::clamp(row.y, -1.0f, 1.0f)) * kDegreesPerRadian - 90.0f;
}

int TPhyPod::GetTrackShape() const { return rays[0] ? rays[0]->shapeCode : -1; }

float TPhyPod::GetFloatingHeight() const { return rays[0] ? rays[0]->restLength : 0.0f; }

phys::Body* TPhyPod::GetHitPart() const { return rays[0] ? rays[0]->hitPart : nullptr; }

int TPhyPod::GetSideOfPoint(const gfx::V3d& point) const {
  const float x = phys::ToBody(hoverBody->StepPose(), {point.x, point.y, point.z}).x;
  // The codes equal kSideLeft and kSideRight.
  return x > 0 ? 2 : x < 0 ? 1 : 0;
}

float TPhyPod::GetValue(TPhyPodValue value) const { return values[value] ? values[value]->Get() : 0.0f; }

void TPhyPod::SetValue(TPhyPodValue value, float v) {
  if (values[value]) values[value]->Set(v);
}

int32_t TPhyPod::EntityFlags() const {
  return entity && gTPhyRaceLink ? gTPhyRaceLink->GetEntityFlags(entity) : 0;
}

float TPhyPod::CoefBlock(int32_t index) const {
  // coefRecord must be set before any call, even one with an index out of range.
  const TPhyPodParams& r = *coefRecord;
  const float air[6] = {r.JumpCoefAccel, r.JumpCoefDecel, r.JumpCoefAccelHaut,
                        r.JumpCoefDecelHaut, r.JumpCoefAccelBas, r.JumpCoefDecelBas};
  const float ground[6] = {r.coefAccel, r.coefDecel, r.coefAccelHaut, r.coefDecelHaut, r.coefAccelBas, r.coefDecelBas};
  if (index < 0 || index > 5) return 0;
  return coefInAir ? air[index] : ground[index];
}

void MatrixFromQuaternion(float x, float y, float z, float w, const gfx::V3d& position, gfx::Matrix* out) {
  // Dividing by the squared length lets a quaternion of any length but zero give a pure rotation.
  // For (0, 0, 1, 1), s is 1 and right becomes (0, 1, 0), a quarter turn about z.
  const float s = 2.0f / (x * x + y * y + z * z + w * w);
  out->right = {1 - s * (y * y + z * z), s * (x * y + w * z), s * (x * z - w * y)};
  out->up = {s * (x * y - w * z), 1 - s * (x * x + z * z), s * (y * z + w * x)};
  out->at = {s * (x * z + w * y), s * (y * z - w * x), 1 - s * (x * x + y * y)};
  out->pos = position;
  out->flags = gfx::kMatrixTypeOrthogonal;
}

void QuaternionFromMatrix(gfx::Quat* out, const gfx::Matrix& matrix) { *out = gfx::QuatFromMatrix(matrix); }
