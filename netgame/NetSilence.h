#pragma once
#include <cstdint>
#include <vector>

// When each station was last heard, on the session's clock (NetClusterTime), and which stations of
// this station's race have said nothing for longer than a race lets them.

// The longest a station still in the race may say nothing while this station's race runs, after
// which it is taken as failed. A station in a race speaks all the time: its pod's motion every frame,
// "?" every second in its readiness waits. The longest it may be silent is one of its race start's
// waits (the host's for the ">", a client's for the deal), each given up after 15 s, or its track's
// loading, which this station's own readiness waits (15 s each, before its race runs) have already
// waited for. So one such wait, counted from the end of this station's waits: a station silent that
// long past them is waited for by nobody, as the race's waits wait for nobody longer.
constexpr uint64_t kNetSilenceMs = 15000;

// Something of the station reached this one: a message, or a call on one of its objects.
void NetStationHeard(uint32_t station);
// The session's time the station was last heard; 0 for never.
uint64_t NetStationLastHeard(uint32_t station);
// This station's race runs from now (its readiness waits are over): a station is silent from the
// later of now and when it was last heard.
void NetSilenceWatchFrom();
// A station of this station's race that has been silent past the bound, and for how long.
struct TNetSilentStation {
  uint32_t station;
  uint64_t silentMs;
};
// The stations still in this station's race (the players' stations, this one aside, that have not
// stopped it) silent for kNetSilenceMs or longer.
std::vector<TNetSilentStation> NetSilentStations(uint32_t localStation);
// A new session: no station heard.
void NetForgetHeard();
