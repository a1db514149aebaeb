/*
 * Holds the AI's shared switches and movement settings, and loads the settings from an ini file
 * through a table that pairs each key with its field. Four of the loaded values then go on to the
 * physics code.
 */
#include "ai/AiServices.h"

#include "core/DebugLog.h"
#include "core/TIniFile.h"
#include "physics/TPhyPod.h"

int32_t gCheckPPInSegments = 0;
int32_t gCreatPathIA = 0;

TDeplacementSettings gDeplacementSettings = {10.0f, 25.0f, 1.0f, 12.0f, 1.0f, 8.0f, 2.0f, 0.9f, 0.9f, 100.0f, 6.0f};

int LoadDeplacementIni() {
  static const char kPath[] = "IA\\Deplacement.ini";
  TIniFile ini;
  if (!ini.Load(kPath)) {
    DebugPrintf("Impossible de loader %s", kPath);
    return 0;
  }
  TDeplacementSettings& s = gDeplacementSettings;
  const struct {
    const char* key;
    float* value;
  } keys[] = {
      {"ConeVisionTir", &s.coneVisionTir},
      {"AngleMax", &s.angleMax},
      {"CoeffRotation", &s.coeffRotation},
      {"AttenuationRotation", &s.attenuationRotation},
      {"Tolerance", &s.tolerance},
      {"DistanceDetectCol", &s.distanceDetectCol},
      {"CoeffAngle", &s.coeffAngle},
      {"FacteurDeCouple", &s.facteurDeCouple},
      {"FacteurDeForce", &s.facteurDeForce},
      {"CoupleMax", &s.coupleMax},
      {"ForceTranslationMax", &s.forceTranslationMax},
  };
  // Overwrites every field, so the built-in values last only when the file cannot be opened.
  for (const auto& k : keys) ini.Get(k.key, k.value, nullptr);
  // Filled by position: the four must keep the order of the physics struct's fields.
  gPhyAiMotionSettings = {s.facteurDeCouple, s.facteurDeForce, s.coupleMax, s.forceTranslationMax};
  return 1;
}

int ReleaseIa() { return 1; }
