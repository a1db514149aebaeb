/*
 * Turns INI files into the parameter records of objects, pods, missiles and tracks. Each public
 * reader passes its own fill function to ReadRecord, which loads the file, wraps it in a
 * TPhyParamReader and lets the fill function fetch keys by name into the fields. Key groups that
 * several records share have helpers of their own. Nothing is written to a record until its file
 * has loaded, so after a failed load a caller can keep the old values or try another file.
 */
#include "physics/TPhyParams.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/DebugLog.h"
#include "core/TIniFile.h"

namespace {

// Fetches keys into record fields; an absent key stores 0. A value that is not a number stores 0
// too, and says so: a modder's typo would otherwise leave a pod without mass and nobody the wiser.
class TPhyParamReader {
 public:
  // Keeps only a reference and two bare pointers, so the INI file and both strings must outlive
  // the reader. ReadRecord makes it on the stack beside the file.
  TPhyParamReader(const TIniFile& ini, const char* reader, const char* path)
      : ini_(ini), reader_(reader), path_(path) {}

  void Float(const char* key, float* field) const {
    // The finite check is needed here because Fetch only logs a text such as "nan" and still
    // returns what the INI file gave.
    const float value = Fetch(key);
    *field = std::isfinite(value) ? value : 0.0f;
  }
  // The integer passes through a float, so above 16777216 not every whole number survives:
  // 16777217 would arrive as 16777216.
  void Int(const char* key, int32_t* field) const { *field = IniInt(Fetch(key)); }
  // The same key with a prefix ("Jump" for the air values).
  void Float(const std::string& prefix, const char* key, float* field) const { Float((prefix + key).c_str(), field); }

  // How many of the keys asked for the file held.
  int Found() const { return found_; }

 private:
  float Fetch(const char* key) const {
    float value = 0;
    const char* text = nullptr;
    // An absent key is neither counted nor logged; its 0 still overwrites what the field held.
    if (!ini_.Get(key, &value, &text)) return 0;
    // Counted before the text is checked, so a key with a bad value still marks the file as a
    // parameter file.
    ++found_;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // strtod stops at the first character it cannot use. "abc" leaves end at text and is reported;
    // "12abc" parses as 12 and gives no message.
    if (end == text || !std::isfinite(parsed))
      DebugPrintf("ERROR in %s(%s): the value '%s' of %s is not a number, 0 is used", reader_, path_, text, key);
    return value;
  }

