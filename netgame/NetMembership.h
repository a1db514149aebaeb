#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

// Who is in a network game, as this station knows it: which station hosts it, which stations are
// gone, and, on a client, how the game ended for it. The host alone decides that a station is out
// (it left, failed, or went silent past a race's bounds: the host then drops it through the session,
// and every station hears it fail); a client judges only the host. What ends the game on a client
// stays said until the next game, whatever the phase: the race, its waits, its results and the room
// all read it here, as do the silence watch and the player table.

// How the game ended here, for a client: not at all; its connection lost, nothing said (the host
// failed, or silent past the bound); dropped by the host, which said why; the host left ("$", or its
// leave of the session).
enum class TNetGameEnd : uint8_t { kNone, kConnectionLost, kDropped, kHostLeft };

// Why the host drops a station, as its "%" says: the network took it out (nothing answered from it),
// its track still not loaded, or silent in the race.
enum : uint8_t { kNetDropFailed = 1, kNetDropLoading = 2, kNetDropSilent = 3 };

// Why a station was dropped, for the log lines of the host that drops it and of the station dropped.
const char* NetDropWhy(uint8_t cause);

// The ends as the screens tell them: none; "THE HOST HAS LEFT THE GAME"; "CONNECTION LOST: THE HOST
// DOES NOT ANSWER"; dropped by the host, "CONNECTION LOST: THE HOST GOT NO ANSWER FROM THIS STATION",
// "CONNECTION LOST: THE TRACK TOOK OVER 90 S TO LOAD" or "CONNECTION LOST: NO ANSWER FOR 15 S".
enum : int32_t { kNetEndNone, kNetEndHostLeft, kNetEndConnectionLost, kNetEndNoAnswer, kNetEndSlowLoad, kNetEndSilent };

class TNetMembership {
 public:
  // A new game: no host known, nobody gone, nothing ended.
  void Reset();
  // The station that hosts the game: this one once it hosts, on a client the host it joined or
  // first heard from; 0 while none is known.
  uint32_t Host() const { return host; }
  void SetHost(uint32_t station);
  // This station hosts: it knows no other host. The middleware's promotion of a client, left alone
  // in a session, makes it no host.
  bool HostsHere(uint32_t localStation, bool primary) const {
    const uint32_t known = host;
    return known ? known == localStation : primary;
  }
  // Under gNetTablesLock (taken here): the station is gone for the rest of the session; false when it
  // was already. Station IDs are never used again.
  bool Leave(uint32_t station);
  bool HasLeft(uint32_t station) const;
  // The game ends here so. The host's word (its leave, a drop) stands over this station's own finding
  // of a connection lost, which it may follow; the first word of the host stays. Each end taken is
  // said in one line on standard error.
  void End(TNetGameEnd end, uint8_t cause = 0);
  TNetGameEnd Ended() const { return ended; }
  // The end as the screens tell it (kNetEnd...).
  int32_t EndCode() const;
  // This station judges that station's silence: the host every other station, a client only the host.
  bool Judges(uint32_t station, uint32_t localStation, bool primary) const {
    return station != localStation && (HostsHere(localStation, primary) || station == host);
  }

 private:
  std::atomic<uint32_t> host{0};
  std::atomic<TNetGameEnd> ended{TNetGameEnd::kNone};
  std::atomic<uint8_t> cause{0};
  std::vector<uint32_t> left;
};

extern TNetMembership gNetMembership;
