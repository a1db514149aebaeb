#pragma once
#include "netgame/TNetSessionHandler.h"

// The session link on the middleware's facade: valid when the facade is. Until the facade
// carries sessions, the station stays alone: it is its own master and cannot host, scan or
// join.
TNetLink* CreateNetDupLink();