  const TIniFile& ini_;
  const char* reader_;
  const char* path_;
  // Mutable because the fill functions receive the reader as const, yet a successful fetch has to
  // be counted.
  mutable int found_ = 0;
};

// Leaves out the name and the two CoefChoc fields. Plain objects are read with this group alone,
// so those fields keep the values they had.
void ReadObjectKeys(const TPhyParamReader& r, TPhyObjectParams* p) {
  r.Float("Masse", &p->Masse);
  r.Float("Friction", &p->Friction);
  r.Float("Elasticite", &p->Elasticite);
  r.Int("FlagDImmobilite", &p->FlagDImmobilite);
  r.Float("AmortissementTranslation", &p->AmortissementTranslation);
  r.Float("AmortissementRotationX", &p->AmortissementRotationX);
  r.Float("AmortissementRotationY", &p->AmortissementRotationY);
  r.Float("AmortissementRotationZ", &p->AmortissementRotationZ);
}

void ReadChocKeys(const TPhyParamReader& r, TPhyObjectParams* p) {
  r.Float("CoefChocConstant", &p->CoefChocConstant);
  r.Float("CoefChocAngle", &p->CoefChocAngle);
}

// The ray block but its start point, which the body fills.
void ReadRayKeys(const TPhyParamReader& r, TPhyRayParams* p) {
  r.Float("RayDirectionX", &p->RayDirectionX);
  r.Float("RayDirectionY", &p->RayDirectionY);
  r.Float("RayDirectionZ", &p->RayDirectionZ);
  r.Int("FlagPosOS", &p->FlagPosOS);
  r.Int("FlagDirOS", &p->FlagDirOS);
  r.Float("MaxForceRepulsive", &p->MaxForceRepulsive);
  r.Float("MaxForceAdhesive", &p->MaxForceAdhesive);
  r.Float("HauteurFlottaison", &p->HauteurFlottaison);
  r.Float("LongueurRayons", &p->LongueurRayons);
  r.Float("FacteurRaideur", &p->FacteurRaideur);
  r.Float("FacteurAmortissement", &p->FacteurAmortissement);
  r.Float("EcartementRayons", &p->EcartementRayons);
  r.Float("HauteurAuDepart", &p->HauteurAuDepart);
  r.Float("VitesseDeHauteurMax", &p->VitesseDeHauteurMax);
}

void ReadGripKeys(const TPhyParamReader& r, const std::string& prefix, float* speed, float* grip, float* skid) {
  r.Float(prefix, "VitesseDeDerapage", speed);
  r.Float(prefix, "CoeffDeGrip", grip);
  r.Float(prefix, "CoeffDeDerapage", skid);
}

// The air values carry the ground keys' names with "Jump" in front.
void ReadHandlingKeys(const TPhyParamReader& r, const std::string& prefix, TPhyHandlingParams* h) {
  // Prefix and key are joined before the lookup: "Jump" and "BasCoef" ask for "JumpBasCoef". A
  // field added here is read for both the ground and the air block of a pod.
  r.Float(prefix, "BasCoef", &h->BasCoef);
  r.Float(prefix, "HautCoef", &h->HautCoef);
  r.Float(prefix, "StrafeTourneCoef", &h->StrafeTourneCoef);
  r.Float(prefix, "StrafeTranslationCoef", &h->StrafeTranslationCoef);
  r.Float(prefix, "StrafeBasculeCoef", &h->StrafeBasculeCoef);
  r.Float(prefix, "VirageFacteur", &h->VirageFacteur);
  r.Float(prefix, "VirageTemps", &h->VirageTemps);
  r.Float(prefix, "VitesseMax", &h->VitesseMax);
  r.Float(prefix, "AerofreinCoteCoef", &h->AerofreinCoteCoef);
  r.Float(prefix, "AerofreinCoteFacteur", &h->AerofreinCoteFacteur);
  r.Float(prefix, "AerofreinCoteTemps", &h->AerofreinCoteTemps);
  r.Float(prefix, "AerofreinCoef", &h->AerofreinCoef);
  r.Float(prefix, "FacteurMax", &h->FacteurMax);
  r.Float(prefix, "TempsMax", &h->TempsMax);
  r.Float(prefix, "FacteurDeVitesse", &h->FacteurDeVitesse);
  r.Float(prefix, "VitesseDAccelerationMax", &h->VitesseDAccelerationMax);
  r.Float(prefix, "FacteurInitialDAcceleration", &h->FacteurInitialDAcceleration);
}

void ReadJumpGravityKeys(const TPhyParamReader& r, float* magnitude, float* x, float* y, float* z) {
  r.Float("JumpGraviteDefaut", magnitude);
  r.Float("JumpGraviteDirectionDefautX", x);
  r.Float("JumpGraviteDirectionDefautY", y);
  r.Float("JumpGraviteDirectionDefautZ", z);
}

void ReadPodKeys(const TPhyParamReader& r, TPhyPodParams* p) {
  // The next line replaces the value read here, but a file that holds the key still counts as
  // holding one of the record's keys.
  r.Float("JumpTimeMax", &p->JumpTimeMax);
  p->JumpTimeMax = 0.7f;  // the crash delay in the air is fixed, whatever the file says
  r.Float("JumpMasse", &p->JumpMasse);
  r.Float("JumpRessortRaideur", &p->JumpRessortRaideur);
  r.Float("JumpRessortLongueur", &p->JumpRessortLongueur);
  r.Float("JumpRessortAmmortissement", &p->JumpRessortAmmortissement);
  ReadHandlingKeys(r, "Jump", &p->jump);
  ReadGripKeys(r, "Jump", &p->JumpVitesseDeDerapage, &p->JumpCoeffDeGrip, &p->JumpCoeffDeDerapage);
  r.Float("JumpCoefAccel", &p->JumpCoefAccel);
  r.Float("JumpCoefDecel", &p->JumpCoefDecel);
  r.Float("JumpCoefAccelHaut", &p->JumpCoefAccelHaut);
  r.Float("JumpCoefDecelHaut", &p->JumpCoefDecelHaut);
  r.Float("JumpCoefAccelBas", &p->JumpCoefAccelBas);
  r.Float("JumpCoefDecelBas", &p->JumpCoefDecelBas);
  // Set by code and not by a key, so the flag is 1 even when the file gives no direction and the
  // three components read as 0.
  p->jumpGravityOwnDirection = 1;
  ReadJumpGravityKeys(r, &p->JumpGraviteDefaut, &p->JumpGraviteDirectionDefautX, &p->JumpGraviteDirectionDefautY,
                      &p->JumpGraviteDirectionDefautZ);
  r.Float("JumpRessortRaideurReplace", &p->JumpRessortRaideurReplace);
  r.Float("JumpRessortLongueurReplace", &p->JumpRessortLongueurReplace);
  r.Float("JumpRessortAmmortissementReplace", &p->JumpRessortAmmortissementReplace);
  // The name in the object block and the start point in the ray block are not touched by these
  // calls, so reading again over a filled record keeps them.
  ReadObjectKeys(r, &p->object);
  ReadChocKeys(r, &p->object);
  ReadRayKeys(r, &p->ray);
  ReadGripKeys(r, "", &p->VitesseDeDerapage, &p->CoeffDeGrip, &p->CoeffDeDerapage);
  r.Float("CoeffDeDerapageReboost", &p->CoeffDeDerapageReboost);
  r.Float("coefAccel", &p->coefAccel);
  r.Float("coefDecel", &p->coefDecel);
  r.Float("coefAccelHaut", &p->coefAccelHaut);
  r.Float("coefDecelHaut", &p->coefDecelHaut);
  r.Float("coefAccelBas", &p->coefAccelBas);
  r.Float("coefDecelBas", &p->coefDecelBas);
  r.Float("RessortRaideur", &p->RessortRaideur);
  r.Float("RessortLongueur", &p->RessortLongueur);
  r.Float("RessortAmmortissement", &p->RessortAmmortissement);
  r.Float("VitesseMaxVerticale", &p->VitesseMaxVerticale);
  r.Float("RalentissementMaxVerticale", &p->RalentissementMaxVerticale);
  r.Float("AngleDeToleranceSurTube", &p->AngleDeToleranceSurTube);
  r.Float("VitesseDeToleranceSurTube", &p->VitesseDeToleranceSurTube);
  r.Float("VitesseDeBloquageDAccel", &p->VitesseDeBloquageDAccel);
  r.Float("LifeDamageVibrationIntensity", &p->LifeDamageVibrationIntensity);
  r.Float("LifeDamageVibrationFrequency", &p->LifeDamageVibrationFrequency);
  r.Float("LifeDamageVibrationDuration", &p->LifeDamageVibrationDuration);
  r.Float("LifeDamageTurn", &p->LifeDamageTurn);
  r.Float("ChocDuration", &p->ChocDuration);
  r.Float("ChocNewDampCoef", &p->ChocNewDampCoef);
  r.Float("ChocFrottiDuration", &p->ChocFrottiDuration);
  r.Float("StopTurnMaxSpeed", &p->StopTurnMaxSpeed);
  r.Float("StopTurnMaxCoef", &p->StopTurnMaxCoef);
  ReadHandlingKeys(r, "", &p->working);
}

// Lays a pod's own values over a record that ReadPodKeys has already filled. Only ground values
// are written, so the air values, the ray block and the mass stay as they were. A key missing from
// the overlay file stores 0 over the earlier value, so such a file needs the whole set.
void ReadModuleKeys(const TPhyParamReader& r, TPhyPodParams* p) {
  r.Float("AmortissementTranslation", &p->object.AmortissementTranslation);
  ReadChocKeys(r, &p->object);
  r.Float("RessortRaideur", &p->RessortRaideur);
  r.Float("RessortAmmortissement", &p->RessortAmmortissement);
  r.Float("VitesseMax", &p->working.VitesseMax);
  r.Float("StrafeBasculeCoef", &p->working.StrafeBasculeCoef);
  r.Float("VitesseDAccelerationMax", &p->working.VitesseDAccelerationMax);
  r.Float("FacteurInitialDAcceleration", &p->working.FacteurInitialDAcceleration);
  r.Float("coefAccel", &p->coefAccel);
  r.Float("coefDecel", &p->coefDecel);
  r.Float("LifeDamageVibrationIntensity", &p->LifeDamageVibrationIntensity);
  r.Float("LifeDamageVibrationFrequency", &p->LifeDamageVibrationFrequency);
  r.Float("LifeDamageVibrationDuration", &p->LifeDamageVibrationDuration);
  r.Float("LifeDamageTurn", &p->LifeDamageTurn);
}

// Covers every field except the name, the ray start point and the launch direction and speed,
// which keep their values.
void ReadMissileKeys(const TPhyParamReader& r, TPhyMissileParams* p) {
  ReadObjectKeys(r, &p->object);
  ReadChocKeys(r, &p->object);
  ReadRayKeys(r, &p->ray);
  ReadGripKeys(r, "", &p->VitesseDeDerapage, &p->CoeffDeGrip, &p->CoeffDeDerapage);
  r.Float("CoeffDeDerapageReboost", &p->CoeffDeDerapageReboost);
  p->jumpGravityOwnDirection = 1;
  ReadJumpGravityKeys(r, &p->JumpGraviteDefaut, &p->JumpGraviteDirectionDefautX, &p->JumpGraviteDirectionDefautY,
                      &p->JumpGraviteDirectionDefautZ);
  r.Float("StrafeTourneCoef", &p->StrafeTourneCoef);
  r.Float("VitesseMax", &p->VitesseMax);
  r.Float("VitesseMaxVerticale", &p->VitesseMaxVerticale);
  r.Float("TempsDAttenteLock", &p->TempsDAttenteLock);
  r.Float("TempsDeVieMaximum", &p->TempsDeVieMaximum);
  r.Float("Portee", &p->Portee);
  r.Float("DeflagIntensite", &p->DeflagIntensite);
  r.Float("DeflagRayonDAction", &p->DeflagRayonDAction);
  r.Float("DeflagDuree", &p->DeflagDuree);
  r.Float("DeflagRepulsionIntensite", &p->DeflagRepulsionIntensite);
  r.Float("HitRange", &p->HitRange);
  r.Float("FlagSurviveToCollision", &p->FlagSurviveToCollision);
  r.Int("IsFloat", &p->IsFloat);
  r.Int("IsLock", &p->IsLock);
  r.Int("IsMine", &p->IsMine);
}

// Loads the file and hands its keys to fill; 0 when there is no record or no file. A file that
// holds none of the record's keys (not a parameter file at all) is read, as zeros, and logged.
template <class Record, class Fill>
int ReadRecord(const char* reader, const char* path, Record* record, Fill fill) {
  if (!record) return 0;
  TIniFile ini;
  // Both tests come before the fill, so a 0 from here means the record was not touched.
  if (!path || !ini.Load(path)) return 0;
  const TPhyParamReader keys(ini, reader, path);
  // fill is a plain function for most readers and a lambda for the track reader, which has to
  // carry the gravity pointer as well.
  fill(keys, record);
  if (keys.Found() == 0)
    DebugPrintf("ERROR in %s(%s): the file holds none of the record's keys, every value reads as 0", reader, path);
  // A loaded file gives 1 even when it held no known key, so a caller's default file does not step
  // in for a file of the wrong kind.
  return 1;
}

}  // namespace

