#pragma once
#include <cstdint>
#include <vector>

// When each station was last heard, on the session's clock (NetClusterTime), and which stations of
// this station's race have said nothing for longer than a race lets them. Only the host's watch
// drops a station (NetMembership.h): a client watches the host alone.

// The longest a station racing may say nothing while this station's race runs, after which it is
// taken as failed. A station in a race speaks all the time: its pod's motion every frame, "?" every
// second in its readiness waits.
constexpr uint64_t kNetSilenceMs = 15000;
// The longest a station dealt into the race may take to load its track, counted from the start of
// this station's race: a cold disk or a slow machine loads up to a minute after the others' race
// began and then races from where the others are; one still loading half a minute past that is taken
// as failed. A station loads from its ">" to its "?", saying nothing meanwhile.
constexpr uint64_t kNetLoadingMs = 90000;
// This station itself stalled (stopped, swapping, a closed lid) when its looks are further apart
// than this on the local clock: what it did not hear meanwhile is no silence of the others, whose
// words wait in its sockets; every watch starts again from its next look.
constexpr uint64_t kNetOwnStallMs = 5000;

// Something of the station reached this one: a message, or a call on one of its objects.
void NetStationHeard(uint32_t station);
// The session's time the station was last heard; 0 for never.
uint64_t NetStationLastHeard(uint32_t station);
// This station's race runs from now (its readiness waits are over): a station is silent from the
// later of now and when it was last heard.
void NetSilenceWatchFrom();
// A station of this station's race that has been silent past its bound, for how long, and whether it
// was still loading its track.
struct TNetSilentStation {
  uint32_t station;
  uint64_t silentMs;
  bool loading;
};
// The stations still in this station's race that it judges (the players' stations that have not
// stopped it: every other on the host, the host on a client), silent past their bound: kNetLoadingMs
// for one that has not said its race is loaded ("?"), kNetSilenceMs otherwise, counted from the later
// of the watch's start and its last word. Each call is a look.
std::vector<TNetSilentStation> NetSilentStations(uint32_t localStation, bool primary);
// A new session: no station heard.
void NetForgetHeard();
