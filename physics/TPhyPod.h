#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Matrix.h"
#include "gfx/Quat.h"
#include "gfx/Vector.h"
#include "phys/Environment.h"
#include "physics/TPhyNetController.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyParamFiles.h"
#include "physics/TPhyParams.h"
#include "physics/TPodImpacts.h"

namespace phys {
class Body;
class ControlValue;
class ForceActuator;
class Joint;
class Material;
class Spring;
}  // namespace phys
class TEntity;
class TPhyDragController;
class TPhyForceController;
class TPhyPropulsionController;
class TPhyRayController;
class TPhyTrackSegmentTester;
class TPhyWorld;

// The pod's named control values, in the order the pod keeps them. The first thirteen are inputs
// set by the commands and the vibration; the last six are differences the kit keeps up to date.
enum TPhyPodValue : int32_t {
  kPodAccelerate,
  kPodStrafeLeftTurn,
  kPodStrafeRightTurn,
  kPodBrakeLeft,
  kPodBrakeRight,
  kPodStrafeLeftDown,
  kPodStrafeLeftDown2,
  kPodStrafeRightDown,
  kPodStrafeRightDown2,
  kPodUpHead,
  kPodUpBack,
  kPodDownHead,
  kPodDownBack,
  kPodReactLeft,       // ReactLeftInter - BrakeLeft
  kPodReactRight,      // ReactRightInter - BrakeRight
  kPodReactLeftInter,  // Accelerate - StrafeLeftTurn
  kPodReactRightInter, // Accelerate - StrafeRightTurn
  kPodReactFront,      // DownHead - UpHead
  kPodReactRear,       // UpBack - DownBack
  kPodValueCount
};
constexpr int32_t kPodInputValueCount = 13;

// Pod command codes; each takes an analog value 0 to 255.
enum TPhyPodCommand : int32_t {
  kCommandAccelerate = 0,
  kCommandStrafeLeft = 1,
  kCommandStrafeRight = 2,
  kCommandSideBrakeLeft = 3,
  kCommandSideBrakeRight = 4,
  kCommandAirBrake = 5,
  kCommandUp = 6,
  kCommandDown = 7,
  kCommandCount = 8
};

// Records 0 to 6 follow the track shapes; record 7 is the one a script forces.
constexpr int32_t kPodRecordCount = kPodShapeRecords + 1;
constexpr int32_t kPodForcedRecord = 7;
constexpr int32_t kPodRayCount = 4;
constexpr int32_t kPodSpringCount = 4;
// The kind of a pod body's part while another station drives the pod.
constexpr int32_t kNetworkPodPartKind = 8;
// Vibration kinds: a pitch and a bank oscillation.
constexpr uint8_t kVibrationPitch = 0x1;
constexpr uint8_t kVibrationBank = 0x2;
// The pod's sides, as GetSideOfPoint names them.
constexpr int32_t kSideRight = 1;
constexpr int32_t kSideLeft = 2;

// The physical object of a pod entity: a tilting hull, a hover body floating on four rays that
// carries the thrust (joined to the hull by a ball joint and four corner springs), and, for the
// first local player, a ball that moves with the hover body. Nineteen named control values drive
// eight force actuators; drag, grip and a jump gravity act through controllers.
// Body frame of the hover body: nose along -y, top along +z, left side along +x.
// The strength of the two pose followers that steer a computer pod: how hard they pull the pod's
// turn and place toward their target, and the most torque and force they may apply (per unit of
// inertia and of mass). The AI's settings file sets them before the race's pods are made.
struct TPhyAiMotionSettings {
  float torqueFactor = 0.9f;
  float forceFactor = 0.9f;
  float maxTorque = 100.0f;
  float maxForce = 6.0f;
};
extern TPhyAiMotionSettings gPhyAiMotionSettings;

class TPhyPod : public TPhyObject {
 public:
  // records: the seven track-shape records (flat road first); frame: the entity model's frame.
  TPhyPod(const char* colPath, const TPhyPodParams records[kPodShapeRecords], const gfx::Matrix& frame,
          TPhyWorld* world, TEntity* entity);
  ~TPhyPod() override;

