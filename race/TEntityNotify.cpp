/*
 * Applies messages to an entity's life and passes events on to its script. A hit becomes a life
 * change, which may in turn become a death, each step through notify again. Life messages return
 * 1; those that only call the script return 0.
 */
#include <algorithm>

#include "core/SaturatedCast.h"
#include "race/PodScriptCalls.h"
#include "race/TEntity.h"
#include "script/ScriptFncChance.h"
#include "script/ScriptFncSound.h"
#include "sound/TSoundManager.h"

void TEntity::CheckDeath() {
  if (life <= 0) notify(kMsgDeath, 0, 0);
}

int32_t TEntity::notify(int32_t id, int32_t value, int32_t extra) {
  if (deleted) return 0;
  TRaceCurrentScope scope(this, manager);
  switch (id) {
    case kMsgSetMaxLife:
      maxLife = life = static_cast<float>(value);
      return 1;
    case kMsgLife:
      // An entity without a maximum life ignores life changes, so hits cannot kill it. With 80 of
      // 100, +50 gives 100 and -90 gives -10, a death.
      if (maxLife > 0) {
        life = std::min(life + static_cast<float>(value), maxLife);
        CheckDeath();
      }
      return 1;
    case kMsgDamageFactor:
      // The value is in thousandths and adds up: 250 raises the factor by 0.25.
      damageFactor += static_cast<float>(value) * 0.001f;
      return 1;
    case kMsgDeath:
      if (dead) return 1;
      // Set before any message or script runs, so a repeated death message ends at the test above
      // and the kill counts once.
      dead = 1;
      if (lastAttacker && lastAttacker->kind == kEntityPod) lastAttacker->notify(31, 0, 0);  // a kill
      if (kind == kEntityPod && IsPlayerPod(lastAttacker) && IsProbable(gCommentatorProbs.podEnemyKilled))
        PlayVantorComment("E_Explo");
      ScriptNotify(*this, 4);
      return 1;
    case kMsgHit:
      // A hit of 40 at factor 0.5 takes 20 life. This may kill, hence the test of dead afterwards:
      // a killed entity gets the death script call, not the hit one.
      notify(kMsgLife, SaturatedCast<int32_t>(-static_cast<float>(value) * damageFactor), extra);
      if (!dead && lastAttacker && lastAttacker->kind == kEntityPod) {
        {
          TRaceCurrentScope attacker(lastAttacker, manager);
          if (IsPlayerPod(lastAttacker) && IsProbable(gCommentatorProbs.goodShoot))
            JoueVantorRandomComment("player_good_shoot_grp", 1, 0);
        }
        ScriptNotify(*this, 0);
      }
      return 1;
    case kMsgAnimEnded:
      ScriptNotify(*this, 1);
      return 0;
    case kMsgContact:
      ScriptNotify(*this, 2);
      return 0;
    case kMsgSetLife:
      // -1 refills to the maximum; other values are capped at it.
      life = value == -1 ? maxLife : std::min(static_cast<float>(value), maxLife);
      CheckDeath();
      return 1;
    case kMsgScript7:
      ScriptNotify(*this, 7);
      return 0;
    default:
      return 0;
  }
}
