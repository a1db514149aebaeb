#pragma once
#include <cstdint>

// Physical parameter records, read from the small INI files beside every model. Every field is
// 32 bits and the field order is binding: blocks of these records are copied as wholes.

// The object block (74 words): the record of every physical object.
struct TPhyObjectParams {
  float Masse = 0;
  float Friction = 0;
  float Elasticite = 0;
  char name[256] = {};  // never read from a file: the creator puts the entity's name here
  int32_t FlagDImmobilite = 0;
  float AmortissementTranslation = 0;
  float AmortissementRotationX = 0;
  float AmortissementRotationY = 0;
  float AmortissementRotationZ = 0;
  float CoefChocConstant = 0;
  float CoefChocAngle = 0;
};
static_assert(sizeof(TPhyObjectParams) == 74 * 4);

// The track body's record is the object block.
using TPhyTrackParams = TPhyObjectParams;

// The ray block (17 words), handed as it stands to the hover rays.
struct TPhyRayParams {
  float RayDirectionX = 0, RayDirectionY = 0, RayDirectionZ = 0;
  float startX = 0, startY = 0, startZ = 0;  // filled by the body that makes the rays
  int32_t FlagPosOS = 0;
  int32_t FlagDirOS = 0;
  float MaxForceRepulsive = 0;
  float MaxForceAdhesive = 0;
  float HauteurFlottaison = 0;
  float LongueurRayons = 0;
  float FacteurRaideur = 0;
  float FacteurAmortissement = 0;
  float EcartementRayons = 0;
  float HauteurAuDepart = 0;
  float VitesseDeHauteurMax = 0;
};
static_assert(sizeof(TPhyRayParams) == 17 * 4);

// The handling values a pod works with (17 words): on the ground, and their air variants.
struct TPhyHandlingParams {
  float BasCoef = 0;
  float HautCoef = 0;
  float StrafeTourneCoef = 0;
  float StrafeTranslationCoef = 0;
  float StrafeBasculeCoef = 0;
  float VirageFacteur = 0;
  float VirageTemps = 0;
  float VitesseMax = 0;
  float AerofreinCoteCoef = 0;
  float AerofreinCoteFacteur = 0;
  float AerofreinCoteTemps = 0;
  float AerofreinCoef = 0;
  float FacteurMax = 0;
  float TempsMax = 0;
  float FacteurDeVitesse = 0;
  float VitesseDAccelerationMax = 0;
  float FacteurInitialDAcceleration = 0;
};
static_assert(sizeof(TPhyHandlingParams) == 17 * 4);

// The pod record (175 words): air block, object block, hover and handling block, working block.
struct TPhyPodParams {
  float JumpTimeMax = 0;  // always 0.7 after reading
  float JumpMasse = 0;
  float JumpRessortRaideur = 0;
  float JumpRessortLongueur = 0;
  float JumpRessortAmmortissement = 0;
  TPhyHandlingParams jump;  // words 5-21: the working values in the air
  float JumpVitesseDeDerapage = 0;
  float JumpCoeffDeGrip = 0;
  float JumpCoeffDeDerapage = 0;
  int32_t unused25 = 0;
  float JumpCoefAccel = 0;
  float JumpCoefDecel = 0;
  float JumpCoefAccelHaut = 0;
  float JumpCoefDecelHaut = 0;
  float JumpCoefAccelBas = 0;
  float JumpCoefDecelBas = 0;
  int32_t jumpGravityOwnDirection = 0;  // always 1 after reading
  float JumpGraviteDefaut = 0;
  float JumpGraviteDirectionDefautX = 0;
  float JumpGraviteDirectionDefautY = 0;
  float JumpGraviteDirectionDefautZ = 0;
  float JumpRessortRaideurReplace = 0;
  float JumpRessortLongueurReplace = 0;
  float JumpRessortAmmortissementReplace = 0;
  TPhyObjectParams object;  // words 40-113
  TPhyRayParams ray;        // words 114-130
  float VitesseDeDerapage = 0;
  float CoeffDeGrip = 0;
  float CoeffDeDerapage = 0;
  float CoeffDeDerapageReboost = 0;
  float coefAccel = 0;
  float coefDecel = 0;
  float coefAccelHaut = 0;
  float coefDecelHaut = 0;
  float coefAccelBas = 0;
  float coefDecelBas = 0;
  float RessortRaideur = 0;
  float RessortLongueur = 0;
  float RessortAmmortissement = 0;
  float VitesseMaxVerticale = 0;
  float RalentissementMaxVerticale = 0;
  float AngleDeToleranceSurTube = 0;
  float VitesseDeToleranceSurTube = 0;
  float VitesseDeBloquageDAccel = 0;
  float LifeDamageVibrationIntensity = 0;
  float LifeDamageVibrationFrequency = 0;
  float LifeDamageVibrationDuration = 0;
  float LifeDamageTurn = 0;
  float ChocDuration = 0;
  float ChocNewDampCoef = 0;
  float ChocFrottiDuration = 0;
  float StopTurnMaxSpeed = 0;
  float StopTurnMaxCoef = 0;
  TPhyHandlingParams working;  // words 158-174
};
static_assert(sizeof(TPhyPodParams) == 175 * 4);

// The missile record (119 words).
struct TPhyMissileParams {
  TPhyObjectParams object;  // words 0-73
  TPhyRayParams ray;        // words 74-90
  float VitesseDeDerapage = 0;
  float CoeffDeGrip = 0;
  float CoeffDeDerapage = 0;
  float CoeffDeDerapageReboost = 0;
  int32_t jumpGravityOwnDirection = 0;  // always 1 after reading
  float JumpGraviteDefaut = 0;
  float JumpGraviteDirectionDefautX = 0;
  float JumpGraviteDirectionDefautY = 0;
  float JumpGraviteDirectionDefautZ = 0;
  float StrafeTourneCoef = 0;
  float VitesseMax = 0;
  float VitesseMaxVerticale = 0;
  float launchDirection[3] = {};  // world axes, filled by the launcher
  float launchSpeed = 0;           // km/h, filled by the launcher
  float TempsDAttenteLock = 0;
  float TempsDeVieMaximum = 0;
  float Portee = 0;
  float DeflagIntensite = 0;
  float DeflagRayonDAction = 0;
  float DeflagDuree = 0;
  float DeflagRepulsionIntensite = 0;
  float HitRange = 0;
  float FlagSurviveToCollision = 0;  // kept as a float, as read
  int32_t IsFloat = 0;
  int32_t IsLock = 0;
  int32_t IsMine = 0;
};
static_assert(sizeof(TPhyMissileParams) == 119 * 4);

// The readers: 1 when the file was loaded and the record filled, 0 when the file cannot be
// loaded or a pointer is null (the record is then as it was). Absent keys store 0; words that
// a reader does not read keep their value. Integers are truncated toward zero, clamped to
// their range; a value that is not a finite number stores 0.
int ReadPhyObjectParams(const char* path, TPhyObjectParams* record);
int ReadPhyPodParams(const char* path, TPhyPodParams* record);
// The subset of pod keys that a pod's own file lays over a shared computer-pod file.
int ReadPhyModuleParams(const char* path, TPhyPodParams* record);
int ReadPhyMissileParams(const char* path, TPhyMissileParams* record);
// Also fills the world gravity; without a gravity pointer the record is filled and 0 returned.
int ReadPhyTrackParams(const char* path, TPhyTrackParams* record, float* gravity);
