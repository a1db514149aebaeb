#pragma once
#include <cstdint>

// "Game.ini" Check_PP_In_Segments, set on the first frame; read by the path loader.
extern int32_t gCheckPPInSegments;
// "Game.ini" CreatPathIA, set on the first frame: races record the path network from the first
// player's driving.
extern int32_t gCreatPathIA;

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

// Reads the track's path network "CIRCUITS\<name>.che" (name: "<track>\<track>che") in place of
// the one held. 0, the network untouched, when the file cannot be opened; 0 and an empty network
// when its records or its trailer are bad; 1 otherwise.
int LoadPath(const char* name);
// Writes the network, less its dead ends, to "CIRCUITS\<track>\<track>che.che"; 1, or 0 when
// the file cannot be written.
int SavePath(const char* track);
// Reads "IA\Deplacement.ini" into gDeplacementSettings: 1 when read (a missing key reads 0), 0
// when the file cannot be opened (the values stay as they were).
int LoadDeplacementIni();
// Called by the race teardown; nothing to release. 1.
int ReleaseIa();
