#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "sound/TSoundManager.h"

namespace {

struct SoundList {
  int32_t voice;  // 1: "VOICES\"
  std::vector<std::string> sounds;
  const char* loaded;
};

std::vector<std::string> Numbered(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

std::vector<std::string> CommentatorSounds() {
  std::vector<std::string> names = {"V_Fume1",  "V_Fume2",  "V_Fume3",  "V_Mode1", "V_Mode2", "V_Mode3", "J_Vie",
                                    "V_Energ",  "J_Doubl",  "J_Depas",  "V_Explo1", "V_Explo2", "V_Explo3", "E_Explo",
                                    "J_Tir1",   "J_Tir2",   "J_Tir3",   "E_Tir1",  "E_Tir2",  "D_Miss1", "D_Miss2",
                                    "D_Miss3",  "A_Gagn1",  "A_Gagn2",  "A_Gagn3", "A_Perd1", "A_Perd2", "A_Perd3"};
  for (const char* family : {"C_Admi", "C_Depit", "C_Gene"})
    for (std::string& name : Numbered(family, 5)) names.push_back(name);
  return names;
}

const std::vector<std::string> kJingles = {"J_Vic01",  "J_Win01",  "J_Win02",  "J_Win03", "J_Win04",
                                           "J_GO01",   "J_Tras01", "J_Tras02", "J_End01", "J_End02",
                                           "J_Craz01", "J_Craz02", "J_Badly"};

struct FixedGroup {
  const char* name;
  std::vector<std::string> sounds;
};

}  // namespace

int TSoundManager::LoadInternalSounds() {
  DebugPrintf("Load internal sounds ...");
  const SoundList lists[] = {
      {0, {"PodEngine", "Glisse", "ImpLOW", "ImpHIGH", "ModulDEF", "ModulVIT", "ModulATT", "Cancel"},
       "\t - Various sounds: OK"},
      {1, CommentatorSounds(), "\t - Vantor comments: OK"},
      {1, {"one", "two", "three", "go"}, "\t - Start sounds: OK"},
      {0, kJingles, "\t - Jingle sounds: OK"},
      {0, {"Timer"}, "\t - Timer sound: OK"},
  };
  for (const SoundList& list : lists) {
    for (const std::string& sound : list.sounds) LoadSound(sound.c_str(), list.voice);
    DebugPrintf("%s", list.loaded);
  }
  const FixedGroup groups[] = {
      {"JingleWin_grp", {kJingles.begin(), kJingles.begin() + 5}},
      {"JingleLose_grp", {kJingles.begin() + 5, kJingles.end()}},
      {"player_smokes_grp", Numbered("V_Fume", 3)},
      {"player_explodes_grp", Numbered("V_Explo", 3)},
      {"player_good_shoot_grp", Numbered("J_Tir", 3)},
      {"player_is_shooted_grp", Numbered("E_Tir", 2)},
      {"cheering_shout_grp", Numbered("C_Gene", 5)},
      {"enthousiastic_shout_grp", Numbered("C_Admi", 5)},
      {"disappointed_shout_grp", Numbered("C_Depit", 5)},
  };
  for (const FixedGroup& group : groups)
    for (const std::string& sound : group.sounds) AddSoundToGroup(group.name, sound.c_str(), nullptr, "a", 1);
  DebugPrintf("\t - Sounds Groups: OK");
  DebugPrintf("Internal sounds loaded !");
  return 1;
}