  // Virtual operations of the physical object, acting on the pod's bodies.
  void SetMass(float mass) override;              // hull, hover body and ball
  void SetFriction(float friction) override;      // hull and hover body materials
  void SetElasticity(float elasticity) override;  // hull and hover body materials
  void SetImmobile(int32_t flag) override;        // hull and hover body
  void SetTranslationDamping(float damping) override;
  void SetRotationDamping(float x, float y, float z) override;
  // Moves the hull, the hover body and the ball at once.
  void SetMatrix(const gfx::Matrix& matrix) override;
  // Speed in km/h measured by the last dynamics step.
  float GetSpeed() override;
  // Hover-body velocity in its own axes, km/h, as the last dynamics step measured it.
  gfx::V3d* GetVelocity(gfx::V3d* out) override;
  // Keeps 1 - fraction of the velocity of all three bodies; 0 outside [0, 1].
  int Slow(float fraction) override;
  // Stops every motion of the hull, the hover body and the ball, their turning as their travel.
  void Rest();
  int IsPod() override { return 1; }
  // The hover body follows flag; the ball too for player and network pods; the rest is off.
  void EnableCollisions(int32_t flag) override;
  // Network control: the pod follows the states another station sends.
  int StartNetworkControl(float time) override;
  int StopNetworkControl() override;
  int ApplyNetworkState(const float* state) override;
  // Pushes the hover body away from the centre that vector points from, grip suspended for duration ms.
  int Repulse(const gfx::V3d& vector, float strength, float duration) override;
  // The pod's own virtual operations: a collision display (mode 0 first part, 1 second, else all)
  // and scripted pose following.
  virtual void DrawCollisionMesh(gfx::Rgba colour, int32_t mode);
  virtual void StartScriptedMotion(const float settings[7], const gfx::V3d& target);
  virtual void StopScriptedMotion();
  virtual void SetScriptedMotionTarget(const gfx::V3d& position);

  // Accessors. The hover body's pose is the pod's pose for the rest of the game.
  int GetMatrix(gfx::Matrix* out) const;  // 0 when out is null
  int GetUpVector(gfx::V3d* out) const;   // hover body's +z in world axes; 0 when out is null
  float GetPitchAngle() const;            // degrees
  int GetTrackShape() const;              // shape code under the first ray
  float GetFloatingHeight() const;        // the first ray's rest length
  phys::Body* GetHitPart() const;         // what the first ray hit, or null
  // 2 when the world point lies on the left (+x), 1 on the right, 0 on the middle plane.
  int GetSideOfPoint(const gfx::V3d& point) const;

  // Building the rig.
  int CreateActuators();           // control values and the eight actuators; 0 when the kit refuses one
  void CreateMotionControllers();  // the two pose followers, when missing

  // Dynamics over the track shapes, once per frame before the simulation.
  int UpdateDynamics();    // player and network pods
  int UpdateDynamicsAI();  // computer pods
  int SelectShapeParams(int32_t code);
  int ApplyRecord(const TPhyPodParams* record);
  int SetJumpMode(int32_t mode);  // 0 track, 1 air, 2 land
  void ResetJumpGravity();
  void SetJumpGravity(int32_t own, float magnitude, float x, float y, float z);
  void SignalCrash(const gfx::Matrix* pose);
  void MarkScrape();
  float ShockResponse(const float normal[3], float constant, float angleFactor);
  void StoreRespawnMatrix(const gfx::Matrix& matrix);
  void GetRespawnMatrix(gfx::Matrix* out) const;
  int Redress();
  // Installs handling values (ground or air) with the turn, side-brake and stop-turn factors
  // derived from them and from the current record.
  void SetWorking(const TPhyHandlingParams& values);

  // Modifiers: relative values are fractions of the base; a modifier can at most cancel its base.
  void AddModuleSpeed(float value, int32_t relative);
  void AddModuleAcceleration(float value, int32_t relative);
  void AddModuleGrip(float value, int32_t relative);
  void AddModuleBrake(float value, int32_t relative);
  void AddModuleSideBrake(float value, int32_t relative);
  void AddBonusSpeed(float value, int32_t relative);
  void AddBonusAcceleration(float value, int32_t relative);
  void AddBonusGrip(float value, int32_t relative);
  void AddBonusBrake(float value, int32_t relative);
  void AddBonusSideBrake(float value, int32_t relative);
  void AddTemporarySpeed(float value, int32_t relative);
  void AddTemporaryAcceleration(float value, int32_t relative);
  void AddTemporaryGrip(float value, int32_t relative);
  void RestoreModuleSpeed();
  void RestoreModuleAcceleration();
  void RestoreModuleGrip();
  void RestoreModuleBrake();
  void RestoreModuleSideBrake();
  void RestoreBonusSpeed();
  void RestoreBonusAcceleration();
  void RestoreBonusGrip();
  void RestoreBonusBrake();
  void RestoreBonusSideBrake();
  void RestoreTemporarySpeed();
  void RestoreTemporaryAcceleration();
  void RestoreTemporaryGrip();
  void RestoreModuleDynamic();  // every module slot, and one top-speed count
  void RestoreBonusDynamic();   // every bonus slot, one top-speed and one no-turn count
  // Definitive modifiers change all eight records for the rest of the race.
  void AddDefinitiveSpeed(float value, int32_t relative);
  void AddDefinitiveAcceleration(float value, int32_t relative);
  void AddDefinitiveGrip(float value, int32_t relative);
  void AddDefinitiveBrake(float value, int32_t relative);
  void AddDefinitiveSideBrake(float value, int32_t relative);

