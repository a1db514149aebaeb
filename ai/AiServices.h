#pragma once
#include <cstdint>

// "Game.ini" Check_PP_In_Segments, set on the first frame; read by the path loader.
extern int32_t gCheckPPInSegments;

// The AI movement settings of "IA\Deplacement.ini".
struct TDeplacementSettings {
  float coneVisionTir;        // half-angle (degrees) of the cone in which the attack module fires
  float angleMax;             // read, not used
  float coeffRotation;        // read, not used
  float attenuationRotation;  // read, not used
  float tolerance;            // read, not used
  float distanceDetectCol;    // range of the obstacle probes
  float coeffAngle;           // read, not used
  float facteurDeCouple;      // the next four go to the physical pod's AI motion controllers
  float facteurDeForce;
  float coupleMax;
  float forceTranslationMax;
};
extern TDeplacementSettings gDeplacementSettings;

// Reads the track's path network "CIRCUITS\<name>.che"; non-zero when it was read. No path
// reader exists yet: always 0, and the race goes on without a path network.
int LoadPath(const char* name);
// Reads "IA\Deplacement.ini" into gDeplacementSettings: 1 when read (a missing key reads 0), 0
// when the file cannot be opened (the values stay as they were).
int LoadDeplacementIni();
// Called by the race teardown; nothing to release. 1.
int ReleaseIa();
