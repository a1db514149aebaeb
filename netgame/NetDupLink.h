#pragma once
#include "netgame/TNetSessionHandler.h"

// The session link on the middleware's facade, valid when the facade is: it hosts, scans and
// joins LAN games on the middleware's default port, and hands the session's callbacks to the
// handler that serves it.
TNetLink* CreateNetDupLink();

// How long a station may stay silent before the network declares it failed: 150 s in the game. Read
// as each link starts the middleware.
extern uint32_t gNetSilenceTimeoutMs;