  // Services.
  int LoadDynamicINI(const char* file);  // forces record 7 from "PODS\" + file
  void RecoverDynamicINI();              // back to record 0
  void StartFreezing(float duration);    // seconds
  void StartVibration(float amplitudeA, float frequencyA, float amplitudeB, float frequencyB, float duration,
                      uint8_t kind);  // duration in ms; kind 0x1 pitch, 0x2 bank
  void StartLifeDamageVibration();
  void SetLifeDamageTurn(int32_t side, float value);  // side 2 left, 1 right
  int CreateHitForceField(const char* name, float force, float establishSpeed, int32_t central, float x, float y,
                          float z, float duration);
  // Two probes ahead of the nose, turned by +-angle: flags 2 (first probe) and 1 (second) for walls.
  uint8_t ProbeObstacles(float length, float angle, float* distance, float* wallAngle);
  // Turns the entity's pod toward direction by at most maxAngle degrees through its pose followers.
  static int RotateTowards(TEntity* entity, const float direction[3], float maxAngle);
  // The vibration's pitch and bank oscillation, added to the inputs after the frame's commands.
  void StepVibration();
  // 1 while another station drives the pod through the network controller.
  int IsUnderNetworkControl() const;
  // 1 while a track event or a script carries the pod along its path (the pose follower on).
  int IsInScriptedMotion() const;
  // Takes last frame's pitch swing of the vibration back out of the pitch inputs that still hold it.
  void TakeBackPitchSwing();
  // All thirteen inputs to 0, as network control and scripted motion want them.
  void ClearInputs();
  // The drag, the grip and the hover rays on (1) or off (0).
  void EnableOwnControllers(int32_t flag);
  // The hover rays cast at every physics step (1), or when the pod is measured, once a frame (0).
  void CastRaysEachStep(int32_t flag);

  // Commands.
  // 1 for codes 0 to 7, else 0. A speedFactor of exactly 0 is replaced by the pod's own.
  int ApplyCommand(int32_t code, int16_t value, float speedFactor);
  int ReadPlayer1Controls();
  int ReadPlayer2Controls();
  void SetInvertedCommands(int32_t on);
  int LimitBackwardThrust();
  // The turn's speed factor for a forward velocity component (km/h along the body's y axis).
  float SpeedFactor(float velocityY) const;

  // The value of a control value, and setting an input; 0 / nothing when the kit refused it.
  float GetValue(TPhyPodValue value) const;
  void SetValue(TPhyPodValue value, float v);
  // The entity's flags as the race world gives them; 0 without entity or race.
  int32_t EntityFlags() const;
  // The six drag coefficients in force (plain, Haut, Bas: accel then decel), 0 to 5.
  float CoefBlock(int32_t index) const;

  struct Vibration {
    float amplitudeA = 0, frequencyA = 0, amplitudeB = 0, frequencyB = 0;
    float duration = 0;  // ms
    uint8_t kind = 0;
    int32_t active = 0;
    float start = 0;  // s
  };
  struct HitField {
    float start = 0;     // s
    float duration = 0;  // ms; 0 when none runs
    char name[256] = {};
  };
  struct Scrape {
    float savedDamping = 0;  // the hull's rotation damping about z before the damping started
    int32_t active = 0;
    int32_t pending = 0;  // the mark the collision listener sets
    float start = 0;      // s
    float lastScrape = 0; // s
  };
  // Per-command state: strafe held flags and start times are leftTurnStart / rightTurnStart;
  // the side brakes keep a peak, a released flag and a release time each.
  struct CommandState {
    int32_t leftHeld = 0, rightHeld = 0;
    float leftPeak = 0, rightPeak = 0;
    int32_t leftReleased = 1, rightReleased = 1;
    float leftReleaseTime = 0, rightReleaseTime = 0;  // s
  };

