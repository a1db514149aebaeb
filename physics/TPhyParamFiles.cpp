/*
 * Builds INI paths from a model, collision file or track name and hands them to the ReadPhy
 * readers, which fill the caller's records. Pods and tracks try a default file when their own
 * cannot be loaded; missiles and objects only log the failure and return 0. The pod loader fills
 * the flat-road record first, because the other shapes start as copies of it.
 */
#include "physics/TPhyParamFiles.h"

#include <cstring>
#include <string>

#include "core/DebugLog.h"

namespace {

const char* const kShapeSuffixes[kPodShapeRecords] = {"", "_TubeInt", "_TubeExt", "_TubeOuv",
                                                      "_LoopInt", "_LoopInv", "_LoopExt"};

// The name with its last n characters replaced (a name shorter than n is replaced whole).
std::string ReplaceTail(const std::string& name, size_t n, const char* tail) {
  // With n = 3 the dot stays: "Pod1.dff" is cut to "Pod1." and becomes "Pod1.INI", so the callers
  // count on a three-letter extension.
  return name.substr(0, name.size() >= n ? name.size() - n : 0) + tail;
}

// "X.INI" with a shape suffix: "X_TubeInt.INI".
std::string ShapeFile(const std::string& base, int shape) {
  return ReplaceTail(base, 4, kShapeSuffixes[shape]) + ".INI";
}

void ReadPodDefault(TPhyPodParams* record) {
  if (!ReadPhyPodParams("PODS\\TPhyPodParams.ini", record))
    DebugPrintf("Pas de fichier par défaut pour le pod nommé %s. DANGER!!!!!!!", "TPhyPodParams.ini");
}

void ReadFlatRoad(const std::string& path, TPhyPodParams* record, int (*reader)(const char*, TPhyPodParams*)) {
  if (reader(path.c_str(), record)) return;
  DebugPrintf("Le fichier %s ne peut pas etre loade pour les pptes physiques du pod, chargement du fichier par defaut.",
              path.c_str());
  // The fallback runs the full pod reader even when the module reader failed, so it replaces the
  // whole set of pod keys and not just the module subset.
  ReadPodDefault(record);
}

}  // namespace

void LoadPodParams(const char* model, const char* entityName, bool computerDriven,
                   TPhyPodParams records[kPodShapeRecords]) {
  const std::string name = model ? model : "";
  const std::string own = "PODS\\" + ReplaceTail(name, 4, "\\") + ReplaceTail(name, 3, "INI");
  const std::string base = computerDriven ? std::string("PODS\\Pod_IA.INI") : own;
  ReadFlatRoad(base, &records[0], ReadPhyPodParams);
  // The module keys must come second: the full read above would overwrite them.
  if (computerDriven) ReadFlatRoad(own, &records[0], ReadPhyModuleParams);
  for (int shape = 1; shape < kPodShapeRecords; ++shape) {
    // A shape without its own file drives with the flat-road values.
    records[shape] = records[0];
    // The result is ignored because a failed load leaves the copy untouched. A file that does load
    // stores 0 for a key it lacks, not the flat-road value.
    ReadPhyPodParams(ShapeFile(base, shape).c_str(), &records[shape]);
    if (computerDriven) ReadPhyModuleParams(ShapeFile(own, shape).c_str(), &records[shape]);
  }
  for (int shape = 0; shape < kPodShapeRecords; ++shape) {
    // At most 255 characters are copied and the last byte is not written, so the terminator there
    // is the zero the record was initialised with.
    std::strncpy(records[shape].object.name, entityName ? entityName : "", sizeof records[shape].object.name - 1);
    if (computerDriven) records[shape].working.StrafeTourneCoef = 10000.0f;
  }
}

int LoadMissileParams(const char* model, TPhyMissileParams* record) {
  const std::string path = "MISSILES\\" + ReplaceTail(model ? model : "", 3, "INI");
  if (ReadPhyMissileParams(path.c_str(), record)) return 1;
  DebugPrintf("Le fichier %s ne peut pas etre loade pour les pptes physiques du missile. DANGER!!!!!!!", path.c_str());
  return 0;
}

int LoadObjectParams(const char* colPath, TPhyObjectParams* record) {
  const std::string path = ReplaceTail(colPath ? colPath : "", 3, "INI");
  if (ReadPhyObjectParams(path.c_str(), record)) return 1;
  DebugPrintf("Le fichier %s n'a pas ete trouve. DANGER!!!", path.c_str());
  return 0;
}

int LoadTrackParams(const char* trackName, TPhyTrackParams* record, float gravity[3]) {
  const std::string track = trackName ? trackName : "";
  const std::string path = "CIRCUITS\\" + track + "\\" + track + ".INI";
  // Cleared first because a failed load leaves gravity as it was.
  gravity[0] = gravity[1] = gravity[2] = 0;
  if (ReadPhyTrackParams(path.c_str(), record, gravity)) return 1;
  DebugPrintf("Le fichier %s ne peut pas etre loade pour les pptes physiques de la track, chargement du fichier par "
              "defaut.",
              path.c_str());
  if (ReadPhyTrackParams("CIRCUITS\\TPhyTrackParams.ini", record, gravity)) return 1;
  DebugPrintf("Pas de fichier par défaut pour le track nommé %s. DANGER !!!!!!!!!!", "TPhyTrackParams.ini");
  return 0;
}
