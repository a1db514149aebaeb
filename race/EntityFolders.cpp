/*
 * Turns an entity's kind into folder paths and a render mode, and a game state into a script
 * suffix. Objects and triggers use the track loaded at the moment of the call, while pods and
 * track-level objects use their model file's name. Nothing is cached, so a change of track shows
 * in the next call.
 */
#include "race/EntityFolders.h"

#include "render/AtomicRenderModes.h"
#include "race/TEntity.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

namespace {

// The loaded track's name; empty without a track.
std::string TrackName() {
  return gTrack && gTGameMode && gTGameMode->trackName ? gTGameMode->trackName : "";
}

// The name less its last n characters (a name that short leaves nothing).
std::string WithoutLast(const char* name, size_t n) {
  const std::string s = name ? name : "";
  return s.size() > n ? s.substr(0, s.size() - n) : std::string();
}

std::string TrackFolder(const char* root) {
  const std::string track = TrackName();
  // Without a track the root folder itself is the answer.
  return track.empty() ? std::string(root) : std::string(root) + track + "\\";
}

}  // namespace

EntityFolders EntityFoldersFor(uint8_t kind, const char* modelFile) {
  EntityFolders f;
  switch (kind) {
    case kEntityObject:
    case kEntityTrigger:
      f.model = TrackFolder("OBJETS3D\\");
      f.script = TrackFolder("SCRIPTS\\");
      break;
    case kEntityPod:
      // Dropping four characters removes a dot and a three-letter extension: "ABCD.xyz" gives the
      // folder ABCD.
      f.model = f.script = "PODS\\" + WithoutLast(modelFile, 4) + "\\";
      break;
    case kEntityTrackObject:
      // Seven characters go here, so a name of 12 keeps its first 5.
      f.model = f.script = "CIRCUITS\\" + WithoutLast(modelFile, 7) + "\\";
      break;
    case kEntityInterface:
      f.model = f.script = "INTERFACES\\";
      break;
    case kEntityBonus:
      f.model = f.script = "BONUS\\";
      break;
    case kEntityMissile:
      f.model = f.script = "MISSILES\\";
      break;
    default:
      // The model folder stays empty, so the texture folder below becomes a plain TEXTURES folder.
      f.script = "SCRIPTS\\";
      break;
  }
  // Placed objects share one texture folder, track-level objects another.
  f.texture = kind == kEntityObject        ? std::string("OBJETS3D\\TEXTURES\\")
              : kind == kEntityTrackObject ? std::string("CIRCUITS\\TEXTURES\\")
                                           : f.model + "TEXTURES\\";
  return f;
}

int32_t EntityRenderMode(uint8_t kind) {
  switch (kind) {
    case kEntityPod: return kRenderModePod;
    case kEntityInterface: return kRenderModeInterface;
    case kEntityBonus: return kRenderModeBillboard;
    default: return kRenderModeOpaque;
  }
}

const char* ModeScriptSuffix(int8_t gameState) {
  static const char* const kSuffixes[] = {"A", "L", "C", "P", "G", "AD", "AT", "AF", "AR", "CD", "CT", "CF", "CR"};
  // State 2 gives "A", state 11 gives "CD" and state 14 the last entry, "CR".
  return gameState >= 2 && gameState <= 14 ? kSuffixes[gameState - 2] : "";
}