  gfx::Matrix respawnNewest;                        // newest stored respawn pose
  std::unique_ptr<TPhyMotionController> motionHull;   // pose follower of the hull
  std::unique_ptr<TPhyMotionController> motionHover;  // pose follower of the hover body
  Vibration vibration;
  TPhyPodParams* current = nullptr;  // the record in force, one of records
  TPhyHandlingParams working;        // the handling values in force (ground or air)
  int32_t airborne = 0;              // all four rays missed, last step
  int32_t grounded = 1;              // all four rays hit, last step
  float localVelocity[3] = {};       // km/h, hover-body axes, last step
  float speed = 0;                   // km/h, last step
  int32_t frozen = 0;
  float freezeStart = 0, freezeDuration = 0;  // s
  float pullLeft = 0, pullRight = 0;          // damage pull on the bank inputs
  float takeOffTime = 0;                      // s, last take-off or crash signal
  float clock = 0;                            // s, the pod's own time base
  gfx::Matrix respawnScratch;
  float leftTurnStart = 0, rightTurnStart = 0;  // s, start of the current strafe
  phys::Body* hoverBody = nullptr;              // owned through the parts list
  std::unique_ptr<phys::Joint> joint;           // ball joint hull - hover body
  std::vector<std::unique_ptr<phys::ForceActuator>> actuators;
  std::unique_ptr<phys::Material> hoverMaterial;
  phys::Body* ball = nullptr;                   // first local player only; owned through the parts list
  std::unique_ptr<phys::Material> ballMaterial;
  std::unique_ptr<phys::Joint> ballJoint;       // computer pod with a ball: ball joint hover body - ball
  std::unique_ptr<phys::Joint> ballCore;        // holds the ball rigidly on the hover body
  TPhyPodParams records[kPodRecordCount];
  TPhyPodParams* coefRecord = nullptr;          // the record the drag coefficients come from
  int32_t coefInAir = 0;                        // 1: the Jump coefficients of coefRecord
  std::unique_ptr<TPhyDragController> drag;
  std::unique_ptr<TPhyPropulsionController> grip;
  std::unique_ptr<TPhyRayController> rays[kPodRayCount];
  std::unique_ptr<TPhyForceController> jumpGravity;
  std::unique_ptr<phys::Spring> springs[kPodSpringCount];
  int32_t* commandMap = groundMap;  // groundMap or airMap
  int32_t airMap[kCommandCount] = {};     // the commands of the control slots in the air
  int32_t groundMap[kCommandCount] = {};  // and on the track
  phys::ControlValue* values[kPodValueCount] = {};
  int32_t jumpState = 0;  // 0 on the track, 1 in the air, 2 landing requested
  CommandState commands;
  gfx::Matrix respawnOlder;
  gfx::Matrix takeOffPose;
  int32_t shape = -1;  // track-shape code of the record in force
  int32_t jumpGravityOwn = 0;
  float jumpGravityMagnitude = 0;
  float jumpGravityDirection[3] = {};
  float tubeCos = 0, tubeSpeed = 0;
  float moduleSpeed = 0, moduleBrake = 0, moduleSideBrake = 0;
  float bonusSpeed = 0, bonusBrake = 0, bonusSideBrake = 0;
  float temporarySpeed = 0;
  int32_t topSpeedCount = 0;  // while positive, full thrust
  int32_t noTurnCount = 0;    // while positive, no strafe or side brake
  int16_t lastParity = 0;
  HitField hitField;
  float turnPullLeft = 0, turnPullRight = 0;  // damage pull on the turn inputs
  float damageVibration[3] = {};              // intensity, frequency, duration of record 0
  Scrape scrape;
  TPodImpacts impacts;  // what the contacts of the pod's bodies have cost
  float networkState[11] = {};  // position, velocity, orientation, time
  float turnSlope = 0, invSideBrakeTime = 0, invStopTurnSpeed = 0;
  float lastCommandValues[kCommandCount] = {};  // commands 6 and 7 skip a repeated value
  std::unique_ptr<TPhyTrackSegmentTester> trackTester;  // the track's collision world, for rays and probes
  phys::RayCache probeNear[2];  // the track's triangles near each obstacle probe, for its next cast
  std::unique_ptr<TPhyNetController> netController;     // on the hull, made by the first network control
  float pitchSwing = 0;                  // the vibration's pitch swing left in the pitch inputs
  float pitchSwingCommands[2] = {};      // the up and down command values it was added to

 private:
  // Creation steps.
  void BuildHoverBody();
  void BuildBall();
  void SetPartRecords(TPhyWorld* world);
  void BuildJunctions(int32_t flags);
  void BuildRays();
  void BuildControllers();
  // turnSlope, invSideBrakeTime and invStopTurnSpeed from working and the current record.
  void UpdateDerivedFactors();
  // The three bodies (the ball may be missing).
  template <class F>
  void ForEachBody(F f) {
    for (phys::Body* body : {parts.front(), hoverBody, ball})
      if (body) f(*body);
  }
  // Command steps.
  int ReadPlayerControls(const int32_t controls[kCommandCount]);
  void ApplyAccelerate(float v);
  void ApplyStrafe(int32_t code, float v, float speedFactor);
  void ApplySideBrake(int32_t code, float v);
  void ApplyPitch(int32_t code, float v);
};

// Rotation part of a graphics matrix from a quaternion (x, y, z, w), with the given position.
void MatrixFromQuaternion(float x, float y, float z, float w, const gfx::V3d& position, gfx::Matrix* out);
// The quaternion of a graphics matrix's rotation part.
void QuaternionFromMatrix(gfx::Quat* out, const gfx::Matrix& matrix);
