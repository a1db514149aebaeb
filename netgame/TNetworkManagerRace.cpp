#include "core/DebugLog.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"

void ResetNetRaceState() { ResetNetResults(); }