int ReadPhyObjectParams(const char* path, TPhyObjectParams* record) {
  return ReadRecord("ReadPhyObjectParams", path, record, ReadObjectKeys);
}
int ReadPhyPodParams(const char* path, TPhyPodParams* record) {
  return ReadRecord("ReadPhyPodParams", path, record, ReadPodKeys);
}
int ReadPhyModuleParams(const char* path, TPhyPodParams* record) {
  return ReadRecord("ReadPhyModuleParams", path, record, ReadModuleKeys);
}
int ReadPhyMissileParams(const char* path, TPhyMissileParams* record) {
  return ReadRecord("ReadPhyMissileParams", path, record, ReadMissileKeys);
}

int ReadPhyTrackParams(const char* path, TPhyTrackParams* record, float* gravity) {
  const auto fill = [gravity](const TPhyParamReader& r, TPhyTrackParams* p) {
    ReadObjectKeys(r, p);
    ReadChocKeys(r, p);
    if (!gravity) return;
    // These go through the same reader, so a file holding nothing but gravity keys still counts as
    // a parameter file, and an absent component becomes 0.
    r.Float("GraviteX", &gravity[0]);
    r.Float("GraviteY", &gravity[1]);
    r.Float("GraviteZ", &gravity[2]);
  };
  // && binds tighter than ?:, so the result is 1 only when the file loaded and a gravity pointer
  // was passed. The record may be filled although the result is 0.
  return ReadRecord("ReadPhyTrackParams", path, record, fill) && gravity ? 1 : 0;
}
