#include "core/DebugLog.h"
#include "core/TIniFile.h"
#include "race/TEntityPod.h"

namespace {

// The keys of a pod properties file, in the order they are sent, and the message each becomes.
struct PropertyKey {
  const char* key;
  int32_t message;
};
constexpr PropertyKey kPropertyKeys[] = {
    {"MaxLife", kMsgSetMaxLife},
    {"MaxEnergie", kMsgAddMaxEnergy},
    {"TimeChgtModule", kMsgModuleChangeTime},
    {"RegenerationNrj", kMsgEnergyRegeneration},
    {"RegenerationVie", kMsgLifeRegeneration},
    {"CollDamage", kMsgCollisionDamage},
    {"MissileDamage", kMsgDamageFactor},
    {"LifeDamageLimitRatio", kMsgLifeDamageLimit},
    {"LifeDamageVibrationRatio", kMsgLifeDamageVibration},
    {"LifeDamageSmokeRatio", kMsgLifeDamageSmoke},
    {"NoMoreLifeRatio", kMsgNoMoreLife},
    {"NoMoreEnergieRatio", kMsgNoMoreEnergy},
};

}  // namespace

int32_t TEntityPod::LoadPodProperties(const char* file) {
  TIniFile ini;
  if (!file || !ini.Load(file)) {
    // Sending the missing keys as 0 would reset both damage factors: a file that cannot be read
    // changes nothing.
    DebugPrintf("ERROR in TEntityPod::LoadPodProperties(%s): Cannot read the file !", file ? file : "(null)");
    return 0;
  }
  for (const PropertyKey& property : kPropertyKeys)
    notify(property.message, IniInt(ini.GetNumber(property.key)), 0);
  return 1;
}
