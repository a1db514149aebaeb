// A model test of the network game's player table: random sequences of stations asking to join,
// joining, leaving and failing, racing, failing their race start, stopping, dying, coming back,
// scoring frags and sending results, each heard by every station in an order of its own (in order
// from each sender, in any order across senders: what a station says of a race may come before the
// host's deal of it, in the middle of it, before the hearer's own race start, after the hearer's own
// start failed, or while the hearer still races the race before), are run station by station through
// the session handler, the table's operations, the race start, the frame's events, the race's end
// and its wait for the results, and checked after each step against what the table and the race
// must always say. Every wait may run out, a station slow or absent: the host deals the next race
// while a client still races the last, or has not started it yet, so that a client may take two
// deals before it starts (its race start may even begin as the next deal comes, and waits for its
// end), and starts only the last, having said for each race it sat out what a failed start says (one
// start per dealt race). A station asks to join at any moment, and the host
// refuses it while its race start is under way (no station hears the start of a race it was not
// dealt into). A station's game events and attributes travel apart from its messages, on its
// objects' channel, in order with its setPlayer at each race start but in no order with its
// messages: its death may come before its ">", its attributes before a message sent earlier. The
// world knows which race each word belongs to, and a station's race counts those of that race and no
// other: its stop, its waits, its results, the deaths, respawns and flags taken its frames apply
// (each of them, the deaths and respawns in the order heard, however many events came while no frame
// of their race ran there) and the frags its results report; results heard after a results wait ran
// out show on that race's results screen. Each wait ends with the last word it waits for, which it
// hears only once it waits; and every station still there ends every race. The host may leave, fail,
// say "$" or fall silent at any phase of a client's game, which ends that game for good, as the
// host said or as the client found, and never makes it a host; a client the host took as silent may
// wake to the host's word why; and a station's word for another's player counts nowhere.
//
// SV_NET_TABLE_SEQUENCES and SV_NET_TABLE_SEED (the first, 1 by default) run more or others.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FakeNetLink.h"
#include "Utility/Message.h"
#include "gfx/Random.h"
#include "netgame/NetDupLink.h"
#include "netgame/NetMembership.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetObjectClasses.h"
#include "netgame/TNetObjects.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"

// Its own namespace: the suite builds its files as one.
namespace table_model {
namespace {

// The sequences a run takes by default: the sanitizers' build runs the model some twenty times
// slower, and takes fewer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABLE_MODEL_SEQUENCES 250
#endif
#endif
#ifndef TABLE_MODEL_SEQUENCES
#define TABLE_MODEL_SEQUENCES 2000
#endif

constexpr uint32_t kHost = 1;

// One thing a station hears or does.
//   J L F   a station's join, leave, failure
//   M       a message from a station (bytes before its zero)
//   A       a station's attributes (bytes: its status)
//   R       this station says it is ready to load (readyToLoad)
//   S       the race start (gameInit); on the host the steps up to D come while it waits
//   B       a client's race start begun in the middle of a deal: the steps up to D come while it
//           waits for that deal's end
//   G       the wait for the others at "go" (readyToPlay(0)); the steps up to D come while it waits
//   P       this station stops racing (stopRace)
//   E W     its race ends (endGame, then sendLocalResults); W: its player finished, and it waits
//           for the others' results, the steps up to D coming while it waits
//   O       right after a "go" wait: the race's first frame, where a script quits the race (StopRace,
//           then LooseRace: its race ends unfinished) in answer to the first death the frame applies
//           (race event 1), or after the frame when it applies none
//   V       a station's player is dead: the game event, under the number (bytes) the race's deal gave
//           its sender, as every event of a station carries its own player's number
//   U       a station's burst of other game events (its pod taking the flag), as many as bytes says
//           (then ":" and its number, as V)
//   Y       a station's Player object's setPlayer, which it calls at each race start before the
//           race's events; Y and V travel on the station's objects' channel, the others on its messages'
//   H       the host's m-th message of its race start, before the host's run says what it is
//   T       the wait that runs gives up, its time run out (on the host before its deal: the wait for
//           the stations to be ready, which it deals then as they are)
//   K       on the host, a station asks to join while the host's race start is under way: refused
//   N       on the host, a station asks to join and is let in (its authentication accepted); its join
//           (J) comes later, and the host's deal waits for it; or it never comes (the session refused
//           the joiner after all), and then
//   X       on the host, the time a join let in has to come runs out for every one let in: the host's
//           frames run, or its race start's wait for the stations looks again
//   I       a client racing, its race loaded as the host has heard (or the host, below), falls silent, its connection still
//           up (its program stalled; the session carries its keep-alives, so nobody hears it fail):
//           nothing more comes from it. The station knows it from now on as the world does (each step
//           says what the station under test would say)
//   C       the session's clock moves on by the bound of a station's silence in a race, the others
//           sending their pods' motion meanwhile: its frames run. X moves it on too, by as much. The
//           host, its race running, takes every silent station still in it (not stopped) as failed and
//           takes it out of the session, and every other station hears it fail; a client judges only
//           the host
//   Q       the sequence ends with this station still there, or, on a client whose game has ended
//           here, back on the multiplayer screen (it has left the session)
//   l       a station's word for another station's player (a lie): bytes "V" a death, "+" a respawn,
//           "U" and a count of flags taken, then ":" and the number that the race's deal gave another
//           of its stations; nobody may count it
// The host's departure ends the game on every client for good, whatever its phase: it leaves (L),
// fails (F), says "$" and leaves, or falls silent (I) in the race, which a client racing takes as
// failed once the clock has moved on past the bound (C); a silent host speaks again later (I with
// bytes "+"); a silent client that the host took as failed may wake, hearing what came meanwhile,
// the host's "%" among it.
// (Z, a client's race start once it has heard the deal, is the world's own and reaches no run.)
// Inside a wait, a step comes once afterSent messages of the call have gone out. What a station says
// of a race, and its deaths, carry that race (^r: the host's r-th deal); a death or a respawn
// ("+") without its number takes the one the race's deal gave its sender.
struct Step {
  Step() = default;
  Step(char k, uint32_t s = 0, std::string b = {}, int after = 0, int r = 0)
      : kind(k), station(s), bytes(std::move(b)), afterSent(after), race(r) {}
  char kind = 0;
  uint32_t station = 0;
  std::string bytes;
  int afterSent = 0;
  int race = 0;
};

bool About(char kind) {
  return kind == 'J' || kind == 'L' || kind == 'F' || kind == 'M' || kind == 'A' || kind == 'H' || kind == 'V' ||
         kind == 'Y' || kind == 'U' || kind == 'K' || kind == 'N' || kind == 'I' || kind == 'l';
}

std::string Describe(const Step& s) {
  std::string text(1, s.kind);
  if (About(s.kind)) text += std::to_string(s.station);
  if (!s.bytes.empty()) {
    text += ':';
    for (unsigned char c : s.bytes) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += c > ' ' && c < 127 && c != '\\' && c != '@' && c != '^' ? std::string(1, static_cast<char>(c)) : hex;
    }
  }
  if (s.race) text += "^" + std::to_string(s.race);
  if (s.afterSent) text += "@" + std::to_string(s.afterSent);
  return text;
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps) text += (text.empty() ? "" : " ") + Describe(s);
  return text;
}

std::vector<Step> Parse(const std::string& text) {
  std::vector<Step> steps;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string token = text.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    Step s;
    if (const size_t mark = token.rfind('@'); mark != std::string::npos) {
      s.afterSent = std::atoi(token.c_str() + mark + 1);
      token.resize(mark);
    }
    if (const size_t mark = token.rfind('^'); mark != std::string::npos) {
      s.race = std::atoi(token.c_str() + mark + 1);
      token.resize(mark);
    }
    s.kind = token[0];
    if (About(s.kind)) s.station = static_cast<uint32_t>(std::strtoul(token.c_str() + 1, nullptr, 10));
    if (const size_t colon = token.find(':'); colon != std::string::npos) {
      for (size_t i = colon + 1; i < token.size(); ++i) {
        if (token[i] == '\\' && i + 3 < token.size() && token[i + 1] == 'x') {
          s.bytes += static_cast<char>(std::strtoul(token.substr(i + 2, 2).c_str(), nullptr, 16));
          i += 3;
        } else {
          s.bytes += token[i];
        }
      }
    }
    steps.push_back(s);
  }
  return steps;
}

std::string Status(uint32_t station) { return station == kHost ? "2" : "0"; }

// The orders in which a station hears another's words of a race, against what it has heard of that
// race's deal and where its own race is, counted over the sequences run: each must come up.
std::map<std::string, int> gOrders;
// The tally's mark of a client's events heard before its ">" of their race.
constexpr const char* kAheadOfStart = "ahead of its sender's \">\", ";
// And of the orders of a race's start, its events and its results.
constexpr const char* kSatOut = "a client sat out a deal, ";
constexpr const char* kHeldPastTheBuffer = "a death held past the event buffer's size ";
constexpr const char* kResultsAfterTheWait = "a \"#\" heard after the station's results wait ran out";
constexpr const char* kJoinBeforeTheDeal = "a join let in heard in the host's race start, which waits for it to deal";
constexpr const char* kStartRanOut = "a client's race start ran out waiting for the deal that had not told its number";
constexpr const char* kNeverCame = "a join let in that never came gave its place back ";
constexpr const char* kFlood = "a station's flags taken past the bound of its entries that wait";
constexpr const char* kEndedInItsFrame =
    "a race ended by a script inside its frame's events, the next race's deal and events waiting";
constexpr const char* kDeathAfterTheWait = "a death heard after the station's results wait, its results screen showing";
constexpr const char* kSilentTakenAsFailed = "a station silent in the race taken as failed by the host";
constexpr const char* kStillLoadingTakenAsFailed = "a station still loading its track taken as failed by the host";
constexpr const char* kLateLoadWaited = "a station loading past the bound of silence waited for by the host";
constexpr const char* kHostGone = "the host's end heard by a client ";
constexpr const char* kHostSilentTaken = "the host silent in the race taken as gone by a client";
constexpr const char* kStallEnds = "a client stalled in its race spoke again before the host took it as failed";
constexpr const char* kHostWordOverLost = "the host's \"$\" heard after the connection to it was found lost";
constexpr const char* kHostSpeaksAgain = "the host spoke again after its silence";
constexpr const char* kDroppedWakes = "a station taken as failed woke to the host's word why";
constexpr const char* kWokenIgnored = "a word of a station taken as failed, woken, heard and counted nowhere";
constexpr const char* kLie = "a station's word for another station's player ";

// The host's messages of each of its race starts, to whom (0 for all).
using Deals = std::vector<std::vector<std::pair<uint32_t, std::string>>>;

// The player number the host's deal of the step's race gave the step's station; 0 for none.
int32_t DealtNumber(const Deals& deals, const Step& step) {
  if (step.race < 1 || static_cast<size_t>(step.race) > deals.size()) return 0;
  for (const auto& [to, bytes] : deals[static_cast<size_t>(step.race) - 1])
    if (bytes.size() > 2 && bytes[0] == ':' && static_cast<uint8_t>(bytes[2]) == (step.station & 0xFF))
      return static_cast<uint8_t>(bytes[1]);
  return 0;
}

// A death or a respawn that names no number yet takes its sender's; false when the deal gave it none.
bool NameSender(const Deals& deals, Step& step) {
  if (step.kind == 'l') {
    // A lie names the first other station of the race's deal; none there, or no number of its own, none.
    if (step.bytes.find(':') != std::string::npos) return true;
    if (!DealtNumber(deals, step)) return false;
    for (const auto& [to, bytes] : deals[static_cast<size_t>(step.race) - 1])
      if (bytes.size() > 2 && bytes[0] == ':' && static_cast<uint8_t>(bytes[2]) != (step.station & 0xFF)) {
        step.bytes += ":" + std::to_string(static_cast<uint8_t>(bytes[1]));
        return true;
      }
    return false;
  }
  const bool death = step.kind == 'V' && step.bytes.empty();
  const bool respawn = step.kind == 'M' && step.bytes == "+";
  const bool events = step.kind == 'U' && step.bytes.find(':') == std::string::npos;
  if (!death && !respawn && !events) return true;
  const int32_t player = DealtNumber(deals, step);
  if (!player) return false;
  step.bytes = death     ? std::to_string(player)
               : respawn ? "+" + std::string(1, static_cast<char>(player))
                         : step.bytes + ":" + std::to_string(player);
  return true;
}

// The world: which stations are there and what they do, and what each station hears of it, when.
// Messages between two stations keep their order, and so do the calls on one station's objects (its
// attributes, its setPlayer and its game events) as another hears them, and nothing else does: what
// a station says of a race may reach another before the host's deal of that race, in the middle of
// it, or after the next one, its death before its ">", its attributes before a message it sent
// earlier. Station events travel their own ways, and a station hears nothing from another before its
// join nor after its leave. A station asks the host to join at any moment, and the world lets it in
// by its own rule: not while the host's race start is under way (from its deal until its setPlayer
// has gone and each station it dealt, still there as the host hears it, has said ">" of that race).
// Every wait may run out (a station slow or absent); a client slow to start may hear the next deal
// first (its race start may begin in the middle of it, and waits for its end), and one still racing
// may hear two: it starts only the last, having said first, for each race it sat out, what a failed
// start says.
class World {
 public:
  explicit World(uint32_t seed)
      : rng_(seed), joinRng_(seed), floodRng_(seed), quitRng_(seed), silenceRng_(seed), hostRng_(seed * 7 + 1),
        lieRng_(seed * 13 + 5) {}

  std::map<uint32_t, std::vector<Step>> Generate() {
    views_[kHost].phase = kRoom;
    present_ = {kHost};
    const int races = Pick(2, 5);
    for (int tick = 0; tick < 2000 && !hostGone_ && (hostSilent_ || !(races_ >= races && phase_ == kRoom && tick > 40));
         ++tick) {
      Wake();
      Act(tick > 1000);
      DeliverDue();
      ++now_;
    }
    while (!pending_.empty() || !leaving_.empty() || stalled_ ||
           std::any_of(wakes_.begin(), wakes_.end(), [](const auto& w) { return w.second >= 0; }))
      Wake(), DeliverDue(), ++now_;
    std::map<uint32_t, std::vector<Step>> steps;
    for (auto& [station, view] : views_) {
      if (view.alive) view.steps.push_back({'Q'});
      steps[station] = std::move(view.steps);
    }
    return steps;
  }

 private:
  // kDealt: a client has heard the deal's "!" and not yet started its race; kAwaitingDeal: its race
  // start waits for the end of the next deal, which it is hearing; kResults: it waits for the
  // others' results.
  enum Phase { kRoom, kStarting, kDealt, kAwaitingDeal, kGoing, kRacing, kResults, kMenus };
  struct View {
    std::vector<Step> steps;
    bool alive = true, inCall = false, dealt = false, hearingDeal = false;
    int afterSent = 0, dealMessages = 0;
    Phase phase = kRoom;
    // race: the race the station runs, or ran last, or is dealt; nextRaces: the deals it heard while
    // its race was on, which it takes once that race is over; satOut: the races it was dealt into and
    // will not start, a later deal taken first; failedRace: the last race whose start failed here;
    // ranOut: the race whose results wait ran out here, until its next race start.
    int race = 0, failedRace = 0, ranOut = 0;
    // The session's time that has passed since its race began to run here.
    uint64_t runMs = 0;
    std::vector<int> nextRaces, satOut;
    // The deal being heard and the last of its messages heard (-1: none); the race started before
    // its deal's end, its wait having run out with no number of that deal (0: none).
    int hearing = 0, dealMessage = -1, unsaid = 0;
    // On the host, nodeReady: stations ready for the next race; racingNodes: dealt, and not yet
    // back in the room (their status 0); designs: stations whose design has come, which makes their
    // node.
    // silent: the stations it knows to have fallen silent.
    std::set<uint32_t> joined, left, nodeReady, racingNodes, designs, silent;
    // The messages of each race's deal heard; what the stations said of each race, whenever it came;
    // the other game events of each race heard since a frame of it last ran there.
    std::map<int, int> dealHeard, heldEvents;
    std::map<int, std::set<uint32_t>> started, ready, stopped, results;
  };
  struct Pending {
    uint32_t to;
    Step step;
    bool overtakes = false;  // attributes ahead of a message their station sent before them
    bool woken = false;      // said by a station woken after the host took it as failed
  };

  bool DealOnItsWay() const {
    for (const auto& [at, p] : pending_)
      if (p.step.kind == 'H') return true;
    return false;
  }
  // A deal is on its way to a station, or a station is yet to start the race it was dealt.
  bool Dealing() const {
    for (const auto& [at, p] : pending_)
      if (p.step.kind == 'H' || p.step.kind == 'Z') return true;
    return false;
  }
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }
  int Delay() { return Chance(50) ? 0 : Pick(1, Chance(80) ? 3 : 12); }

  std::set<uint32_t> Present(uint32_t station) {
    const View& v = views_[station];
    std::set<uint32_t> present = {station};
    for (uint32_t s : v.joined)
      if (!v.left.count(s)) present.insert(s);
    return present;
  }
  // The station is one of the race's that the view runs, as far as the view has heard: dealt, and
  // not gone.
  bool InRace(uint32_t view, uint32_t station) {
    return dealtTo_[views_[view].race].count(station) && !views_[view].left.count(station);
  }
  static bool Racing(const View& v) {
    return v.phase == kStarting || v.phase == kGoing || v.phase == kRacing || v.phase == kResults;
  }
  std::vector<uint32_t> Others(uint32_t station) {
    std::vector<uint32_t> others;
    for (uint32_t s : present_)
      if (s != station) others.push_back(s);
    return others;
  }
  void Add(uint32_t to, Step step) {
    View& v = views_[to];
    if (v.inCall && v.phase == kStarting && v.dealt) {
      // On the host while its deal goes out: a leave between any two of its messages, the rest
      // once they have all gone.
      const bool leave = step.kind == 'L' || step.kind == 'F';
      v.afterSent = leave ? Pick(std::max(v.afterSent, 1), v.dealMessages) : v.dealMessages;
      step.afterSent = v.afterSent;
    }
    v.steps.push_back(step);
  }
  void Event(uint32_t to, const Step& step, int delay) {
    const int time = now_ + delay;
    if (step.kind == 'J') joinTime_[{step.station, to}] = time;
    pending_.emplace(std::make_pair(time, seq_++), Pending{to, step});
  }
  // (late: a datagram lost on the way, which waits for its retransmission, and holds up what follows
  // on its channel.)
  void Send(uint32_t from, uint32_t to, const Step& step, int late = 0, bool woken = false) {
    const bool objects = step.kind == 'V' || step.kind == 'Y' || step.kind == 'U' || step.kind == 'A' ||
                         (step.kind == 'l' && step.bytes[0] != '+');
    int& last = (objects ? objectFifo_ : fifo_)[{from, to}];
    last = std::max({now_ + late + Delay(), last, joinTime_[{from, to}]});
    pending_.emplace(std::make_pair(last, seq_++),
                     Pending{to, step, step.kind == 'A' && last < fifo_[{from, to}], woken});
  }
  void SendAll(uint32_t from, const Step& step) {
    for (uint32_t to : Others(from)) Send(from, to, step);
  }
  // A station's words of a race (by default the race it runs), and its player's death there.
  Step Said(uint32_t station, std::string bytes, int race = 0) {
    return {'M', station, std::move(bytes), 0, race ? race : views_[station].race};
  }
  Step Death(uint32_t station, int race = 0) { return {'V', station, {}, 0, race ? race : views_[station].race}; }
  Step SetsPlayer(uint32_t station, int race = 0) {
    return {'Y', station, {}, 0, race ? race : views_[station].race};
  }
  // A station's results of a race: a time of its own, which the others' result screens show.
  Step Results(uint32_t station, int race = 0) {
    const std::string time = std::to_string(1000 * station + static_cast<uint32_t>(race ? race : views_[station].race));
    return Said(station, "#" + time + " 0 0 " + time + " 0 0", race);
  }

  void DeliverDue() {
    while (!pending_.empty() && pending_.begin()->first.first <= now_) {
      const Pending p = pending_.begin()->second;
      pending_.erase(pending_.begin());
      // A silent host hears it all once it speaks again; a silent client the host took as failed, as
      // it wakes.
      if (p.to == kHost && hostSilent_) {
        hostBacklog_.push_back(p);
        continue;
      }
      if (wakes_.count(p.to) || p.to == stalled_) {
        backlog_[p.to].push_back(p);
        continue;
      }
      // (Heard once the hearer has heard it fail; by one that never heard of it, not at all.)
      if (p.woken && !views_[p.to].joined.count(p.step.station)) continue;
      if (p.woken && views_[p.to].alive && !views_[p.to].left.count(p.step.station)) {
        pending_.emplace(std::make_pair(now_ + 1, seq_++), p);
        continue;
      }
      if (p.overtakes && views_[p.to].alive) gOrders["attributes heard ahead of a message their station sent before"]++;
      Deliver(p.to, p.step, p.woken);
    }
  }

  // Where a station's words of a race reach another: against what that one has heard of the race's
  // deal, and where its own race is.
  void Tally(uint32_t to, const Step& step) {
    if (!step.race || step.kind == 'H' || step.kind == 'l') return;
    View& v = views_[to];
    const bool racing = Racing(v);
    std::string order;
    if (!dealtTo_[step.race].count(to))
      order = "of a race the station was not dealt into";
    else if (step.race < v.race)
      order = "of the race before the station's";
    else if (step.race > v.race && racing)
      order = "of the next race, during the station's";
    else if (step.race > v.race)
      order = v.dealHeard.count(step.race) ? "in the middle of the deal" : "before the deal";
    else if (v.phase == kDealt)
      order = "after the deal, before the station's race start";
    else if (racing)
      order = "during the station's race";
    else
      order = v.failedRace == step.race ? "after the station's failed start" : "after the station's race";
    const char op = step.kind == 'M' ? step.bytes[0] : step.kind;
    const char* what = op == 'V'      ? "death"
                       : op == 'Y'    ? "setPlayer"
                       : op == 'U'    ? "burst of events"
                       : op == '+'    ? "respawn"
                       : op == '\xB2' ? "frag"
                                      : nullptr;
    const std::string word = what ? std::string(" ") + what : std::string(" \"") + op + "\"";
    gOrders[order + word]++;
    // A client's events, on their own channel, before its ">" of their race.
    const auto started = v.started.find(step.race);
    if ((op == 'V' || op == 'Y') && step.station != kHost &&
        (started == v.started.end() || !started->second.count(step.station)))
      gOrders[std::string(kAheadOfStart) + order + word]++;
    // The events of a race the station was dealt into that wait while no frame of that race runs
    // there, and a death behind more of them than the event buffer takes.
    const bool held = dealtTo_[step.race].count(to) &&
                      (step.race > v.race || (step.race == v.race && (v.phase == kDealt || v.phase == kStarting ||
                                                                      v.phase == kGoing)));
    if (held && op == 'U') v.heldEvents[step.race] += std::atoi(step.bytes.c_str());
    if (op == 'U' && static_cast<size_t>(std::atoi(step.bytes.c_str())) > kNetOwedPerStation) gOrders[kFlood]++;
    if (held && op == 'V' && v.heldEvents[step.race] >= kGameEventRingSize) {
      const char* where = Racing(v) && step.race > v.race                 ? "while racing the race before"
                          : v.phase == kStarting || v.phase == kAwaitingDeal ? "in the race start"
                          : v.phase == kGoing                                ? "in the wait at \"go\""
                                                                             : "in the menus";
      gOrders[kHeldPastTheBuffer + std::string(where)]++;
    }
    if (op == '#' && v.ranOut == step.race && !racing) gOrders[kResultsAfterTheWait]++;
  }

  void Deliver(uint32_t to, const Step& step, bool woken = false) {
    View& v = views_[to];
    if (!v.alive) return;
    if (leaving_.count(to)) {
      // Its game over, it hears the host's word still: "$" after the host failed, or after its
      // silence, stands over the connection found lost.
      const bool word = step.kind == 'M' && (step.bytes == "$" || step.bytes[0] == '%');
      if (step.station != kHost || !(word || step.kind == 'L' || step.kind == 'F')) return;
      if (word && v.left.count(kHost)) gOrders[kHostWordOverLost]++;
      v.left.insert(kHost);
      return Add(to, step);
    }
    if (step.kind == 'Z') {
      if (v.phase != kDealt) return;
      if (!v.hearingDeal) return ClientStart(to);
      // Its room started it on the last deal's "!", the next deal half heard: it waits for its end.
      Add(to, {'B'});
      v.inCall = true;
      v.phase = kAwaitingDeal;
      gOrders["a client's race start waited for the end of the deal it heard"]++;
      return;
    }
    if (step.kind == 'K') return Asks(step.station);
    if (step.kind == 'X') return JoinTimeRunsOut();
    if ((step.kind == 'M' || step.kind == 'A' || step.kind == 'V' || step.kind == 'Y' || step.kind == 'U') &&
        v.left.count(step.station) && !woken)
      return;
    if (to == kHost && step.kind == 'J' && admitting_.erase(step.station) && v.phase == kStarting && !v.dealt)
      gOrders[kJoinBeforeTheDeal]++;
    Tally(to, step);
    Add(to, step);
    const uint32_t s = step.station;
    if (step.kind == 'J' && !v.left.count(s)) v.joined.insert(s);
    if (step.kind == 'L' || step.kind == 'F') v.left.insert(s);
    if (step.kind == 'I' && step.bytes.empty()) v.silent.insert(s);
    if (step.kind == 'I' && !step.bytes.empty()) v.silent.erase(s);
    // The host gone ends the game here.
    if (to != kHost && s == kHost &&
        (step.kind == 'L' || step.kind == 'F' || (step.kind == 'M' && step.bytes == "$")))
      return HostGoneHere(to, step.kind == 'M' ? "\"$\"" : step.kind == 'L' ? "leave" : "failure");
    if (step.kind == 'A' && step.bytes == "0") v.racingNodes.erase(s);
    if (step.kind == 'A' && step.bytes != "1") v.nodeReady.erase(s);
    const bool ready = step.kind == 'A' ? step.bytes == "1" : step.kind == 'M' && step.bytes[0] == '&';
    if (ready && !v.racingNodes.count(s)) v.nodeReady.insert(s);
    if (step.kind == 'M') {
      const char op = step.bytes[0];
      if (op == '>') v.started[step.race].insert(s);
      if (op == '?') v.ready[step.race].insert(s);
      if (op == '[') v.stopped[step.race].insert(s);
      if (op == '#') v.results[step.race].insert(s);
      if (op == '~') v.designs.insert(s);
    }
    // (The deal's broadcasts: its "*" goes to one station alone.)
    const int m = step.kind == 'H' ? std::stoi(step.bytes) : 0;
    if (step.kind == 'H') v.hearing = step.race, v.dealMessage = m;
    if (step.kind == 'H' && m % 3) ++v.dealHeard[step.race];
    // (From its first broadcast, which comes before any "*" to a client, to its "!".)
    if (step.kind == 'H' && (m % 3 || m + 1 == dealSize_[step.race])) v.hearingDeal = m + 1 < dealSize_[step.race];
    // (A client that has not started the race of the last deal may start it as the next one comes.)
    if (step.kind == 'H' && m == 1 && v.phase == kDealt && Chance(50)) Event(to, {'Z'}, Pick(0, 2));
    if (step.kind == 'H' && m + 1 == dealSize_[step.race]) {
      // The deal's "!": the station starts its race a little later, or much later; a station still
      // racing ends its race first. One that has not started the race of the deal before sits it out.
      if (step.race == v.unsaid) {
        // Its race ran already, its start owed as a failed start: the room starts it no more.
      } else if (Racing(v)) {
        v.nextRaces.push_back(step.race);
      } else if (v.phase == kAwaitingDeal) {
        SitOut(to, "its race start waiting for the next");
        v.race = step.race;
        Add(to, {'D'});
        v.inCall = false;
        StartRace(to);
      } else {
        if (v.phase == kDealt) SitOut(to, "in the menus");
        v.race = step.race;
        v.phase = kDealt;
        Event(to, {'Z'}, Chance(15) ? Pick(30, 150) : Delay());
      }
    }
    Progress(to);
  }
  void SitOut(uint32_t station, const char* where) {
    View& v = views_[station];
    v.satOut.push_back(v.race);
    gOrders[std::string(kSatOut) + where]++;
  }

  // What a station does once it has heard enough: the host deals and ends its race start, a
  // station ends its wait at "go", a race ends once every station there has stopped. Each counts
  // what the race's other stations said of this race, whenever it came.
  void Progress(uint32_t station) {
    View& v = views_[station];
    std::set<uint32_t> others = Present(station);
    others.erase(station);
    const auto all = [&](const std::set<uint32_t>& heard) {
      for (uint32_t s : others)
        if (!heard.count(s)) return false;
      return true;
    };
    // The race's other stations, as far as this one has heard: dealt, and not gone. One that has
    // stopped the race (its start failed) is not waited for at its start.
    const auto allSaid = [&](std::map<int, std::set<uint32_t>>& said, bool orStopped) {
      for (uint32_t s : dealtTo_[v.race])
        if (s != station && InRace(station, s) && !said[v.race].count(s) && !(orStopped && v.stopped[v.race].count(s)))
          return false;
      return true;
    };
    if (v.phase == kStarting && !v.dealt && all(v.nodeReady) && admitting_.empty()) Deal();
    if (v.phase == kStarting && v.dealt && allSaid(v.started, true)) Started(station);
    if (v.phase == kGoing && allSaid(v.ready, true)) Going(station);
    if (v.phase == kRacing && v.stopped[v.race].count(station) && allSaid(v.stopped, false)) End(station, Chance(50));
    if (v.phase == kResults && allSaid(v.results, false)) {
      Add(station, {'D'});
      RaceOver(station);
    }
  }
  // The host's wait for the stations' ">" ends: its Player object's setPlayer goes out.
  void Started(uint32_t station) {
    View& v = views_[station];
    Add(station, {'D'});
    v.inCall = false;
    SendAll(station, SetsPlayer(station));
    Go(station);
  }
  void Going(uint32_t station) {
    View& v = views_[station];
    Add(station, {'D'});
    v.inCall = false;
    v.phase = kRacing;
    v.runMs = 0;
    // (A client may quit in the race's first frame, its script ending the race as the frame applies
    // the deaths heard in the "go" wait: more often with the next race's deal held.)
    // (Drawn apart, so that a sequence's other draws stay those of a client that races on.)
    if (station == kHost || std::uniform_int_distribution<int>(1, 100)(quitRng_) > (v.nextRaces.empty() ? 3 : 100)) return;
    v.stopped[v.race].insert(station);
    SendAll(station, Said(station, "["));
    End(station, false, 'O');
  }
  // The wait the station is in runs out, a station slow or absent.
  void RunOut(uint32_t station) {
    View& v = views_[station];
    Add(station, {'T'});
    const std::string who = station == kHost ? "the host's" : "a client's";
    if (v.phase == kStarting) {
      gOrders[who + " \">\" wait ran out"]++;
      return Started(station);
    }
    if (v.phase == kGoing) {
      gOrders[who + " \"?\" wait ran out"]++;
      return Going(station);
    }
    if (v.phase == kAwaitingDeal) {
      gOrders[kStartRanOut]++;
      SitOut(station, "its race start running out");
      v.race = v.unsaid = v.hearing;
      Add(station, {'D'});
      v.inCall = false;
      return StartRace(station);
    }
    gOrders[who + " results wait ran out"]++;
    v.ranOut = v.race;
    Add(station, {'D'});
    RaceOver(station);
  }

  void Deal() {
    View& host = views_[kHost];
    host.dealt = true;
    host.race = races_;
    host.nodeReady.clear();
    host.racingNodes = dealtTo_[races_] = Present(kHost);
    host.dealMessages = dealSize_[races_] = 3 * static_cast<int>(Present(kHost).size()) + 1;
    for (uint32_t to : Others(kHost)) {
      // (Often its first broadcast: the others' answers may then come before any of it.)
      const int lost = !Chance(25) ? -1 : Chance(50) ? 1 : Pick(0, host.dealMessages - 1);
      for (int m = 0; m < host.dealMessages; ++m)
        Send(kHost, to, {'H', kHost, std::to_string(m), 0, races_}, m == lost ? Pick(4, 12) : 0);
    }
  }
  void ClientStart(uint32_t station) {
    Add(station, {'S'});
    StartRace(station);
  }
  void StartRace(uint32_t station) {
    View& v = views_[station];
    v.ranOut = 0;
    // One start per race dealt: each race sat out first has what a failed start says of it.
    for (const int race : std::exchange(v.satOut, {})) {
      SendAll(station, SetsPlayer(station, race));
      SendAll(station, Said(station, ">", race));
      SendAll(station, Said(station, "[", race));
      SendAll(station, Death(station, race));
      SendAll(station, Said(station, "#0 0 0 0 0 0", race));
    }
    if (v.race == v.unsaid) {
      // No number of its race's deal yet: it says no start of it and owes one, said as a failed start
      // at its next race start; it says nothing of the race, which its first frame ends, as the game
      // does (no step: the run's race world ends it).
      v.satOut.push_back(v.race);
      return End(station, false, '-');
    }
    SendAll(station, SetsPlayer(station));
    SendAll(station, Said(station, ">"));
    // (More often while another client still races the race before: what it sends of its failed
    // start then reaches that client during its race.)
    if (!Chance(oldRacers_.empty() ? 10 : 40)) return Go(station);
    // Its track cannot load: it stops the race it has just started, and ends it.
    Add(station, {'P'});
    v.stopped[v.race].insert(station);
    v.failedRace = v.race;
    SendAll(station, Said(station, "["));
    End(station, false);
  }
  void Go(uint32_t station) {
    View& v = views_[station];
    // (A frame of its race has run, after its race start.)
    v.heldEvents.erase(v.race);
    Add(station, {'G'});
    v.inCall = true;
    v.afterSent = 0;
    v.phase = kGoing;
    SendAll(station, Said(station, "?"));
  }
  // The race ends: a player that did not finish is dead for the others, every station is back in
  // the room and sends its results; a finisher waits for the others'.
  void End(uint32_t station, bool finished, char kind = 0) {
    View& v = views_[station];
    if (kind != '-') Add(station, {kind ? kind : finished ? 'W' : 'E'});
    if (v.race == v.unsaid) {
      SendAll(station, {'A', station, Status(station)});
      return RaceOver(station);
    }
    if (!finished) SendAll(station, Death(station));
    SendAll(station, {'A', station, Status(station)});
    SendAll(station, Results(station));
    if (!finished) return RaceOver(station);
    v.phase = kResults;
    v.inCall = true;
    Progress(station);
  }
  void RaceOver(uint32_t station) {
    View& v = views_[station];
    v.inCall = false;
    v.phase = kMenus;
    oldRacers_.erase(station);
    if (v.nextRaces.empty()) return;
    // Two deals or more heard while it raced: it starts the last.
    v.race = v.nextRaces.front();
    for (size_t i = 1; i < v.nextRaces.size(); ++i) {
      SitOut(station, "held while racing");
      v.race = v.nextRaces[i];
    }
    v.nextRaces.clear();
    v.phase = kDealt;
    Event(station, {'Z'}, Delay());
  }

  void Depart(uint32_t station) {
    present_.erase(station);
    views_[station].alive = false;
    const char kind = Chance(50) ? 'L' : 'F';
    for (uint32_t to : present_) {
      // (The host hears its stations' leaves after their joins.)
      const int joined = to == kHost ? std::max(joinTime_[{station, to}] - now_, 0) : 0;
      Event(to, {kind, station}, to == kHost ? joined : Delay());
      if (Chance(25)) Event(to, {kind == 'L' ? 'F' : 'L', station}, std::max(Delay(), joined));
    }
  }

  // A client falls silent, its connection up: it does nothing more, and the others hear nothing more
  // from it but what it sent before.
  // (Half of them wake if the host takes them as failed: what reaches them meanwhile waits.)
  void FallSilent(uint32_t station) {
    present_.erase(station);
    views_[station].alive = false;
    silent_ = station;
    for (uint32_t to : present_) Event(to, {'I', station}, 0);
    if (std::uniform_int_distribution<int>(1, 2)(hostRng_) == 1) wakes_[station] = -1;
  }
  // A client stalls in its race (a debugger, a closed lid), its connection up: it does nothing for a
  // while, the others hearing nothing from it, and what reaches it waits. It speaks again at the end
  // of its stall, unless the host has taken it as failed meanwhile: then it wakes to its "%".
  void Stall(uint32_t station) {
    stalled_ = station;
    stallDone_ = true;
    stallEnds_ = now_ + std::uniform_int_distribution<int>(5, 60)(hostRng_);
    views_[station].alive = false;
    for (uint32_t to : Others(station)) Event(to, {'I', station}, 0);
  }
  // A client's game ends here: it leaves its wait, its race ends, and it is back on the multiplayer
  // screen, out of the session (the others hear it leave, unless they have taken it out already).
  // (It leaves a little later, hearing only the host's words meanwhile.)
  void ClientGameEnds(uint32_t station, bool leaves = true) {
    View& v = views_[station];
    if (v.inCall) Add(station, {'D'});
    v.inCall = false;
    leaving_[station] = now_ + std::uniform_int_distribution<int>(0, 12)(hostRng_);
    present_.erase(station);
    ready_.erase(station);
    oldRacers_.erase(station);
    if (leaves)
      for (uint32_t to : present_) Event(to, {'L', station}, Delay());
  }
  static const char* PhaseName(const View& v, uint32_t station) {
    switch (v.phase) {
      case kDealt:
        return "as its track loads";
      case kAwaitingDeal:
        return "in its race start";
      case kGoing:
        return "in its readiness wait";
      case kRacing:
        return v.stopped.count(v.race) && v.stopped.at(v.race).count(station) ? "at the end of its race"
                                                                               : "in its race";
      case kResults:
        return "in its results wait";
      case kMenus:
        return "on its results screen";
      default:
        return "in the room";
    }
  }
  void HostGoneHere(uint32_t station, const std::string& how) {
    gOrders[kHostGone + how + " " + PhaseName(views_[station], station)]++;
    gOrders[kHostGone + std::string(PhaseName(views_[station], station))]++;
    ClientGameEnds(station);
  }
  // The host leaves, fails, or says "$" and leaves or fails: no deal is on its way.
  void HostDeparts() {
    const int how = std::uniform_int_distribution<int>(0, 3)(hostRng_);
    hostGone_ = true;
    // (Its wait gives up as it goes: its deal, made, is what its clients hear of it.)
    if (views_[kHost].inCall) Add(kHost, {'T'}), Add(kHost, {'D'});
    views_[kHost].alive = false;
    present_.erase(kHost);
    for (uint32_t to : present_) {
      if (how >= 2) Send(kHost, to, {'M', kHost, "$"});
      Event(to, {how % 2 ? 'F' : 'L', kHost}, Delay());
    }
  }
  // The host may fall silent in its race once every client races it and has heard it loaded: each
  // takes it as failed at the first move of its clock past the bound of silence.
  bool HostMayFallSilent() {
    const View& host = views_[kHost];
    if (host.phase != kRacing || (host.stopped.count(host.race) && host.stopped.at(host.race).count(kHost)) ||
        !admitting_.empty() || asking_)
      return false;
    for (uint32_t s : Others(kHost)) {
      const View& c = views_[s];
      if (c.race != host.race || c.phase != kRacing || !c.ready.count(c.race) || !c.ready.at(c.race).count(kHost))
        return false;
    }
    return true;
  }
  void HostFallsSilent() {
    hostSilent_ = true;
    hostWakes_ = now_ + std::uniform_int_distribution<int>(20, 200)(hostRng_);
    for (uint32_t to : Others(kHost)) Event(to, {'I', kHost}, 0);
  }
  // A silent host speaks again, hearing what came meanwhile; a silent client the host took as failed
  // wakes once the host's "%" has reached it, hears what came meanwhile, and is out of the game.
  void Wake() {
    if (stalled_ && now_ >= stallEnds_) {
      const uint32_t s = std::exchange(stalled_, 0);
      gOrders[kStallEnds]++;
      views_[s].alive = true;
      // (Heard at once: the host takes it as failed no more.)
      for (uint32_t to : Others(s)) Deliver(to, {'I', s, "+"});
      for (const Pending& p : std::exchange(backlog_[s], {})) Deliver(p.to, p.step);
    }
    for (auto it = leaving_.begin(); it != leaving_.end();) {
      if (it->second > now_) {
        ++it;
        continue;
      }
      Add(it->first, {'Q'});
      views_[it->first].alive = false;
      it = leaving_.erase(it);
    }
    if (hostSilent_ && now_ >= hostWakes_) {
      hostSilent_ = false;
      gOrders[kHostSpeaksAgain]++;
      for (uint32_t to : Others(kHost)) Event(to, {'I', kHost, "+"}, 0);
      for (const Pending& p : std::exchange(hostBacklog_, {})) Deliver(p.to, p.step);
    }
    for (auto it = wakes_.begin(); it != wakes_.end();) {
      const uint32_t s = it->first;
      std::vector<Pending>& heard = backlog_[s];
      const bool told = std::any_of(heard.begin(), heard.end(),
                                    [](const Pending& p) { return p.step.kind == 'M' && p.step.bytes[0] == '%'; });
      // (Not taken as failed yet, or its "%" still on its way.)
      if (it->second < 0 || now_ < it->second || !told) {
        ++it;
        continue;
      }
      it = wakes_.erase(it);
      views_[s].alive = true;
      gOrders[kDroppedWakes]++;
      for (const Pending& p : std::exchange(heard, {})) Deliver(p.to, p.step);
      if (!views_[s].alive) continue;
      // Its race still on as it wakes, it respawns its pod and stops: nobody hears it any more.
      for (uint32_t to : present_)
        for (const char* word : {"+", "["}) Send(s, to, Said(s, word), 0, true);
      ClientGameEnds(s, false);
    }
  }
  // The session's clock moves on past the bound of silence at a station whose race runs: the host
  // takes each silent station still in its race as failed and takes it out of the session, which every
  // other station hears; a client judges only the host, whose silence ends its game.
  // One whose race the host has not heard loaded ("?") is waited for up to the bound of a track's
  // loading, from the start of the host's race.
  void TimePasses(uint32_t station) {
    View& v = views_[station];
    v.runMs += kNetSilenceMs;
    if (station != kHost && v.silent.count(kHost) && InRace(station, kHost) && !v.stopped[v.race].count(kHost)) {
      gOrders[kHostSilentTaken]++;
      return ClientGameEnds(station);
    }
    for (uint32_t s : v.silent) {
      if (station != kHost || !InRace(station, s) || v.stopped[v.race].count(s)) continue;
      if (!v.ready[v.race].count(s) && v.runMs < kNetLoadingMs) continue;
      v.left.insert(s);
      present_.erase(s);
      for (uint32_t to : Others(kHost)) Event(to, {'F', s}, Delay());
      // The host tells it why, which it hears if it wakes.
      Send(kHost, s, {'M', kHost, std::string("%") + (v.ready[v.race].count(s) ? '\x01' : '\x02')});
      if (wakes_.count(s)) wakes_[s] = now_ + std::uniform_int_distribution<int>(1, 40)(hostRng_);
      // A stalled one wakes so, once its stall is over.
      if (s == stalled_) wakes_[s] = stallEnds_, stalled_ = 0;
    }
    if (station == kHost)
      for (uint32_t s : dealtTo_[v.race])
        if (s != kHost && InRace(kHost, s) && !v.silent.count(s) && !v.ready[v.race].count(s) &&
            !v.stopped[v.race].count(s) && v.runMs > kNetSilenceMs && v.runMs < kNetLoadingMs)
          gOrders[kLateLoadWaited]++;
    Progress(station);
  }

  void Act(bool hurry) {
    std::vector<uint32_t> clients = Others(kHost);
    const uint32_t client = clients.empty() ? 0 : clients[Pick(0, static_cast<int>(clients.size()) - 1)];
    const int roll = Pick(0, 99);
    // (Drawn apart, so that a sequence's other draws stay those of a world where nobody falls silent.)
    const int silence = std::uniform_int_distribution<int>(1, 1000)(silenceRng_);
    // The host leaves, fails or says "$" at any phase, no deal on its way; or falls silent in its
    // race. (Drawn apart, as the silence.)
    const View& hosting = views_[kHost];
    const int hostEnd = std::uniform_int_distribution<int>(1, 4000)(hostRng_);
    if (client && !hostSilent_ && !silent_ && !stalled_ && now_ < 1500 && !DealOnItsWay()) {
      // (Not in its wait for the stations to be ready: its deal would follow.)
      if (hostEnd <= 3 && !(hosting.phase == kStarting && !hosting.dealt)) return HostDeparts();
      if (hostEnd <= 10 && HostMayFallSilent()) return HostFallsSilent();
    }
    // It falls silent racing, once the host has heard that its race is loaded ("?"): a station still
    // loading has a bound of its own. For good, or stalled for a while (once a sequence).
    if (client && !silent_ && !hostSilent_ && !stalled_ && views_[client].phase == kRacing &&
        hosting.race == views_[client].race && hosting.ready.count(hosting.race) &&
        hosting.ready.at(hosting.race).count(client)) {
      if (silence <= 3) return FallSilent(client);
      if (silence <= 5 && !stallDone_) return Stall(client);
    }
    // A station whose race runs lets time pass: often once a station is silent, now and then
    // whoever is there. (Not the host while a join let in is on its way: its time would run out, which
    // X is for.)
    std::vector<uint32_t> passing;
    for (uint32_t s : present_)
      if (views_[s].phase == kRacing && silence <= (silent_ || hostSilent_ || stalled_ ? 300 : 5) && s != stalled_ &&
          (s != kHost || (admitting_.empty() && !hostSilent_)))
        passing.push_back(s);
    if (!passing.empty()) {
      const uint32_t s = passing[std::uniform_int_distribution<size_t>(0, passing.size() - 1)(silenceRng_)];
      Add(s, {'C'});
      return TimePasses(s);
    }
    if (client && client == stalled_) return;
    if (client && roll < 4 && present_.size() > 1) return Depart(client);
    // A wait runs out; in a hurry, every one does.
    for (uint32_t s : present_) {
      const View& w = views_[s];
      if ((s == kHost && hostSilent_) || s == stalled_) continue;
      const bool waiting = w.inCall && ((w.phase == kStarting && w.dealt) || w.phase == kGoing || w.phase == kResults);
      // (A client's race start waiting for the deal's end, before the deal has told it its number: a
      // client is never player 1, whose messages come first.)
      const bool numberless = w.inCall && w.phase == kAwaitingDeal && w.dealMessage < 3;
      if ((waiting && (hurry || Chance(4))) || (numberless && (hurry || Chance(70)))) return RunOut(s);
    }
    // A station asks to join, whatever the others do; the host lets it in or not.
    if (!asking_ && !hostSilent_ && present_.size() < 8 && next_ < 40 && roll < (phase_ == kRoom ? 20 : 6)) return Ask();
    // The room is the room once every station has ended its race and no deal is on its way.
    bool allEnded = true, clientBusy = false;
    for (uint32_t s : present_) {
      allEnded &= views_[s].phase == kMenus || views_[s].phase == kRoom;
      clientBusy |= s != kHost && views_[s].phase != kMenus && views_[s].phase != kRoom;
    }
    if (!allEnded || Dealing()) phase_ = kStarting;
    if (phase_ == kRoom) {
      if (roll < 45 && client && !ready_.count(client) && views_[client].phase != kRacing) {
        Add(client, {'R'});
        ready_.insert(client);
        return SendAll(client, {'M', client, "&\x03"}), SendAll(client, {'A', client, "1"});
      }
      bool allReady = true;
      for (uint32_t s : clients) allReady &= ready_.count(s) > 0;
      if (roll < 55 && allReady) return RaceStart();
      return;
    }
    if (allEnded && !Dealing()) {
      phase_ = kRoom;
      return;
    }
    View& host = views_[kHost];
    // The host's wait for the stations to be ready runs out: it deals those there as they are (once
    // each has a node, which its design makes: a station with none is dealt no place).
    bool nodes = true;
    for (uint32_t s : Present(kHost)) nodes &= s == kHost || host.designs.count(s) > 0;
    if (host.phase == kStarting && !host.dealt && nodes && admitting_.empty() && roll < 15) {
      Add(kHost, {'T'});
      Deal();
      return Progress(kHost);
    }
    // The host, its race over, starts the next while a client still races, or has not started the
    // last yet, and deals it once its wait runs out.
    if (roll >= 85 && clientBusy && host.phase == kMenus) return RaceStart();
    const uint32_t who = present_.size() > 1 && (Chance(70) || hostSilent_) ? client : kHost;
    View& v = views_[who];
    if (v.phase != kRacing || (who == kHost && hostSilent_)) return;
    if (v.stopped[v.race].count(who)) {
      // Stopped, it waits for the others; it may quit the race from the pause menu meanwhile.
      if (hurry || Chance(5)) End(who, false);
      return;
    }
    if (roll >= 80 && !hurry) {
      // Its pod takes the flag, often many times, dies and comes back, sometimes again and again:
      // a station in its menus, its race start's or "go" wait, or still racing the race before, hears
      // them all before a frame of their race runs there, a death behind more of them than the event
      // buffer takes. Killed by another's pod, it tells that one's station of its frag.
      std::vector<uint32_t> killers;
      for (uint32_t s : dealtTo_[v.race])
        if (s != who && present_.count(s)) killers.push_back(s);
      if (roll >= 85 && !killers.empty())
        Send(who, killers[Pick(0, static_cast<int>(killers.size()) - 1)], Said(who, "\xB2"));
      // Now and then a client's word for another's player, a death, a respawn or flags: nobody counts
      // it. (Drawn apart.)
      if (who != kHost && std::uniform_int_distribution<int>(1, 100)(lieRng_) <= 10) {
        const int lie = std::uniform_int_distribution<int>(0, 2)(lieRng_);
        SendAll(who, {'l', who, lie == 0 ? "V" : lie == 1 ? "+" : "U" + std::to_string(Pick(1, 3)), 0, v.race});
      }
      for (int lives = Chance(20) ? Pick(2, 3) : 1; lives > 0; --lives) {
        for (uint32_t to : Others(who))
          if (Chance(Waits(to, v.race) ? 40 : 2)) {
            // (Now and then a flood past the bound of a station's entries that wait; drawn apart, as the
            // joins' delays.)
            const int flags = Pick(kGameEventRingSize / 2, kGameEventRingSize + 60);
            const bool flood = std::uniform_int_distribution<int>(1, 100)(floodRng_) <= 8;
            Send(who, to, {'U', who, std::to_string(flood ? static_cast<int>(kNetOwedPerStation) + flags : flags), 0, v.race});
          }
        SendAll(who, Death(who));
        SendAll(who, Said(who, "+"));
      }
      return;
    }
    if (hurry || (roll < 30 && lingers_[who] <= now_)) {
      Add(who, {'P'});
      v.stopped[v.race].insert(who);
      SendAll(who, Said(who, "["));
      if (Chance(15)) return End(who, false);  // quits from the pause menu
      Progress(who);
    }
  }

  // What is sent now for that race waits at the station, as far as the world knows: the station was
  // dealt into it and runs no frame of it yet (it runs the race before, or that race's start).
  bool Waits(uint32_t station, int race) {
    const View& w = views_[station];
    return dealtTo_[race].count(station) &&
           (w.race < race || (w.race == race && (w.phase == kDealt || w.phase == kStarting || w.phase == kGoing)));
  }
  // The host's race start is under way, by the world's rule: from its deal until its setPlayer has
  // gone out and each station it dealt, still there as the host hears it, has said ">" of that race.
  bool HostStarting() {
    View& host = views_[kHost];
    if (!host.race) return false;
    if (host.phase == kStarting && host.dealt) return true;
    for (uint32_t s : dealtTo_[host.race])
      if (s != kHost && !host.left.count(s) && !host.started[host.race].count(s)) return true;
    return false;
  }
  void Ask() {
    asking_ = next_;
    Event(kHost, {'K', asking_}, Pick(0, 3));
  }
  void Asks(uint32_t s) {
    asking_ = 0;
    View& host = views_[kHost];
    const char* when = host.phase == kStarting ? (host.dealt ? "in the host's race start" : "before the host's deal")
                       : Racing(host)          ? "in the host's race"
                                               : "in the host's room";
    // (Full as the host counts: the stations it has heard join and not leave, and those let in whose
    // join it has not heard yet.)
    if (Present(kHost).size() + admitting_.size() >= 8) return;
    if (HostStarting()) {
      gOrders[std::string("a join refused ") + when]++;
      // It may ask again.
      return Add(kHost, {'K', s});
    }
    gOrders[std::string("a join let in ") + when]++;
    ++next_;
    // (Drawn apart, as the join's delay.)
    if (std::uniform_int_distribution<int>(1, 100)(joinRng_) <= 8) {
      // The session refuses it after all: its join never comes, its place held until its time runs out.
      Add(kHost, {'N', s});
      admitting_.insert(s);
      neverComing_.insert(s);
      Event(kHost, {'X'}, std::uniform_int_distribution<int>(1, 40)(joinRng_));
      return Progress(kHost);
    }
    views_[s].phase = kRoom;
    // Let in, it is one of the host's next deal: its join comes a little later, which that deal
    // waits for.
    Add(kHost, {'N', s});
    admitting_.insert(s);
    // (Drawn apart, so that a sequence's other draws stay those of a join heard at once.)
    const int joinDelay = std::uniform_int_distribution<int>(0, 3)(joinRng_);
    for (uint32_t to : present_) Event(to, {'J', s}, to == kHost ? joinDelay : Delay());
    for (uint32_t other : present_) Event(s, {'J', other}, Delay());
    // (And of the silent one, which the host may deal it with.)
    if (silent_) Event(s, {'I', silent_}, 0);
    present_.insert(s);
    SendAll(s, {'A', s, "0"});
    Send(s, kHost, {'M', s, "~m" + std::to_string(s) + "~s~a~b~c~"});
    Progress(kHost);
  }
  // The time of the joins let in runs out on the host, once none of them is still on its way to it
  // and the host is in its room, its race, or its race start's wait for the stations.
  void JoinTimeRunsOut() {
    View& host = views_[kHost];
    bool coming = false;
    for (uint32_t s : admitting_) coming |= !neverComing_.count(s);
    if (coming || (host.inCall && !(host.phase == kStarting && !host.dealt))) {
      if (now_ < 4000) Event(kHost, {'X'}, 1);
      return;
    }
    if (admitting_.empty()) return;
    gOrders[kNeverCame + std::string(host.phase == kStarting ? "as the host's race start waited for it"
                                     : Racing(host)          ? "in the host's race"
                                                             : "in the host's room")]++;
    Add(kHost, {'X'});
    admitting_.clear();
    neverComing_.clear();
    if (host.phase == kRacing) return TimePasses(kHost);
    Progress(kHost);
  }
  void RaceStart() {
    phase_ = kStarting;
    ++races_;
    ready_.clear();
    for (uint32_t s : Others(kHost)) {
      if (!Racing(views_[s])) continue;
      oldRacers_.insert(s);
      // (Often one races on long: it hears the deal after this one too.)
      if (Chance(50)) lingers_[s] = now_ + Pick(60, 250);
    }
    View& host = views_[kHost];
    Add(kHost, {'S'});
    host.ranOut = 0;
    host.inCall = true;
    host.afterSent = 0;
    host.phase = kStarting;
    host.dealt = false;
    Progress(kHost);
  }

  std::mt19937 rng_, joinRng_, floodRng_, quitRng_, silenceRng_, hostRng_, lieRng_;
  // The host has gone (left, failed, said "$"): nothing more happens but what is on its way. The host
  // is silent until hostWakes_, hearing what comes meanwhile then.
  bool hostGone_ = false, hostSilent_ = false;
  int hostWakes_ = 0;
  std::vector<Pending> hostBacklog_;
  // The silent clients that wake once the host has taken them as failed, at the tick given (-1: not
  // taken yet), and what reached each meanwhile.
  std::map<uint32_t, int> wakes_;
  // The client stalled, until stallEnds_ (once a sequence).
  uint32_t stalled_ = 0;
  int stallEnds_ = 0;
  bool stallDone_ = false;
  // The clients whose game has ended, until the tick they leave.
  std::map<uint32_t, int> leaving_;
  std::map<uint32_t, std::vector<Pending>> backlog_;
  // The client that has fallen silent (0: none; one a sequence at most).
  uint32_t silent_ = 0;
  int now_ = 0, seq_ = 0, races_ = 0;
  // next_: the next station to join; asking_: the station asking to join now, 0 for none; admitting_:
  // the stations let in whose join the host has not heard yet.
  uint32_t next_ = 2, asking_ = 0;
  // neverComing_: those of them whose join never comes.
  std::set<uint32_t> admitting_, neverComing_;
  Phase phase_ = kRoom;
  std::map<uint32_t, View> views_;
  // oldRacers_: the clients still racing when the host dealt; lingers_: until when each races on.
  std::set<uint32_t> present_, ready_, oldRacers_;
  std::map<uint32_t, int> lingers_;
  // Each race's stations as the host dealt them, and the count of its deal's messages.
  std::map<int, std::set<uint32_t>> dealtTo_;
  std::map<int, int> dealSize_;
  std::map<std::pair<int, int>, Pending> pending_;  // by (time, order of sending)
  // The last arrival on each way from a station to another: its messages, its objects' calls.
  std::map<std::pair<uint32_t, uint32_t>, int> fifo_, objectFifo_, joinTime_;
};

class StationRun;
StationRun* gRun = nullptr;

// One station's run of its steps through the network game, checking after each one.
class StationRun {
 public:
  StationRun(uint32_t self, std::vector<Step> steps, uint32_t seed)
      : self_(self), steps_(std::move(steps)), seed_(seed) {}

  // What broke, with the step it broke at; empty when everything held.
  std::string Go();
  // The host's messages of each race start, to whom (0 for all).
  Deals deals;

  uint32_t PresentCount() const { return static_cast<uint32_t>(Present().size()); }
  // The call asks the session something (looking, as a wait does each time it tests) or has sent a
  // message: what comes meanwhile comes.
  void Seam(bool looking);
  void Sent(uint32_t to, const std::string& bytes);
  void Lost(uint8_t player);
  void EventApplied(const TGameEvent& event);
  void Called(uint32_t classID, const char* method, Message& arguments);
  void Respawned(int32_t player);
  void Stopped() { ++(racing_ ? stops_ : stopsOutside_); }
  // The game has ended here while this station raced: its race ends, and it is back on the
  // multiplayer screen.
  void ServerDropped();
  bool loaded = false;

 private:
  std::set<uint32_t> Present() const {
    std::set<uint32_t> present = {self_};
    for (uint32_t s : joined_)
      if (!left_.count(s)) present.insert(s);
    return present;
  }
  void Fail(const std::string& what) {
    if (failure_.empty()) failure_ = "at step " + std::to_string(applied_) + ": " + what;
  }
  void Apply(const Step& step);
  void Heard(const Step& step);
  void Blocking(size_t& index, void (*call)());
  void EndRace(size_t& index, bool finished);
  void ClientStart();
  void CheckDeal();
  void CheckClientTable();
  void CheckResultsScreen(uint32_t sender, const std::string& results);
  void CheckDeadRankedOut();
  // The race this frame applies the events of ends in it, at its first death (O).
  void EndInFrame(bool atDeath);
  // The session's clock moves on by ms, the stations there sending their pods' motion meanwhile, but
  // the silent ones; its frames run, when it is in none of its calls: a race running here takes each
  // silent station still in it as failed.
  void TimePasses(uint64_t ms);
  void Check();

  uint32_t self_;
  std::vector<Step> steps_;
  uint32_t seed_;
  std::string failure_;
  int applied_ = 0;  // the steps taken so far, counted from 1
  // admitted_: on the host, the joins let in that have not come yet; expiring_: how many of them had
  // their time run out in a call, whose wait gives their places back as it looks next.
  std::set<uint32_t> joined_, left_, admitted_;
  size_t expiring_ = 0;
  // The race this station runs, or ran last, or is dealt (the number of the host's deal), and by
  // race, whenever heard: the stations that stopped it and sent their results of it, each player's
  // deaths and respawns there, and the frags counted to this station in it.
  int race_ = 0;
  std::map<int, std::set<uint32_t>> stopped_, results_;
  // A player's deaths and respawns yet to reach a race, in the order heard, each with how many of the
  // other kind were heard before it; how many of each were heard and have reached it.
  struct Lives {
    std::deque<int> deaths, respawns;
    int deathsHeard = 0, respawnsHeard = 0, deathsApplied = 0, respawnsApplied = 0;
  };
  std::map<int, std::map<int32_t, Lives>> lives_;
  // One of them, of that player, reaches the race in the order heard: after every one of the other
  // kind heard before it.
  void LifeApplied(int32_t player, bool death);
  std::map<int, int> frags_;
  // racing_: from the race start to the race's end; raceOn_: to the end of its results wait.
  bool racing_ = false, raceOn_ = false;
  int stops_ = 0, stopsOutside_ = 0;
  // The current race's deal as this station knows it: station -> number, and the infos.
  std::map<uint32_t, int32_t> dealOf_;
  struct Infos {
    uint32_t station = 0;
    std::string name, design;
    int32_t team = 0, startPos = 0;
  } infos_[kNetMaxPlayers];
  bool dealing_ = false;
  // The table has taken every deal this station holds.
  bool tableWhole_ = true;
  std::set<int> lostExpected_, lostSeen_;
  // The host's deal heard while this client's race was on, which it takes as that race is over.
  std::vector<Step> heldDeal_;
  // A wait's steps, the messages that went out during it, and how many go out before it waits.
  std::vector<Step> inner_;
  size_t innerNext_ = 0;
  int sent_ = 0, beforeWait_ = 0;
  bool inCall_ = false, delivering_ = false, starting_ = false;
  // A wait of the call ran out.
  bool ranOut_ = false;
  std::map<uint32_t, TNetPlayerAttributes> attributes_;
  // By race and player: the other game events heard (its flags taken, each one kept but past the bound
  // of its station's entries that wait) and applied; the station of that player, and by station and
  // race, its entries heard (its flags, deaths and respawns).
  std::map<std::pair<int, int32_t>, int> flagsHeard_, flagsApplied_;
  std::map<std::pair<int, int32_t>, uint32_t> playerStation_;
  std::map<uint32_t, std::map<int, size_t>> entriesHeard_;
  // The flags of a race that may have gone: as many as its player's station's entries heard exceed
  // their bound.
  int FlagsMayGo(int race, int32_t player);
  // On a client: the deals taken that dealt it in, and the starts it said (">"), one for each; what
  // it says in its race start, recording while it starts.
  // On a client: the numbers the deals taken gave it, oldest first, for the races it has not yet said
  // a start of, and the number the last deal gave it (0: none yet); what it says in its race start,
  // recording while it starts. unsaid_: its race start said no start of its race, having no number
  // of its deal; earlyStart_: its race started before the deal's "!", which must not start it again;
  // moreHeld_: a later "!" is among the held deal's messages being taken.
  std::vector<int32_t> owed_;
  int32_t dealtNumber_ = 0;
  bool recordStart_ = false, unsaid_ = false, earlyStart_ = false, moreHeld_ = false;
  std::string startWords_;
  // The race whose results wait this station has done and whose results screen it shows, until its
  // next race start (0 for none), and that race's deal: station -> number.
  int screenRace_ = 0;
  std::map<uint32_t, int32_t> screenDeal_;
  // The next frame's first death ends the race (O).
  bool endAtDeath_ = false;
  // The race runs here: its "go" wait has ended, and not yet the race.
  bool running_ = false;
  // The stations fallen silent; on the host, those it took out of the session.
  std::set<uint32_t> silent_, dropped_;
  // By race, the stations heard to be ready ("?").
  std::map<int, std::set<uint32_t>> readyHeard_;
  // How the game must have ended here (kNetEnd...), as this client has heard the host: its leave, its
  // "$" or "%", its failure, or its silence in the race. The host's word stands over a connection
  // found lost, and stays.
  int32_t endExpected_ = kNetEndNone;
  void HostEnds(int32_t end) {
    if (endExpected_ == kNetEndNone || (endExpected_ == kNetEndConnectionLost && end != kNetEndConnectionLost))
      endExpected_ = end;
  }
  // The session's time its race began to run.
  uint64_t runFrom_ = 0;
};

class TModelLink : public TFakeNetLink {
 public:
  // The waits ask who this station is each time they look.
  uint32_t GetStationID() override {
    gRun->Seam(true);
    return station;
  }
  uint32_t NbStations() override {
    if (quit) return 1;
    gRun->Seam(true);
    return gRun->PresentCount();
  }
  bool SendUserMessage(uint32_t to, const void* data, uint32_t size) override {
    gRun->Sent(to, std::string(static_cast<const char*>(data), size ? size - 1 : 0));
    return true;
  }
  bool BroadcastUserMessage(const void* data, uint32_t size) override {
    quit |= *static_cast<const char*>(data) == '$';
    gRun->Sent(0, std::string(static_cast<const char*>(data), size ? size - 1 : 0));
    return true;
  }
  void DropStation(uint32_t station) override { dropped.insert(station); }
  bool quit = false;
  std::set<uint32_t> dropped;
};

uint32_t gLinkStation = 0;
TNetLink* MakeModelLink() {
  auto* link = new TModelLink;
  link->clock = 1;
  link->station = gLinkStation;
  link->master = kHost;
  return link;
}

void StationRun::Seam(bool looking) {
  if (!inCall_ || delivering_) return;
  delivering_ = true;
  // What comes while the call still sends comes as soon as it is due. What answers its wait comes
  // one step at each look, as a wait looks again after each wake: a wait that returns without
  // looking, or before it has heard all, leaves some unheard.
  bool answered = false;
  while (innerNext_ < inner_.size() && (inner_[innerNext_].afterSent <= sent_ || !failure_.empty())) {
    if (inner_[innerNext_].afterSent >= beforeWait_ && failure_.empty() && (!looking || std::exchange(answered, true)))
      break;
    Apply(inner_[innerNext_++]);
    Check();
    NetWaitWake();
  }
  delivering_ = false;
}

void StationRun::Sent(uint32_t to, const std::string& bytes) {
  if (recordStart_ && !bytes.empty() && bytes[0] != '@') {
    // A race sat out reports nothing.
    std::string word = bytes.rfind("#0 0 0 ", 0) == 0 ? "#0" : bytes.substr(0, 1);
    if (bytes[0] == '<' && bytes.size() > 1) word += std::to_string(static_cast<uint8_t>(bytes[1]));
    startWords_ += (startWords_.empty() ? "" : " ") + word;
    return;
  }
  // The results this station sends of its race count the frags it was told of in that race.
  int32_t results[3] = {};
  if (!bytes.empty() && bytes[0] == '#' &&
      std::sscanf(bytes.c_str() + 1, "%d %d %d", &results[0], &results[1], &results[2]) == 3 &&
      results[2] != frags_[race_])
    Fail("the results sent count " + std::to_string(results[2]) + " frags where the race's stations told of " +
         std::to_string(frags_[race_]));
  // What the station says back to what it hears ("@") is none of the call's own messages.
  if (!inCall_ || delivering_) return;
  if (starting_) {
    // Inside the race start: the deal, whose first message goes out once it is made.
    deals.back().emplace_back(to, bytes);
    if (++sent_ == 1) CheckDeal();
  } else {
    ++sent_;
  }
  Seam(false);
}

void StationRun::Lost(uint8_t player) {
  if (!lostExpected_.count(player) || lostSeen_.count(player))
    Fail("player " + std::to_string(player) + " lost, whose station did not leave since the deal (or lost twice)");
  lostSeen_.insert(player);
}

// A death or a respawn reaches the race it was sent for, under the number its sender had there; the
// flags taken too.
void StationRun::EventApplied(const TGameEvent& event) {
  if (!loaded) return Fail("a game event applied after its race ended in the frame applying it");
  const uint8_t player = event.player;
  if (event.kind != kGameEventDead) {
    if (++flagsApplied_[{race_, player}] > flagsHeard_[{race_, player}])
      Fail("a game event reached a race it was not heard for");
    return;
  }
  LifeApplied(player, true);
  {
    // As the race world applies a death: the player is out of the race.
    std::lock_guard lock(gNetTablesLock);
    gNetPlayers[player - 1].out = 1;
  }
  if (std::exchange(endAtDeath_, false)) EndInFrame(true);
}

int StationRun::FlagsMayGo(int race, int32_t player) {
  // (Any of them, of a race gone too, may still wait as the flags come: the queue lets a race's
  // entries go as a frame or its marks walk past them.)
  size_t waited = 0;
  for (const auto& [r, entries] : entriesHeard_[playerStation_[{race, player}]]) waited += entries;
  return waited > kNetOwedPerStation ? static_cast<int>(waited - kNetOwedPerStation) : 0;
}

void StationRun::LifeApplied(int32_t player, bool death) {
  Lives& lives = lives_[race_][player];
  std::deque<int>& heard = death ? lives.deaths : lives.respawns;
  const std::string what = "player " + std::to_string(player) + (death ? "'s death" : "'s respawn");
  if (heard.empty()) return Fail(what + " reached a race it was not heard for");
  if ((death ? lives.respawnsApplied : lives.deathsApplied) < heard.front())
    Fail(what + " acted before the " + (death ? "respawn" : "death") + " heard before it");
  heard.pop_front();
  ++(death ? lives.deathsApplied : lives.respawnsApplied);
}

void StationRun::Called(uint32_t classID, const char* method, Message& arguments) {
  if (!recordStart_ || classID != kNetPlayerClassID) return;
  // The number each word is said under: setPlayer's, and a death's player.
  uint32_t player = 0;
  int64_t first = 0;
  const bool setPlayer = std::string_view(method) == "setPlayer";
  if (setPlayer ? !arguments.ExtractULong(player) : !arguments.ExtractInt64(first)) return Fail("a call without its arguments");
  if (!setPlayer) player = static_cast<uint32_t>(first & 0xFFFFFFFF);
  startWords_ += std::string(startWords_.empty() ? "" : " ") + (setPlayer ? "Y" : "V") + std::to_string(player);
}

// Each respawn heard acts once.
void StationRun::Respawned(int32_t player) {
  if (!loaded) return Fail("a respawn applied after its race ended in the frame applying it");
  LifeApplied(player, false);
}

void StationRun::ServerDropped() {
  if (endExpected_ == kNetEndNone) Fail("the race ended as if the host had gone");
  racing_ = loaded = running_ = raceOn_ = false;
  dealOf_.clear();
  lostExpected_.clear();
  lostSeen_.clear();
}

void StationRun::EndInFrame(bool atDeath) {
  // What the next race is owed as this one ends, its deal held, the frame must leave to that race.
  bool nextOwed = false;
  for (const auto& [race, players] : lives_)
    for (const auto& [player, lives] : players) nextOwed |= race > race_ && !lives.deaths.empty();
  for (const auto& [key, heard] : flagsHeard_) nextOwed |= key.first > race_ && heard > flagsApplied_[key];
  const bool dealHeld = std::any_of(heldDeal_.begin(), heldDeal_.end(), [](const Step& m) { return m.bytes[0] == '!'; });
  if (atDeath && nextOwed && dealHeld) gOrders[kEndedInItsFrame]++;
  stopped_[race_].insert(self_);
  TNetworkManager::stopRace();
  size_t unused = 0;
  EndRace(unused, false);
}

void StationRun::TimePasses(uint64_t ms) {
  auto* link = static_cast<TModelLink*>(gNetSessionHandler->link);
  link->clock += ms;
  // (The stations there: those it has heard join and not leave, and those its race's deal named.)
  std::set<uint32_t> present = Present();
  for (const auto& [s, player] : dealOf_) present.insert(s);
  for (uint32_t s : present)
    if (s != self_ && !silent_.count(s)) NetStationHeard(s);
  if (inCall_) return;
  // The silent stations still in the race running here: taken as failed, as lost ones are.
  std::set<uint32_t> failed;
  // A client racing takes its host, silent and loaded, as gone.
  if (running_ && self_ != kHost && silent_.count(kHost) && dealOf_.count(kHost) && !stopped_[race_].count(kHost) &&
      readyHeard_[race_].count(kHost) && !left_.count(kHost)) {
    failed.insert(kHost);
    HostEnds(kNetEndConnectionLost);
    lostExpected_.insert(dealOf_[kHost]);
    left_.insert(kHost);
    dealOf_.erase(kHost);
  }
  if (running_ && self_ == kHost)
    for (const auto& [s, player] : dealOf_)
      if (silent_.count(s) && !stopped_[race_].count(s) &&
          (gNetPlayers[player - 1].status >= 6 || link->clock - runFrom_ >= kNetLoadingMs))
        failed.insert(s);
  for (uint32_t s : failed) {
    if (s == kHost) continue;
    gOrders[kSilentTakenAsFailed]++;
    if (gNetPlayers[dealOf_[s] - 1].status < 6) gOrders[kStillLoadingTakenAsFailed]++;
    lostExpected_.insert(dealOf_[s]);
    left_.insert(s);
    dealOf_.erase(s);
  }
  TNetworkManager::update();
  for (uint32_t s : present)
    if (s != self_ && gNetMembership.HasLeft(s) != (failed.count(s) > 0))
      Fail("station " + std::to_string(s) + (failed.count(s) ? ", silent in the race, was not taken as failed"
                                                                 : " was taken as failed, not silent in the race"));
  if (self_ == kHost) dropped_.insert(failed.begin(), failed.end());
  if (link->dropped != (self_ == kHost ? dropped_ : std::set<uint32_t>{}))
    Fail("the session dropped other stations than the silent ones the host took as failed");
}

void StationRun::CheckDeal() {
  // The players dealt are the stations there, numbered from 1, on distinct grid places; a station let
  // in has come (or it would be a peer hearing a deal it was not dealt into).
  if (!admitted_.empty()) Fail("the host dealt before the join of station " + std::to_string(*admitted_.begin()) + ", which it had let in, came");
  const std::set<uint32_t> present = Present();
  const int n = static_cast<int>(present.size());
  std::set<uint32_t> dealt;
  std::set<int32_t> places;
  std::lock_guard lock(gNetTablesLock);
  for (int k = 1; k <= kNetMaxPlayers; ++k) {
    const uint32_t station = gNetStations[k - 1];
    if ((k <= n) != (station != 0)) return Fail("the deal left player " + std::to_string(k) + " wrong");
    if (!station) continue;
    dealt.insert(station);
    places.insert(gNetPlayers[k - 1].startPos);
    if (gNetPlayers[k - 1].startPos < 1 || gNetPlayers[k - 1].startPos > n) Fail("grid place out of the grid");
    dealOf_[station] = k;
  }
  if (dealt != present) Fail("the deal dealt other stations than those there");
  if (static_cast<int>(places.size()) != n) Fail("two players on one grid place");
}

// A station's results of the race whose results screen shows, heard after its results wait, are on
// that screen.
void StationRun::CheckResultsScreen(uint32_t sender, const std::string& results) {
  const int32_t time = std::atoi(results.c_str() + 1);
  const std::string who = "station " + std::to_string(sender);
  TNetworkManager::computeRaceRanking();
  for (uint32_t row = 0; TNetworkManager::getResult(row); ++row)
    if (static_cast<int32_t>(TNetworkManager::_nRanks[row]) + 1 == screenDeal_[sender]) {
      if (gNetResult.raceTime != time)
        Fail(who + "'s results heard after the results wait show " + std::to_string(gNetResult.raceTime) +
             " on the results screen, not " + std::to_string(time));
      return;
    }
  Fail(who + "'s results heard after the results wait have no row on the results screen");
}

// On a race's results screen a player whose death was heard in that race ranks behind every player
// that finished it, however late the death came: as on every station whose frames applied it.
void StationRun::CheckDeadRankedOut() {
  if (!screenRace_) return;
  TNetworkManager::computeRaceRanking();
  int dead = 0;
  for (uint32_t row = 0; TNetworkManager::getResult(row); ++row) {
    const int32_t player = static_cast<int32_t>(TNetworkManager::_nRanks[row]) + 1;
    uint32_t station = 0;
    for (const auto& [s, number] : screenDeal_)
      if (number == player) station = s;
    const auto lives = lives_[screenRace_].find(player);
    if (lives != lives_[screenRace_].end() && lives->second.deathsHeard > 0) {
      dead = player;
    } else if (dead && station && !left_.count(station) && results_[screenRace_].count(station) &&
               gNetResult.raceTime > 0) {
      return Fail("player " + std::to_string(dead) + ", dead in race " + std::to_string(screenRace_) +
                  ", ranks ahead of player " + std::to_string(player) + ", who finished it");
    }
  }
}

void StationRun::CheckClientTable() {
  // The deal's messages said it all: this station's table is the host's, but for the stations it
  // has heard leave.
  std::lock_guard lock(gNetTablesLock);
  for (int k = 1; k <= kNetMaxPlayers; ++k) {
    const Infos& d = infos_[k - 1];
    const uint32_t expected = d.station && !left_.count(d.station) ? d.station : 0;
    const TNetPlayerRecord& r = gNetPlayers[k - 1];
    if (gNetStations[k - 1] != expected)
      return Fail("after the deal player " + std::to_string(k) + " is station " + std::to_string(gNetStations[k - 1]) +
                  ", the host's is " + std::to_string(expected));
    if (expected && (r.name != d.name || r.design != d.design || r.team != d.team || r.startPos != d.startPos))
      return Fail("after the deal player " + std::to_string(k) + "'s record is not the host's");
  }
}

void StationRun::Heard(const Step& step) {
  const uint32_t s = step.station;
  if (step.kind == 'J' && !left_.count(s)) joined_.insert(s);
  if ((step.kind == 'L' || step.kind == 'F') && s == kHost && self_ != kHost && !left_.count(s))
    HostEnds(step.kind == 'L' ? kNetEndHostLeft : kNetEndConnectionLost);
  if (step.kind == 'L' || step.kind == 'F') {
    if (!left_.count(s) && dealOf_.count(s)) lostExpected_.insert(dealOf_[s]);
    left_.insert(s);
    dealOf_.erase(s);
  }
  if (step.kind != 'M') return;
  // What a station says of a race counts there, whenever it comes.
  const auto* b = reinterpret_cast<const uint8_t*>(step.bytes.data());
  const int k = step.bytes.size() > 1 ? b[1] : 0;
  if (step.bytes == "[") stopped_[step.race].insert(s);
  if (b[0] == '#') results_[step.race].insert(s);
  if (b[0] == '+' && ValidNetPlayer(k)) {
    ++entriesHeard_[s][step.race];
    Lives& lives = lives_[step.race][k];
    lives.respawns.push_back(lives.deathsHeard);
    ++lives.respawnsHeard;
  }
  if (b[0] == 0xB2) ++frags_[step.race];
  if (b[0] == '?') readyHeard_[step.race].insert(s);
  if (s != kHost || self_ == kHost) return;
  if (b[0] == '$') HostEnds(kNetEndHostLeft);
  if (b[0] == '%') HostEnds(k == kNetDropLoading ? kNetEndSlowLoad : kNetEndNoAnswer);
  if (b[0] == '$' || b[0] == '%' || left_.count(kHost)) return;
  if ((raceOn_ || !heldDeal_.empty()) && std::string_view("*=:!").find(step.bytes[0]) != std::string_view::npos)
    return heldDeal_.push_back(step);
  if (!dealing_ && (b[0] == ':' || b[0] == '=' || b[0] == '*')) {
    dealing_ = true;
    dealtNumber_ = 0;
    for (Infos& d : infos_) d = {};
    dealOf_.clear();
    lostExpected_.clear();
    lostSeen_.clear();
  }
  if (b[0] == '=' && ValidNetPlayer(k)) infos_[k - 1].design = step.bytes.substr(2);
  if (b[0] == '*' && ValidNetPlayer(k)) {
    infos_[k - 1].design = step.bytes.substr(3);
    owed_.push_back(k);
    dealtNumber_ = k;
  }
  if (b[0] == ':' && ValidNetPlayer(k) && step.bytes.size() >= 5) {
    infos_[k - 1] = {b[2], step.bytes.substr(5), infos_[k - 1].design, b[3] - 1, b[4]};
    if (!left_.count(b[2])) dealOf_[b[2]] = k;
  }
  if (b[0] == '!') {
    dealing_ = false;
    race_ = step.race;
    if (tableWhole_) CheckClientTable();
    // (The room starts the race of the deal on its "!", unless a later "!" was taken with it.)
    if (std::exchange(earlyStart_, false) && !moreHeld_ && gNetSessionHandler->gameStateReceived)
      Fail("the deal of a race already started here, heard whole, starts it again");
  }
}

void StationRun::Apply(const Step& step) {
  ++applied_;
  const uint32_t s = step.station;
  switch (step.kind) {
    case 'J':
    case 'K':
    case 'N':
      // (On the host, a join that no admission announced is let in as it comes.)
      if (self_ == kHost && (step.kind != 'J' || !admitted_.erase(s))) {
        char joiner[42] = {};
        std::snprintf(joiner, 32, "S%u", s);
        const bool let = gNetSessionHandler->Authenticate(0, 0, reinterpret_cast<const uint8_t*>(joiner), sizeof joiner);
        // No station hears the start of a race it was not dealt into.
        if (let != (step.kind != 'K'))
          Fail(let ? "a join let in while the host's race start was under way" : "a join refused outside a race start");
      }
      if (step.kind == 'N') admitted_.insert(s);
      if (step.kind != 'J') break;
      Heard(step);
      gNetSessionHandler->StationEvent(s, kStationJoined);
      break;
    case 'L':
    case 'F':
      Heard(step);
      gNetSessionHandler->StationEvent(s, step.kind == 'L' ? kStationLeft : kStationFailed);
      // The session makes the client left alone with its peers their primary.
      if (s == kHost) static_cast<TModelLink*>(gNetSessionHandler->link)->master = self_;
      break;
    case 'l': {
      // Heard and dropped: counted nowhere, but in its sender's entries that wait.
      Step named = step;
      if (!NameSender(deals, named)) break;
      const int32_t player = std::atoi(named.bytes.c_str() + named.bytes.find(':') + 1);
      const char what = named.bytes[0];
      gOrders[kLie + std::string(what == 'V' ? "death" : what == '+' ? "respawn" : "flags")]++;
      if (what == 'V') {
        NetReceiveEvent(s, static_cast<uint8_t>(player), kGameEventDead, player, 0);
        ++entriesHeard_[s][step.race];
      } else if (what == '+') {
        const char respawn[3] = {'+', static_cast<char>(player), 0};
        gNetSessionHandler->ReceiveMessages(s, 3, reinterpret_cast<const uint8_t*>(respawn));
        ++entriesHeard_[s][step.race];
      } else {
        const int count = std::atoi(named.bytes.c_str() + 1);
        entriesHeard_[s][step.race] += static_cast<size_t>(count);
        for (int i = 0; i < count; ++i) NetReceiveEvent(s, static_cast<uint8_t>(player), kGameEventGetFlag, player, i);
      }
      break;
    }
    case 'M': {
      Step named = step;
      if (!NameSender(deals, named)) break;
      if (s != kHost && left_.count(s)) {
        // A station taken out of the game, woken: nothing it says counts.
        gOrders[kWokenIgnored]++;
        gNetSessionHandler->ReceiveMessages(s, static_cast<uint32_t>(named.bytes.size() + 1),
                                            reinterpret_cast<const uint8_t*>(named.bytes.c_str()));
        break;
      }
      gNetSessionHandler->ReceiveMessages(s, static_cast<uint32_t>(named.bytes.size() + 1),
                                          reinterpret_cast<const uint8_t*>(named.bytes.c_str()));
      Heard(named);
      if (named.bytes[0] == '#' && step.race == screenRace_) CheckResultsScreen(s, named.bytes);
      break;
    }
    case 'U': {
      Step named = step;
      if (!NameSender(deals, named)) break;
      const int count = std::atoi(named.bytes.c_str());
      const int32_t player = std::atoi(named.bytes.c_str() + named.bytes.find(':') + 1);
      flagsHeard_[{step.race, player}] += count;
      playerStation_[{step.race, player}] = s;
      entriesHeard_[s][step.race] += static_cast<size_t>(count);
      for (int i = 0; i < count; ++i) NetReceiveEvent(s, static_cast<uint8_t>(player), kGameEventGetFlag, player, i);
      break;
    }
    case 'A': {
      TNetPlayerAttributes& object = attributes_[s];
      object.base.SetMasterStation(s);
      char name[16] = {};
      std::snprintf(name, sizeof name, "S%u", s);
      ApplyNetAttributes(object, s, name, std::atoi(step.bytes.c_str()), 2);
      break;
    }
    case 'V': {
      // (On the host, under its own deal's number; a client's steps have theirs.)
      Step named = step;
      if (!NameSender(deals, named)) break;
      const int32_t player = std::atoi(named.bytes.c_str());
      NetReceiveEvent(s, static_cast<uint8_t>(player), kGameEventDead, player, 0);
      ++entriesHeard_[s][step.race];
      Lives& lives = lives_[step.race][player];
      lives.deaths.push_back(lives.respawnsHeard);
      ++lives.deathsHeard;
      if (step.race == screenRace_) {
        gOrders[kDeathAfterTheWait]++;
        CheckDeadRankedOut();
      }
      break;
    }
    case 'Y':
      NetSenderStarts(s, kNetObjectChannel);
      break;
    case 'Q':
      if (raceOn_) Fail("the sequence ended with this station's race not over");
      break;
    case 'R':
      TNetworkManager::readyToLoad();
      break;
    case 'P':
      stopped_[race_].insert(self_);
      TNetworkManager::stopRace();
      break;
    case 'T':
      ranOut_ = true;
      NetWaitRunOut();
      break;
    case 'X':
      expiring_ = admitted_.size();
      admitted_.clear();
      TimePasses(kNetJoinWaitMs);
      break;
    case 'C':
      TimePasses(kNetSilenceMs);
      break;
    case 'I':
      if (step.bytes.empty()) silent_.insert(s);
      else silent_.erase(s);
      break;
    default:
      break;
  }
}

void StationRun::Blocking(size_t& index, void (*call)()) {
  inner_.clear();
  while (++index < steps_.size() && steps_[index].kind != 'D') inner_.push_back(steps_[index]);
  // The station left while it waited: its run ends there.
  if (index == steps_.size()) return;
  innerNext_ = 0;
  sent_ = 0;
  ranOut_ = false;
  beforeWait_ = steps_[index].afterSent;
  inCall_ = true;
  const auto start = std::chrono::steady_clock::now();
  call();
  Check();
  if (expiring_) Fail("a join let in that never came kept its place past its time");
  // The waits give up after 15 s; each one's answers are all in its steps, and it ends with the last.
  // (Anything short of those 15 s is no run-out: a run far past CI's seeds at the lowest priority on a
  // busy machine had a wait that ended as it should take over 5 s.)
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(12)) Fail("a wait ran out");
  if (innerNext_ < inner_.size()) Fail("a wait ended before it heard " + Describe(inner_[innerNext_]));
  inCall_ = false;
}

// A client's race start says one start of each race it was dealt into, under the number that race's
// deal gave it: for each race it sat out, a later deal taken first, what a failed start says (its
// setPlayer, ">", "[" and "<", its death, results of nothing), then its setPlayer and ">" of the race
// it starts, if its deal has given it a number yet: one whose wait for the deal ran out before says
// none, and owes it.
void StationRun::ClientStart() {
  recordStart_ = true;
  startWords_.clear();
  TNetworkManager::gameInit();
  recordStart_ = false;
  earlyStart_ = dealing_;
  unsaid_ = dealing_ && dealtNumber_ == 0;
  std::string expected;
  for (size_t i = 0; i + (unsaid_ ? 0 : 1) < owed_.size(); ++i) {
    const std::string n = std::to_string(owed_[i]);
    expected += (expected.empty() ? "" : " ") + ("Y" + n + " > [ <" + n + " V" + n + " #0");
  }
  if (!unsaid_) expected += (expected.empty() ? "" : " ") + ("Y" + std::to_string(dealtNumber_) + " >");
  if (startWords_ != expected) Fail("the race start said \"" + startWords_ + "\" where its deals ask \"" + expected + "\"");
  owed_.clear();
}

void StationRun::EndRace(size_t& index, bool finished) {
  if (lostSeen_ != lostExpected_) Fail("a player lost since the deal was not taken out of the race");
  racing_ = loaded = running_ = false;
  // As the race world ends a network race; a player that finished waits for the others' results.
  const auto end = [] {
    TNetworkManager::endGame();
    TNetworkManager::sendLocalResults(0);
  };
  if (finished) {
    gNetRaceCompleted = 1;
    Blocking(index, end);
    if (index == steps_.size()) return;
    for (const auto& [station, player] : dealOf_)
      if (!ranOut_ && endExpected_ == kNetEndNone && station != self_ && !left_.count(station) &&
          !results_[race_].count(station))
        Fail("the results wait ended without station " + std::to_string(station) + "'s results");
    screenRace_ = race_;
    screenDeal_ = dealOf_;
    CheckDeadRankedOut();
  } else {
    end();
  }
  dealOf_.clear();
  lostExpected_.clear();
  lostSeen_.clear();
  raceOn_ = false;
  // The next race's deal, heard during this one, comes now, and with it what it heard of the deals
  // after it (of races it sits out): the table is that of the last message heard.
  const std::vector<Step> held = std::exchange(heldDeal_, {});
  for (size_t i = 0; i < held.size(); ++i) {
    tableWhole_ = i + 1 == held.size();
    moreHeld_ = std::any_of(held.begin() + static_cast<std::ptrdiff_t>(i) + 1, held.end(),
                            [](const Step& later) { return later.bytes[0] == '!'; });
    Heard(held[i]);
  }
  tableWhole_ = true;
  moreHeld_ = false;
  unsaid_ = false;
}

void StationRun::Check() {
  const std::set<uint32_t> present = Present();
  std::set<uint32_t> entries;
  {
    std::lock_guard lock(gNetTablesLock);
    for (uint32_t station : gNetStations) {
      if (!station) continue;
      if (!entries.insert(station).second) Fail("station " + std::to_string(station) + " in two entries");
      if (left_.count(station)) Fail("station " + std::to_string(station) + " has left but is a player");
    }
    for (const TNetPlayerNode& node : gNetPlayerList)
      if (left_.count(node.station)) Fail("station " + std::to_string(node.station) + " has left but has a node");
    // (A join let in holds its place from then on, until its time runs out: at once in the host's
    // room, at the next look of the wait it runs out in.)
    const size_t expected = present.size() + admitted_.size();
    if (self_ == kHost && gNetCurrentGame.players == expected) expiring_ = 0;
    if (self_ == kHost && gNetCurrentGame.players != expected + expiring_)
      Fail("the game published " + std::to_string(8 - gNetCurrentGame.players) + " free places for " +
           std::to_string(expected) + " players");
  }
  // The race ends for its stations still there when each of them has stopped, and only then.
  size_t stopped = 0;
  for (const auto& [station, player] : dealOf_) stopped += stopped_[race_].count(station);
  // (From the deal on: this station is one of them.)
  const bool allStopped = racing_ && !dealOf_.empty() && stopped == dealOf_.size();
  // (A race that this station never said it started is none of the others': its stops are held.)
  if (racing_ && !unsaid_ && stops_ != (allStopped ? 1 : 0))
    Fail(std::string("the race ") + (stops_ ? "stopped" : "did not stop") + " with " + std::to_string(stopped) +
         " of its " + std::to_string(dealOf_.size()) + " stations there stopped");
  if (stopsOutside_) Fail("a race stopped that this station does not run");
  // A client's game ends as its host said, or as it found the host gone, and stays ended; the host's
  // never does. Nobody becomes the host of a game whose host has gone.
  if (gNetMembership.EndCode() != endExpected_)
    Fail("the game's end here reads " + std::to_string(gNetMembership.EndCode()) + " where the host's word asks " +
         std::to_string(endExpected_));
  if (!inCall_ && self_ != kHost && TNetworkManager::isGameMaster()) Fail("a client acts as the game's host");
}

std::string StationRun::Go() {
  gRun = this;
  gLinkStation = self_;
  gNetLinkFactory = MakeModelLink;
  TNetworkManager::init();
  NetObjects::SetCallHook(
      [](uint32_t classID, const char* method, Message& arguments) { gRun->Called(classID, method, arguments); });
  gNetRaceHooks = {};
  gNetRaceHooks.raceLoaded = [] { return gRun->loaded; };
  gNetRaceHooks.playerLost = [](uint8_t player) { gRun->Lost(player); };
  gNetRaceHooks.stopTextGrab = [] { gRun->Seam(false); };
  gNetRaceHooks.raceStopped = [] { gRun->Stopped(); };
  gNetRaceHooks.serverDropped = [] { gRun->ServerDropped(); };
  // As the race world ends a race this station never said it started, as lost.
  gNetRaceHooks.raceNotStarted = [] {
    size_t unused = 0;
    gRun->EndRace(unused, false);
  };
  gNetRaceHooks.applyEvent = [](const TGameEvent& event) { gRun->EventApplied(event); };
  gNetResurrectHook = [](const char* pod) { gRun->Respawned(NetPodPlayer(pod)); };
  std::snprintf(gNetLocalName, sizeof gNetLocalName, "S%u", self_);
  if (self_ == kHost) {
    // As createGame leaves it.
    std::lock_guard lock(gNetTablesLock);
    gNetStations[0] = kHost;
    CopyNetText(gNetPlayers[0].name, kNetNameMax, gNetLocalName);
    gNetCurrentGame = {};
    gNetCurrentGame.players = 1;
    gNetCurrentGame.maxPlayers = 8;
    gNetHasCurrentGame = true;
    gNetSessionHandler->hosting = true;
    gNetLocalPlayer = 1;
  }
  // As a join leaves a client: the host it joined is known.
  if (self_ != kHost) gNetMembership.SetHost(kHost);
  gNetLocalStatus = std::atoi(Status(self_).c_str());
  TNetworkManager::refreshAttributes();
  gfx::RandomSeed(seed_);
  size_t index = 0;
  for (; index < steps_.size() && failure_.empty(); ++index) {
    const Step& step = steps_[index];
    if (step.kind == 'S' || step.kind == 'B' || step.kind == 'G' || step.kind == 'E' || step.kind == 'W') ++applied_;
    if (step.kind == 'S' || step.kind == 'B') {
      // (A client's race start that waits for the deal it hears takes that deal whole first.)
      if (step.kind == 'B') Blocking(index, [] { gRun->ClientStart(); });
      if (index == steps_.size()) break;  // it left while it waited
      racing_ = raceOn_ = true;
      stops_ = 0;
      screenRace_ = 0;
      if (self_ == kHost) {
        dealOf_.clear();
        lostExpected_.clear();
        lostSeen_.clear();
        deals.emplace_back();
        race_ = static_cast<int>(deals.size());
        starting_ = true;
        Blocking(index, [] { TNetworkManager::gameInit(); });
        starting_ = false;
        if (index == steps_.size()) break;  // it left while it waited
      } else if (step.kind == 'S') {
        ClientStart();
      }
      loaded = true;
    } else if (step.kind == 'G') {
      Blocking(index, [] { TNetworkManager::readyToPlay(0); });
      if (index == steps_.size()) break;  // it left while it waited
      running_ = true;
      runFrom_ = static_cast<TModelLink*>(gNetSessionHandler->link)->clock;
      // (Its first frame may end it.)
      if (index + 1 < steps_.size() && steps_[index + 1].kind == 'O') {
        ++index;
        ++applied_;
        endAtDeath_ = true;
      }
    } else if (step.kind == 'E' || step.kind == 'W') {
      EndRace(index, step.kind == 'W');
    } else {
      Apply(step);
    }
    if (loaded) {
      TNetworkManager::update();
      if (running_ && endExpected_ != kNetEndNone) Fail("the race ran on after the game had ended here");
      if (std::exchange(endAtDeath_, false)) EndInFrame(false);
      // (Its race ended in the frame: what it still owed goes with it.)
      if (loaded && !unsaid_)
        for (const auto& [player, lives] : lives_[race_]) {
          if (!lives.deaths.empty()) Fail("a player's death heard for the race never reached it");
          if (!lives.respawns.empty()) Fail("a player's respawn heard for the race never reached it");
        }
      if (loaded && !unsaid_)
        for (const auto& [key, heard] : flagsHeard_)
          if (key.first == race_ && flagsApplied_[key] < heard - FlagsMayGo(key.first, key.second))
            Fail("a flag taken heard for the race never reached it");
    }
    Check();
  }
  TNetworkManager::terminate();
  gNetLinkFactory = CreateNetDupLink;
  gNetRaceHooks = {};
  gNetResurrectHook = nullptr;
  NetObjects::SetCallHook(nullptr);
  gNetHasCurrentGame = false;
  gRun = nullptr;
  if (failure_.empty()) return "";
  return "station " + std::to_string(self_) + " " + failure_ + "\n  steps: " + Describe(steps_);
}

// Every station's run of one sequence: the host first, whose messages the others then hear.
std::string RunSequence(uint32_t seed) {
  std::map<uint32_t, std::vector<Step>> views = World(seed).Generate();
  StationRun host(kHost, views[kHost], seed);
  std::string failure = host.Go();
  for (auto& [station, steps] : views) {
    if (station == kHost || !failure.empty()) continue;
    std::vector<Step> resolved;
    for (Step step : steps) {
      if (step.kind != 'H') {
        if (NameSender(host.deals, step)) resolved.push_back(step);
        continue;
      }
      const size_t m = std::stoul(step.bytes), deal = static_cast<size_t>(step.race) - 1;
      if (deal >= host.deals.size() || m >= host.deals[deal].size()) continue;
      const auto& [to, bytes] = host.deals[deal][m];
      if (to == 0 || to == station) resolved.push_back({'M', kHost, bytes, step.afterSent, step.race});
    }
    failure = StationRun(station, resolved, seed).Go();
  }
  return failure.empty() ? "" : "seed " + std::to_string(seed) + ", " + failure;
}

uint32_t Setting(const char* name, uint32_t fallback) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

TEST(PlayerTableModel, RandomSequencesKeepEveryStationsTableAndRaceWhole) {
  const uint32_t first = Setting("SV_NET_TABLE_SEED", 1);
  const uint32_t count = Setting("SV_NET_TABLE_SEQUENCES", TABLE_MODEL_SEQUENCES);
  gOrders.clear();
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const std::string failure = RunSequence(seed);
    ASSERT_EQ(failure, "") << "replay: SV_NET_TABLE_SEED=" << seed << " SV_NET_TABLE_SEQUENCES=1";
  }
  std::string tally;
  for (const auto& [order, times] : gOrders) tally += "  " + std::to_string(times) + " " + order + "\n";
  std::printf("Words of a race heard, by order:\n%s", tally.c_str());
  if (count < TABLE_MODEL_SEQUENCES) return;
  // A start's words, a failed start's, and a pod's death, respawn and frag in a race under way.
  const std::vector<std::string> start = {"\">\"", "\"?\"", "\"[\"", "\"#\"", "death", "setPlayer"};
  std::vector<std::string> all = start, underWay = {"\"[\"", "\"#\"", "death", "respawn", "frag"};
  all.insert(all.end(), {"respawn", "frag"});
  const std::pair<const char*, const std::vector<std::string>*> reached[] = {
      {"before the deal", &start},
      {"in the middle of the deal", &start},
      {"after the deal, before the station's race start", &start},
      {"during the station's race", &all},
      {"after the station's failed start", &all},
      {"of the next race, during the station's", &start},
      {"of the race before the station's", &underWay},
  };
  for (const auto& [order, words] : reached)
    for (const std::string& word : *words)
      EXPECT_GT(gOrders[std::string(order) + " " + word], 0) << "never heard: " << order << " " << word;
  // A client's death before its ">" of its race: around the deal, and while the hearer still races
  // the race before.
  for (const char* order : {"before the deal", "in the middle of the deal",
                            "after the deal, before the station's race start", "of the next race, during the station's"})
    EXPECT_GT(gOrders[kAheadOfStart + std::string(order) + " death"], 0) << "never heard: " << kAheadOfStart << order;
  // Waits that run out, a station slow or absent; a client that sits out a deal, in the menus or
  // racing the race before, and takes the next; joins asked at every moment, refused while the host's
  // race start is under way; attributes ahead of their station's messages; a death held past the
  // event buffer's size in the menus, the race start, the wait at "go" and while racing the race
  // before; results heard after the results wait.
  for (const std::string& order : std::vector<std::string>{
           "the host's \">\" wait ran out", "the host's \"?\" wait ran out", "a client's \"?\" wait ran out",
        "the host's results wait ran out", "a client's results wait ran out", std::string(kSatOut) + "in the menus",
        std::string(kSatOut) + "held while racing", "a join refused in the host's race start",
        "a join refused in the host's race", "a join let in in the host's race", "a join let in in the host's room",
        "a join let in before the host's deal", "attributes heard ahead of a message their station sent before",
        "a client's race start waited for the end of the deal it heard",
        std::string(kSatOut) + "its race start waiting for the next",
        kHeldPastTheBuffer + std::string("in the menus"), kHeldPastTheBuffer + std::string("in the race start"),
        kHeldPastTheBuffer + std::string("in the wait at \"go\""),
        kHeldPastTheBuffer + std::string("while racing the race before"), std::string(kResultsAfterTheWait),
        std::string(kStartRanOut), std::string(kSatOut) + "its race start running out", kJoinBeforeTheDeal,
        kNeverCame + std::string("in the host's room"), kNeverCame + std::string("as the host's race start waited for it"),
        kFlood, kEndedInItsFrame, kDeathAfterTheWait, kSilentTakenAsFailed, kStillLoadingTakenAsFailed,
        "a join refused before the host's deal", "a join refused in the host's room"})
    EXPECT_GT(gOrders[order], 0) << "never came: " << order;
  // The host's end, each way and at each phase of a client's game; its silence in the race, then its
  // word again; a silent client that wakes dropped; a station's word for another's player; a station
  // loading past the bound of silence. (The default run's 2,000 sequences reach them all; the
  // sanitizers' fewer may not.)
  if (count < 2000) return;
  std::vector<std::string> ends;
  for (const char* how : {"leave ", "failure ", "\"$\" "}) ends.push_back(kHostGone + std::string(how));
  for (const char* phase : {"as its track loads", "in its readiness wait", "in its race", "at the end of its race",
                            "on its results screen", "in the room"})
    ends.push_back(kHostGone + std::string(phase));
  for (const std::string& order : ends)
    EXPECT_GT(std::count_if(gOrders.begin(), gOrders.end(), [&](const auto& o) { return o.first.rfind(order, 0) == 0; }), 0)
        << "never came: " << order;
  for (const std::string& order : {std::string(kHostSilentTaken), std::string(kHostSpeaksAgain), std::string(kHostWordOverLost), std::string(kStallEnds), std::string(kDroppedWakes), std::string(kWokenIgnored),
                                   std::string(kLateLoadWaited), kLie + std::string("death"), kLie + std::string("respawn"),
                                   kLie + std::string("flags")})
    EXPECT_GT(gOrders[order], 0) << "never came: " << order;
}

// Sequences that found faults, as the station that saw each one heard them.
TEST(PlayerTableModel, KeptSequencesKeepEveryStationsTableAndRaceWhole) {
  const std::string room = "J2 A2:0 M2:~m2~s~a~b~c~ J3 A3:0 M3:~m3~s~a~b~c~ M2:&\\x03 A2:1 M3:&\\x03 A3:1 ";
  // Station 2 in the room with the host and station 3, and the host's deal as station 2 hears it;
  // the results a station sends.
  const std::string results = "#1\\x200\\x200\\x201\\x200\\x200";
  const std::string deal =
      "J1 J3 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m2~s~a~b~c~ M1:=\\x02~m2~s~a~b~c~ "
      "M1::\\x02\\x02\\x03\\x02S2 M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 ";
  // A game of the host and station 2: the host's deal of the two as station 2 hears it, without its
  // race start.
  const std::string dealOfTwo =
      "M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m2~s~a~b~c~ M1:=\\x02~m2~s~a~b~c~ "
      "M1::\\x02\\x02\\x03\\x02S2 ";
  const struct {
    const char* what;
    uint32_t station;
    std::string steps;
  } kept[] = {
      // Stations 3 and 5 leave before the host deals; station 4 hears it only after the deal.
      {"stations of the room that the deal left out", 4,
       "J1 J3 J5 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m4~s~a~b~c~ M1:=\\x02~m4~s~a~b~c~ "
       "M1::\\x02\\x04\\x03\\x02S4 M1:!0^1 L5 L3 S G M1:?^1 D P M1:[^1 E"},
      // Station 3 leaves before the host deals, and station 5 after: station 4, which heard station
      // 5 leave first, holds station 3 at the number the deal gave station 5.
      {"a station of the room at the number of a leaver the deal named", 4,
       "J1 J5 J3 R L5 M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:=\\x02~m5~s~a~b~c~ M1::\\x02\\x05\\x03\\x02S5 "
       "M1:*\\x03\\x03~m4~s~a~b~c~ M1:=\\x03~m4~s~a~b~c~ M1::\\x03\\x04\\x03\\x03S4 M1:!0^1 L3 S G M1:?^1 D P "
       "M1:[^1 E"},
      // Station 2 is lost while the host waits at its second race start, the first race's numbers
      // holding: station 3, dealt as player 2, is not lost.
      {"a host's player lost before the deal", kHost,
       room + "S M2:>^1@10 M3:>^1@10 D@10 G M2:?^1 M3:?^1 D P M2:[^1 M3:[^1 E A2:0 A3:0 M2:&\\x03 A2:1 M3:&\\x03 A3:1 "
              "S L2 M3:>^2@7 D@7 G M3:?^2 D P M3:[^2 E"},
      // Station 3 stops and leaves: the host's race goes on until station 2 has stopped too; then
      // the last one racing leaves, which ends the next race.
      {"a host's stations stopping and leaving", kHost,
       room + "S M2:>^1@10 M3:>^1@10 D@10 G M2:?^1 M3:?^1 D M3:[^1 L3 P M2:[^1 E A2:0 M2:&\\x03 A2:1 "
              "S M2:>^2@7 D@7 G M2:?^2 D P L2 E"},
      // Station 3 (player 2) leaves after the deal named it and before station 4 starts its race:
      // station 4 takes its pod out of the race.
      {"a client's player lost between the deal and its race start", 4,
       "J1 J3 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:=\\x02~m3~s~a~b~c~ M1::\\x02\\x03\\x03\\x02S3 "
       "M1:*\\x03\\x03~m4~s~a~b~c~ M1:=\\x03~m4~s~a~b~c~ M1::\\x03\\x04\\x03\\x03S4 L3 M1:!0^1 S G M1:?^1 D P "
       "M1:[^1 E"},
      // Station 5 leaves while station 4 hears the deal, before the deal names anybody at station
      // 5's number of the room: station 3, dealt that number, is not lost.
      {"a client's leaver heard during the deal before its number is dealt", 4,
       "J1 J3 J5 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 L5 M1:*\\x02\\x02~m4~s~a~b~c~ M1:=\\x02~m4~s~a~b~c~ "
       "M1::\\x02\\x04\\x03\\x02S4 M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 M1:!0^1 S G M1:?^1 M3:>^1 M3:?^1 D "
       "P M1:[^1 M3:[^1 E"},
      // Station 3 left the host's room before the deal, and station 2 hears its join only during
      // the race: the race ends when its players have stopped, not waiting for station 3's stop.
      {"a client's join heard during the race", 2,
       "J1 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m2~s~a~b~c~ M1:=\\x02~m2~s~a~b~c~ "
       "M1::\\x02\\x02\\x03\\x02S2 M1:!0^1 S G M1:?^1 D J3 A3:0 P M1:[^1 E F3"},
      // Station 4 joins the host's game during its race: the race ends when its players have
      // stopped.
      {"a host's join during the race", kHost,
       room + "S M2:>^1@10 M3:>^1@10 D@10 G M2:?^1 M3:?^1 D J4 A4:0 M4:~m4~s~a~b~c~ P M2:[^1 M3:[^1 E"},
      // Station 2 quits its race and hears the others stop in the menus: its next race stops only
      // once everybody there has stopped.
      {"a client's stops heard in the menus", 2,
       "J1 J3 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m2~s~a~b~c~ M1:=\\x02~m2~s~a~b~c~ "
       "M1::\\x02\\x02\\x03\\x02S2 M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 M1:!0^1 S G M1:?^1 M3:>^1 M3:?^1 "
       "D P E M1:[^1 M3:[^1 R M1:=\\x01 M1::\\x01\\x01\\x03\\x02S1 M1:*\\x02\\x01~m2~s~a~b~c~ "
       "M1:=\\x02~m2~s~a~b~c~ M1::\\x02\\x02\\x03\\x01S2 M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 M1:!0^2 S G "
       "M1:?^2 M3:>^2 M3:?^2 D M1:[^2 M3:[^2 P E"},
      // Station 3's track cannot load: it stops the race it has just started, is dead and sends its
      // results, all heard after the host's deal but before station 4's own race start. They count
      // for station 4's race: its wait at "go" does not wait for station 3, its race stops once the
      // host and station 4 have stopped, and its results wait ends with the host's results.
      {"a client's stop, death and results of a failed start heard before its own race start", 4,
       "J1 J3 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m4~s~a~b~c~ M1:=\\x02~m4~s~a~b~c~ "
       "M1::\\x02\\x04\\x03\\x02S4 M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 M1:!0^1 M3:>^1 M3:[^1 Y3^1 "
       "V3:3^1 A3:0 M3:#1\\x200\\x200\\x201\\x200\\x200^1 S G M1:?^1 D P M1:[^1 W "
       "M1:#1\\x200\\x200\\x201\\x200\\x200^1 D"},
      // The same on the host, heard while it waits for the stations to start: its wait at "go" does
      // not wait for station 3.
      {"a host's stop, death and results of a failed start", kHost,
       room + "S M3:>^1@10 M3:[^1@10 Y3^1@10 V3^1@10 M3:#1\\x200\\x200\\x201\\x200\\x200^1@10 M2:>^1@10 D@10 "
              "G M2:?^1 D P M2:[^1 W M2:#1\\x200\\x200\\x201\\x200\\x200^1 D"},
      // Station 2 joins while the host races alone, and station 3 while the host and station 2 race:
      // neither is waited for by the results wait of the station that finished.
      {"a host's results wait with a station that joined during the race", kHost,
       "S D@4 G D J2 A2:0 M2:~m2~s~a~b~c~ P W D"},
      {"a client's results wait with a station that joined during the race", 2,
       "J1 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:*\\x02\\x02~m2~s~a~b~c~ M1:=\\x02~m2~s~a~b~c~ "
       "M1::\\x02\\x02\\x03\\x02S2 M1:!0^1 S G M1:?^1 D J3 A3:0 P M1:[^1 W M1:#1\\x200\\x200\\x201\\x200\\x200^1 D"},
      // Station 3's track cannot load: its start, stop, death and results reach station 2 before the
      // host's "!", after the rest of the deal (its death, on its objects' channel, before its ">"
      // too), and, in the next race, before any of the deal, while the stops of the race before,
      // heard in the menus, count for none. Each race stops once the
      // host and station 2 have stopped, neither wait waits for station 3, and the results wait ends
      // with the host's results.
      {"a client's words of a failed start heard before the host's deal is whole", 2,
       deal + "Y3^1 V3:3^1 M3:>^1 M3:[^1 A3:0 M3:" + results + "^1 M1:!0^1 S G M1:?^1 D P M1:[^1 W M1:" + results +
           "^1 D Q"},
      {"a client's words of a failed start heard before any of the host's deal", 2,
       deal + "M1:!0^1 S G M1:?^1 Y3^1 M3:>^1 M3:?^1 D P E M1:[^1 M3:[^1 R Y3^2 M3:>^2 M3:[^2 V3:3^2 A3:0 M3:" +
           results + "^2 " +
           deal.substr(8) + "M1:!0^2 S G M1:?^2 D P M1:[^2 W M1:" + results + "^2 D Q"},
      // Station 4 joins while station 3 races; the host, its race over, deals the next race, in
      // which station 4 is player 2 and station 2 player 3, before station 3 has stopped. Station 2
      // then leaves: station 3 takes player 2's pod (station 2's) out of its race, whose stop waits
      // for no station 4, and starts the next race with the new numbers.
      {"a client racing on past the next deal", 3,
       "J1 J2 R M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:=\\x02~m2~s~a~b~c~ M1::\\x02\\x02\\x03\\x02S2 "
       "M1:*\\x03\\x03~m3~s~a~b~c~ M1:=\\x03~m3~s~a~b~c~ M1::\\x03\\x03\\x03\\x03S3 M1:!0^1 S G M1:?^1 M2:>^1 M2:?^1 D "
       "J4 A4:0 M1:[^1 M1:=\\x01 M1::\\x01\\x01\\x03\\x01S1 M1:=\\x02~m4~s~a~b~c~ M1::\\x02\\x04\\x03\\x02S4 "
       "M1:=\\x03~m2~s~a~b~c~ M1::\\x03\\x02\\x03\\x03S2 M1:*\\x04\\x04~m3~s~a~b~c~ M1:=\\x04~m3~s~a~b~c~ "
       "M1::\\x04\\x03\\x03\\x04S3 M1:!0^2 L2 P E S G M1:?^2 M4:>^2 M4:?^2 D P M1:[^2 M4:[^2 E"},
      // Station 2 takes the deal of race 2 before it has started race 1: its race start says what a
      // failed start says of race 1, then starts race 2.
      {"a client that sits out a deal in the menus", 2,
       "J1 R " + dealOfTwo + "M1:!0^1 Y1^1 M1:?^1 M1:[^1 " + dealOfTwo + "M1:!0^2 S G Y1^2 M1:?^2 D P M1:[^2 E Q"},
      // Station 2 starts race 1 late, as the deal of race 2 comes: its race start waits for that deal's
      // end and starts race 2, having said a failed start of race 1.
      {"a client's race start in the middle of the next deal", 2,
       "J1 R " + dealOfTwo + "M1:!0^1 Y1^1 M1:?^1 M1:[^1 " + dealOfTwo.substr(0, 9) + "B " + dealOfTwo.substr(9) +
           "M1:!0^2 D G Y1^2 M1:?^2 D P M1:[^2 E Q"},
      // Station 3 asks to join as the host's deal goes out, and once the host's wait for station 2's
      // start has run out and its setPlayer has gone, before station 2 has started: refused both
      // times; let in once station 2 has started.
      {"a join asked during the host's race start", kHost,
       "J2 A2:0 M2:~m2~s~a~b~c~ M2:&\\x03 A2:1 S K3@7 T@7 D@7 G K3 M2:>^1 M2:?^1 D J3 A3:0 M3:~m3~s~a~b~c~ P "
       "M2:[^1 E Q"},
      // Station 2 still races race 1 as the host deals race 2, takes the flag 300 times and dies: the
      // death reaches race 2.
      {"a client racing on that holds the next race's events past the event buffer's size", 2,
       "J1 R " + dealOfTwo + "M1:!0^1 S G Y1^1 M1:?^1 D M1:[^1 " + dealOfTwo +
           "M1:!0^2 Y1^2 U1:300:1^2 V1:1^2 P E S G M1:?^2 D P M1:[^2 E Q"},
      // Station 2 sits out race 1 (player 2) and starts late, as the deal of race 2 begins; its wait for
      // the rest of that deal, which makes it player 3, runs out. Its race start says race 1's failed
      // start as player 2 and no start of race 2, which its first frame ends unraced; that deal, heard
      // whole after that race, starts nothing; its race 3 start says race 2's failed start as player
      // 3, then its start as player 2.
      {"a client's race start whose wait for the deal runs out", 2,
       deal + "M1:!0^1 Y1^1 M1:?^1 Y3^1 M3:>^1 M3:?^1 M1:[^1 M3:[^1 M1:=\\x01 B T D "
              "M1::\\x01\\x01\\x03\\x01S1 M1:=\\x02~m3~s~a~b~c~ M1::\\x02\\x03\\x03\\x02S3 "
              "M1:*\\x03\\x03~m2~s~a~b~c~ M1:=\\x03~m2~s~a~b~c~ M1::\\x03\\x02\\x03\\x03S2 M1:!0^2 "
              "Y1^2 M1:?^2 Y3^2 M3:>^2 M3:?^2 M1:[^2 M3:[^2 " +
           deal.substr(8) + "M1:!0^3 S G Y1^3 M1:?^3 Y3^3 M3:>^3 M3:?^3 D P M1:[^3 M3:[^3 E Q"},
      // Station 2's results wait runs out before the host's results come: they show on its results
      // screen, and the next race's results wait waits for the host's results of that race.
      {"a client's results heard after its results wait", 2,
       "J1 R " + dealOfTwo + "M1:!0^1 S G Y1^1 M1:?^1 D M1:[^1 P W T D M1:#1001\\x200\\x200\\x201001\\x200\\x200^1 " +
           dealOfTwo + "M1:!0^2 S G Y1^2 M1:?^2 D M1:[^2 P W M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 D Q"},
  };
  for (const auto& k : kept) EXPECT_EQ(StationRun(k.station, Parse(k.steps), 1).Go(), "") << k.what;
}

// Random sequences that found faults, each as the station that saw it heard it: a death behind more
// events than the event buffer takes, heard while no frame of its race ran there (in the menus after
// the race before, or in the race start's waits), never reached that race; a death or flag sent after
// a start heard two races ahead of the deals heard, filed in the race before, never reached its own.
TEST(PlayerTableModel, SequencesOfSeedsThatFoundFaultsKeepEveryStationsRaceWhole) {
  const struct {
    uint32_t seed, station;
    const char* steps;
  } kept[] = {
      {3015205, 5,
       "J1 J4 J3 M1:=\\x01^2 Y4^2 M4:>^2 M4:?^2 M3:>^2 M1::\\x01\\x01\\x03\\x01S1^2 M1:=\\x02~m3~s~a~b~c~^2 "
       "Y3^2 M1::\\x02\\x03\\x03\\x02S3^2 M1:=\\x03~m4~s~a~b~c~^2 M1::\\x03\\x04\\x03\\x03S4^2 "
       "M1:*\\x04\\x04~m5~s~a~b~c~^2 M1:=\\x04~m5~s~a~b~c~^2 M1::\\x04\\x05\\x01\\x04^2 M1:!0^2 S G M1:?^2 "
       "Y1^2 M3:?^2 D M3:[^2 M3:#3002\\x200\\x200\\x203002\\x200\\x200^2 P V3:2^2 A3:0 V4:3^2 M4:+\\x03^2 "
       "V1:1^2 M1:+\\x01^2 M4:[^2 M1:[^2 E A1:2 J7 A7:0 M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 J6 A6:0 "
       "L7 J8 A8:0 A4:0 M4:#4002\\x200\\x200\\x204002\\x200\\x200^2 M4:&\\x03 A4:1 J9 A9:0 J10 A10:0 "
       "M6:&\\x03 M3:&\\x03 A3:1 R A6:1 A10:1 M10:&\\x03 A9:1 M9:&\\x03 M8:&\\x03 A8:1 F4 M1:=\\x01^3 "
       "M1::\\x01\\x01\\x03\\x03S1^3 M1:=\\x02~m3~s~a~b~c~^3 Y9^3 M9:>^3 Y8^3 M8:>^3 M8:?^3 "
       "M1::\\x02\\x03\\x03\\x01S3^3 M1:=\\x03~m10~s~a~b~c~^3 M1::\\x03\\x0A\\x03\\x02S10^3 "
       "M1:*\\x04\\x04~m5~s~a~b~c~^3 M1:=\\x04~m5~s~a~b~c~^3 M1::\\x04\\x05\\x03\\x04S5^3 "
       "M1:=\\x05~m6~s~a~b~c~^3 M1::\\x05\\x06\\x03\\x05S6^3 M1:=\\x06~m8~s~a~b~c~^3 "
       "M1::\\x06\\x08\\x03\\x06S8^3 M1:=\\x07~m9~s~a~b~c~^3 M1::\\x07\\x09\\x03\\x07S9^3 M1:!0^3 Y10^3 S G "
       "M10:>^3 M10:?^3 L10 Y3^3 Y6^3 F10 M9:?^3 T D M3:>^3 M3:?^3 Y1^3 M1:?^3 P M8:+\\x06^3 M6:>^3 M6:?^3 "
       "M8:[^3 M1:+\\x01^3 V8:6^3 J11 A11:0 V1:1^3 M1:[^3 M3:[^3 M9:\\xB2^3 M9:+\\x07^3 L6 V9:7^3 V1:1^3 "
       "A1:2 M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 J12 M1:=\\x01^4 A12:0 M1::\\x01\\x01\\x03\\x02S1^4 "
       "M1:=\\x02~m3~s~a~b~c~^4 M1::\\x02\\x03\\x03\\x03S3^4 M1:=\\x03~m11~s~a~b~c~^4 "
       "M1::\\x03\\x0B\\x03\\x04S11^4 M1:*\\x04\\x01~m5~s~a~b~c~^4 M1:=\\x04~m5~s~a~b~c~^4 "
       "M1::\\x04\\x05\\x03\\x01S5^4 M1:=\\x05~m12~s~a~b~c~^4 M1::\\x05\\x0C\\x03\\x05S12^4 "
       "M1:=\\x06~m8~s~a~b~c~^4 M1::\\x06\\x08\\x03\\x06S8^4 M1:=\\x07~m9~s~a~b~c~^4 "
       "M1::\\x07\\x09\\x03\\x07S9^4 M1:!0^4 M1:?^4 M11:>^4 M11:?^4 M12:>^4 M12:[^4 "
       "M12:#12004\\x200\\x200\\x2012004\\x200\\x200^4 Y1^4 Y11^4 Y12^4 V12:5^4 A12:0 U11:194:3^4 "
       "M11:\\xB2^4 M11:+\\x03^4 M9:+\\x07^3 V11:3^4 V3:2^3 A3:0 V9:7^3 "
       "M3:#3003\\x200\\x200\\x203003\\x200\\x200^3 L11 M3:>^4 M3:?^4 Y3^4 F12 V8:6^3 A8:0 "
       "M8:#8003\\x200\\x200\\x208003\\x200\\x200^3 Y8^4 M8:>^4 M8:?^4 M8:+\\x06^4 U8:235:6^4 V8:6^4 "
       "M3:+\\x02^4 F9 E U3:215:2^4 V3:2^4 U3:165:2^4 V3:2^4 M3:+\\x02^4 S G M1:[^4 D F3 P F8 E V1:1^4 "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4"},
      {3035631, 9,
       "J1 J8 J7 J5 J10 A10:0 J6 R J11 A10:1 M10:&\\x03 A8:1 A11:0 M8:&\\x03 M11:&\\x03 A11:1 M1:=\\x01^4 "
       "M1::\\x01\\x01\\x03\\x04S1^4 M1:=\\x02~m6~s~a~b~c~^4 M1::\\x02\\x06\\x03\\x01S6^4 Y7^4 M7:>^4 M7:?^4 "
       "Y1^4 Y5^4 M1:=\\x03~m8~s~a~b~c~^4 M1::\\x03\\x08\\x03\\x03S8^4 M1:=\\x04~m5~s~a~b~c~^4 "
       "M1::\\x04\\x05\\x03\\x02S5^4 M1:=\\x05~m7~s~a~b~c~^4 M1::\\x05\\x07\\x03\\x05S7^4 "
       "M1:*\\x06\\x06~m9~s~a~b~c~^4 M1:=\\x06~m9~s~a~b~c~^4 M1::\\x06\\x09\\x03\\x06S9^4 "
       "M1:=\\x07~m10~s~a~b~c~^4 M1::\\x07\\x0A\\x03\\x07S10^4 M1:=\\x08~m11~s~a~b~c~^4 "
       "M1::\\x08\\x0B\\x03\\x08S11^4 M1:!0^4 S G M5:>^4 M5:?^4 Y10^4 M10:>^4 M1:?^4 M11:>^4 Y6^4 M6:>^4 "
       "M6:?^4 M10:?^4 M11:?^4 M8:>^4 M8:?^4 D M1:[^4 V1:1^4 A1:2 P Y11^4 "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 M8:[^4 Y8^4 M10:[^4 "
       "M8:#8004\\x200\\x200\\x208004\\x200\\x200^4 V8:3^4 M5:+\\x04^4 V5:4^4 A8:0 L6 V11:8^4 M11:+\\x08^4 "
       "V7:5^4 M7:+\\x05^4 M7:\\xB2^4 M7:+\\x05^4 J12 A12:0 F5 V7:5^4 L7 M1:=\\x01^5 "
       "M1::\\x01\\x01\\x03\\x01S1^5 M1:=\\x02~m12~s~a~b~c~^5 M1::\\x02\\x0C\\x03\\x02S12^5 "
       "M1:=\\x03~m8~s~a~b~c~^5 M1::\\x03\\x08\\x03\\x03S8^5 M1:=\\x04~m10~s~a~b~c~^5 Y1^5 Y8^5 M8:>^5 "
       "M8:?^5 M1::\\x04\\x0A\\x03\\x04S10^5 M1:=\\x05~m11~s~a~b~c~^5 M1::\\x05\\x0B\\x03\\x05S11^5 "
       "M1:*\\x06\\x06~m9~s~a~b~c~^5 M1:=\\x06~m9~s~a~b~c~^5 M1::\\x06\\x09\\x03\\x06S9^5 M1:!0^5 M1:?^5 "
       "M8:+\\x03^5 M12:>^5 M12:[^5 M12:#12005\\x200\\x200\\x2012005\\x200\\x200^5 U8:163:3^5 V8:3^5 Y12^5 "
       "V12:2^5 A12:0 U1:187:1^5 V1:1^5 M1:+\\x01^5 M8:+\\x03^5 E U8:166:3^5 U1:221:1^5 V1:1^5 M1:+\\x01^5 "
       "M1:[^5 S P E V8:3^5 F10 M8:[^5 M11:+\\x08^4 V11:8^4 M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 A8:0 "
       "L11 M8:#8005\\x200\\x200\\x208005\\x200\\x200^5 V1:1^5 A1:2 M1:=\\x01^6 M1::\\x01\\x01\\x03\\x02S1^6 "
       "M1:=\\x02~m12~s~a~b~c~^6 M1::\\x02\\x0C\\x03\\x01S12^6 M1:=\\x03~m8~s~a~b~c~^6 "
       "M1::\\x03\\x08\\x03\\x03S8^6 M1:*\\x04\\x04~m9~s~a~b~c~^6 M1:=\\x04~m9~s~a~b~c~^6 "
       "M1::\\x04\\x09\\x03\\x04S9^6 M1:!0^6 S P E M8:>^6 Y8^6 M8:[^6 V8:3^6 A8:0 "
       "M8:#8006\\x200\\x200\\x208006\\x200\\x200^6 Y1^6 Y12^6 M12:>^6 M12:?^6 M1:?^6 M1:[^6 V1:1^6 "
       "M1:#1006\\x200\\x200\\x201006\\x200\\x200^6 A1:2 M1:=\\x01^7 M1::\\x01\\x01\\x03\\x01S1^7 "
       "M1:=\\x02~m12~s~a~b~c~^7 M1::\\x02\\x0C\\x03\\x02S12^7 M1:=\\x03~m8~s~a~b~c~^7 M8:>^7 M8:[^7 "
       "M8:#8007\\x200\\x200\\x208007\\x200\\x200^7 M12:[^6 M12:#12006\\x200\\x200\\x2012006\\x200\\x200^6 "
       "V12:2^6 A12:0 M1::\\x03\\x08\\x03\\x03S8^7 M1:*\\x04\\x04~m9~s~a~b~c~^7 M1:=\\x04~m9~s~a~b~c~^7 "
       "M1::\\x04\\x09\\x03\\x04S9^7 M1:!0^7 Y8^7 V8:3^7 A8:0 S G Y1^7 Y12^7 T D M1:?^7 M1:[^7 M12:>^7 "
       "M12:?^7"},
      {4011532, 13,
       "J1 J4 J5 J12 J8 J11 M11:&\\x03 A11:1 J14 A14:0 M14:&\\x03 A14:1 R M1:=\\x01^2 "
       "M1::\\x01\\x01\\x03\\x01S1^2 M1:=\\x02~m8~s~a~b~c~^2 M1::\\x02\\x08\\x03\\x02S8^2 "
       "M1:=\\x03~m4~s~a~b~c~^2 M1::\\x03\\x04\\x03\\x03S4^2 M1:=\\x04~m5~s~a~b~c~^2 "
       "M1::\\x04\\x05\\x03\\x04S5^2 M1:*\\x05\\x05~m13~s~a~b~c~^2 M1:=\\x05~m13~s~a~b~c~^2 "
       "M1::\\x05\\x0D\\x03\\x05S13^2 M1:=\\x06~m11~s~a~b~c~^2 M1::\\x06\\x0B\\x03\\x06S11^2 "
       "M1:=\\x07~m12~s~a~b~c~^2 M1::\\x07\\x0C\\x03\\x07S12^2 M1:=\\x08~m14~s~a~b~c~^2 "
       "M1::\\x08\\x0E\\x03\\x08S14^2 M1:!0^2 S G M12:>^2 Y14^2 Y12^2 M12:?^2 L14 F14 M12:[^2 M11:>^2 Y8^2 "
       "M8:>^2 M8:?^2 M5:>^2 M5:?^2 Y11^2 M11:?^2 Y4^2 M4:>^2 M4:?^2 Y5^2 F8 M1:?^2 D Y1^2 M1:[^2 V5:4^2 "
       "M5:+\\x04^2 M4:[^2 M11:[^2 V12:7^2 M12:#12002\\x200\\x200\\x2012002\\x200\\x200^2 V1:1^2 A1:2 "
       "M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 P A12:0 F12 Y1^3 M1:=\\x01^3 "
       "M1::\\x01\\x01\\x03\\x03S1^3 M1:=\\x02~m12~s~a~b~c~^3 M1::\\x02\\x0C\\x03\\x01S12^3 "
       "M1:=\\x03~m4~s~a~b~c~^3 M1::\\x03\\x04\\x03\\x04S4^3 M1:=\\x04~m5~s~a~b~c~^3 "
       "M1::\\x04\\x05\\x03\\x02S5^3 M1:*\\x05\\x05~m13~s~a~b~c~^3 M1:=\\x05~m13~s~a~b~c~^3 "
       "M1::\\x05\\x0D\\x03\\x05S13^3 M1:=\\x06~m11~s~a~b~c~^3 M1::\\x06\\x0B\\x03\\x06S11^3 M1:!0^3 M1:?^3 "
       "M1:\\xB2^3 M1:+\\x01^3 V1:1^3 M1:\\xB2^3 M1:+\\x01^3 M1:\\xB2^3 M1:+\\x01^3 M5:[^2 E S G V5:4^2 A5:0 "
       "M5:#5002\\x200\\x200\\x205002\\x200\\x200^2 M5:>^3 M4:#4002\\x200\\x200\\x204002\\x200\\x200^2 Y5^3 "
       "M5:[^3 V5:4^3 M5:#5003\\x200\\x200\\x205003\\x200\\x200^3 V4:3^2 A4:0 "
       "M11:#11002\\x200\\x200\\x2011002\\x200\\x200^2 M11:>^3 M11:[^3 "
       "M11:#11003\\x200\\x200\\x2011003\\x200\\x200^3 V11:6^2 A11:0 Y4^3 U1:162:1^3 V1:1^3 U1:229:1^3 "
       "V1:1^3 A5:0 M4:>^3 M4:?^3 D Y11^3 V11:6^3 A11:0 V4:3^3 M4:+\\x03^3 M1:[^3 P L4 E V1:1^3 A1:2 F4 "
       "M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 A5:1 M5:&\\x03"},
      {4052613, 12,
       "J10 J11 J9 J13 A13:0 A13:1 J14 A14:0 M13:&\\x03 J1 J3 F10 J15 L15 R F15 A14:1 M1:=\\x01^2 M14:&\\x03 "
       "M1::\\x01\\x01\\x03\\x02S1^2 M1:=\\x02~m9~s~a~b~c~^2 M1::\\x02\\x09\\x03\\x01S9^2 "
       "M1:=\\x03~m3~s~a~b~c~^2 M1::\\x03\\x03\\x03\\x03S3^2 M1:*\\x04\\x04~m12~s~a~b~c~^2 L11 Y14^2 "
       "M1:=\\x04~m12~s~a~b~c~^2 M1::\\x04\\x0C\\x03\\x04S12^2 M1:=\\x05~m13~s~a~b~c~^2 M14:>^2 M14:?^2 "
       "M1::\\x05\\x0D\\x03\\x05S13^2 M1:=\\x06~m11~s~a~b~c~^2 M1::\\x06\\x0B\\x03\\x06S11^2 "
       "M1:=\\x07~m14~s~a~b~c~^2 M1::\\x07\\x0E\\x03\\x07S14^2 M1:!0^2 Y3^2 S G M3:>^2 M3:?^2 M1:?^2 Y1^2 "
       "V1:1^2 M3:+\\x03^2 M1:+\\x01^2 M1:[^2 M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 V3:3^2 V1:1^2 A1:2 "
       "V14:7^2 M14:\\xB2^2 L13 F9 D V14:7^2 M1:=\\x01^3 M14:+\\x07^2 M14:+\\x07^2 "
       "M1::\\x01\\x01\\x03\\x02S1^3 M1:=\\x02~m14~s~a~b~c~^3 M1::\\x02\\x0E\\x03\\x03S14^3 "
       "M1:=\\x03~m3~s~a~b~c~^3 M1::\\x03\\x03\\x03\\x04S3^3 M1:*\\x04\\x01~m12~s~a~b~c~^3 "
       "M1:=\\x04~m12~s~a~b~c~^3 M1::\\x04\\x0C\\x03\\x01S12^3 M1:!0^3 P V14:7^2 Y1^3 M1:?^3 U1:185:1^3 "
       "V1:1^3 M14:+\\x07^2 M1:+\\x01^3 V1:1^3 M1:+\\x01^3 M1:+\\x01^3 U1:181:1^3 M1:+\\x01^3 V1:1^3 "
       "U1:234:1^3 V1:1^3 V3:3^2 M3:+\\x03^2 M1:+\\x01^3 M1:+\\x01^3 M14:[^2 M3:[^2 W M1:+\\x01^3 A14:0 "
       "V3:3^2 A3:0 Y3^3 V3:3^3 Y14^3 V14:2^3 A14:0 A3:0 T D U1:193:1^3 V1:1^3 V1:1^3 U1:240:1^3 V1:1^3 "
       "M14:#14002\\x200\\x200\\x2014002\\x200\\x200^2 M14:>^3 M14:[^3 S G "
       "M3:#3002\\x200\\x200\\x203002\\x200\\x200^2 M3:>^3 M3:[^3 D "
       "M3:#3003\\x200\\x200\\x203003\\x200\\x200^3 P V1:1^3 M1:[^3 E "
       "M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 M14:#14003\\x200\\x200\\x2014003\\x200\\x200^3 A1:2 "
       "A14:1 R L3 M14:&\\x03 M1:=\\x01^4 M1::\\x01\\x01\\x03\\x01S1^4 M1:=\\x02~m14~s~a~b~c~^4 "
       "M1::\\x02\\x0E\\x03\\x02S14^4 M1:*\\x03\\x03~m12~s~a~b~c~^4 M1:=\\x03~m12~s~a~b~c~^4 "
       "M1::\\x03\\x0C\\x03\\x03S12^4 M1:!0^4 S P E M1:?^4 Y1^4"},
      {4067713, 6,
       "J1 J3 J4 J2 J5 J7 A7:0 R F5 L5 A7:1 M7:&\\x03 M4:&\\x03 A4:1 M1:=\\x01^3 "
       "M1::\\x01\\x01\\x03\\x03S1^3 M1:=\\x02~m2~s~a~b~c~^3 M1::\\x02\\x02\\x03\\x02S2^3 "
       "M1:=\\x03~m3~s~a~b~c~^3 M1::\\x03\\x03\\x03\\x04S3^3 M1:=\\x04~m4~s~a~b~c~^3 "
       "M1::\\x04\\x04\\x03\\x05S4^3 Y7^3 M4:>^3 M4:?^3 M7:>^3 M7:?^3 Y4^3 Y3^3 M1:=\\x05~m7~s~a~b~c~^3 "
       "M1::\\x05\\x07\\x03\\x06S7^3 M1:*\\x06\\x01~m6~s~a~b~c~^3 M1:=\\x06~m6~s~a~b~c~^3 "
       "M1::\\x06\\x06\\x03\\x01S6^3 M1:!0^3 M3:>^3 M3:?^3 S G M2:>^3 M2:?^3 Y2^3 M1:?^3 D Y1^3 M1:[^3 P "
       "M4:[^3 F4 M3:\\xB2^3 M3:+\\x03^3 V3:3^3 J9 A9:0 V3:3^3 V2:2^3 M2:+\\x02^3 J8 A8:0 M3:+\\x03^3 J10 "
       "A10:0 M3:+\\x03^3 V3:3^3 M7:+\\x05^3 V7:5^3 V1:1^3 A1:2 F2 "
       "M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 M1:=\\x01^4 M1::\\x01\\x01\\x03\\x03S1^4 "
       "M1:=\\x02~m10~s~a~b~c~^4 M1::\\x02\\x0A\\x03\\x04S10^4 M1:=\\x03~m3~s~a~b~c~^4 "
       "M1::\\x03\\x03\\x03\\x01S3^4 M1:=\\x04~m8~s~a~b~c~^4 M1::\\x04\\x08\\x03\\x02S8^4 "
       "M1:=\\x05~m7~s~a~b~c~^4 M1::\\x05\\x07\\x03\\x05S7^4 M1:*\\x06\\x06~m6~s~a~b~c~^4 "
       "M1:=\\x06~m6~s~a~b~c~^4 M1::\\x06\\x06\\x03\\x06S6^4 M1:=\\x07~m9~s~a~b~c~^4 "
       "M1::\\x07\\x09\\x03\\x07S9^4 M1:!0^4 Y1^4 M3:[^3 Y8^4 Y9^4 M9:>^4 M1:?^4 M8:>^4 M8:?^4 M9:?^4 Y10^4 "
       "V10:2^4 A10:0 M10:>^4 M10:[^4 M10:#10004\\x200\\x200\\x2010004\\x200\\x200^4 L3 V7:5^3 M7:+\\x05^3 "
       "M8:[^4 M9:[^4 M1:+\\x01^4 M1:+\\x01^4 M1:[^4 E S G U1:187:1^4 V1:1^4 U1:193:1^4 V1:1^4 T D F9 V8:4^4 "
       "A8:0 M8:#8004\\x200\\x200\\x208004\\x200\\x200^4 P V1:1^4 A1:2 "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x02S1^5 Y1^5 "
       "M1:=\\x02~m10~s~a~b~c~^5 M1::\\x02\\x0A\\x03\\x03S10^5 Y8^5 V8:4^5 A8:0 M1:*\\x03\\x01~m6~s~a~b~c~^5 "
       "M1:=\\x03~m6~s~a~b~c~^5 M1::\\x03\\x06\\x03\\x01S6^5 M1:=\\x04~m8~s~a~b~c~^5 "
       "M1::\\x04\\x08\\x03\\x04S8^5 M1:=\\x05~m7~s~a~b~c~^5 M1::\\x05\\x07\\x03\\x05S7^5 M1:!0^5 M1:?^5 "
       "M8:>^5 M8:[^5 M10:>^5 M10:?^5 M8:#8005\\x200\\x200\\x208005\\x200\\x200^5 M1:+\\x01^5 Y10^5 "
       "M1:+\\x01^5 V1:1^5 V1:1^5 M1:[^5"},
      {4068359, 13,
       "J9 J11 J1 J14 A14:0 M14:&\\x03 A14:1 J15 A15:0 R J16 A16:0 M16:&\\x03 A16:1 J17 A17:0 M15:&\\x03 "
       "A15:1 A17:1 M17:&\\x03 A9:1 M9:&\\x03 M11:&\\x03 A11:1 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x04S1^5 "
       "M1:*\\x02\\x02~m13~s~a~b~c~^5 M1:=\\x02~m13~s~a~b~c~^5 M1::\\x02\\x0D\\x03\\x02S13^5 "
       "M1:=\\x03~m9~s~a~b~c~^5 M1::\\x03\\x09\\x03\\x03S9^5 M1:=\\x04~m14~s~a~b~c~^5 "
       "M1::\\x04\\x0E\\x03\\x01S14^5 M1:=\\x05~m15~s~a~b~c~^5 M1::\\x05\\x0F\\x03\\x05S15^5 "
       "M1:=\\x06~m16~s~a~b~c~^5 M1::\\x06\\x10\\x03\\x06S16^5 M1:=\\x07~m17~s~a~b~c~^5 "
       "M1::\\x07\\x11\\x03\\x07S17^5 M1:=\\x08~m11~s~a~b~c~^5 M1::\\x08\\x0B\\x03\\x08S11^5 M1:!0^5 S G "
       "M9:>^5 M9:?^5 M17:>^5 M17:?^5 Y14^5 Y16^5 M14:>^5 M14:?^5 M15:>^5 M15:?^5 Y17^5 M16:>^5 M16:?^5 Y1^5 "
       "M11:>^5 M11:?^5 Y15^5 M1:?^5 D M17:[^5 V17:7^5 Y9^5 Y11^5 A17:0 "
       "M17:#17005\\x200\\x200\\x2017005\\x200\\x200^5 M14:[^5 M1:[^5 V1:1^5 "
       "M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 A1:2 M15:[^5 M9:[^5 M1:=\\x01^6 "
       "M1::\\x01\\x01\\x03\\x02S1^6 M1:*\\x02\\x03~m13~s~a~b~c~^6 M1:=\\x02~m13~s~a~b~c~^6 "
       "M1::\\x02\\x0D\\x03\\x03S13^6 M1:=\\x03~m9~s~a~b~c~^6 M1::\\x03\\x09\\x03\\x01S9^6 "
       "M1:=\\x04~m14~s~a~b~c~^6 M1::\\x04\\x0E\\x03\\x04S14^6 M1:=\\x05~m15~s~a~b~c~^6 "
       "M1::\\x05\\x0F\\x03\\x05S15^6 M1:=\\x06~m16~s~a~b~c~^6 M1::\\x06\\x10\\x03\\x06S16^6 "
       "M1:=\\x07~m17~s~a~b~c~^6 M1::\\x07\\x11\\x03\\x07S17^6 M1:=\\x08~m11~s~a~b~c~^6 "
       "M1::\\x08\\x0B\\x03\\x08S11^6 M1:!0^6 Y1^6 M1:?^6 Y17^6 M17:>^6 M17:?^6 P M16:+\\x06^5 V16:6^5 L17 "
       "M11:+\\x08^5 V11:8^5 M1:[^6 V1:1^6 A1:2 M1:#1006\\x200\\x200\\x201006\\x200\\x200^6 L15 F15 L16 "
       "V11:8^5 A14:0 M11:[^5 W M11:#11005\\x200\\x200\\x2011005\\x200\\x200^5 M11:>^6 M11:[^6 "
       "M11:#11006\\x200\\x200\\x2011006\\x200\\x200^6 F16 A11:0 "
       "M14:#14005\\x200\\x200\\x2014005\\x200\\x200^5 Y11^6 V11:8^6 A11:0 "
       "M9:#9005\\x200\\x200\\x209005\\x200\\x200^5 D S G M9:>^6 M9:?^6 V9:3^5 A9:0 Y9^6 Y14^6 M14:>^6 "
       "M14:[^6 D V14:4^6 M14:#14006\\x200\\x200\\x2014006\\x200\\x200^6 A14:0 M1:=\\x01^7 "
       "M1::\\x01\\x01\\x03\\x02S1^7 M1:*\\x02\\x01~m13~s~a~b~c~^7 M1:=\\x02~m13~s~a~b~c~^7 "
       "M1::\\x02\\x0D\\x03\\x01S13^7 M1:=\\x03~m9~s~a~b~c~^7 M1::\\x03\\x09\\x03\\x03S9^7 "
       "M1:=\\x04~m14~s~a~b~c~^7 M1::\\x04\\x0E\\x03\\x04S14^7 M1:=\\x05~m11~s~a~b~c~^7 "
       "M1::\\x05\\x0B\\x03\\x05S11^7 M1:!0^7 Y14^7 M14:>^7 M14:?^7 M11:>^7 M11:[^7 "
       "M11:#11007\\x200\\x200\\x2011007\\x200\\x200^7 Y11^7 V11:5^7 A11:0 Y1^7 M1:?^7 M1:+\\x01^7 V9:3^6 "
       "A9:0 M1:+\\x01^7 M9:[^6 M9:#9006\\x200\\x200\\x209006\\x200\\x200^6 M9:>^7 Y9^7 M9:?^7 P E "
       "U1:164:1^7 V1:1^7 V1:1^7 U1:213:1^7 V1:1^7 S G M1:+\\x01^7 D F11 M9:\\xB2^7 M9:+\\x03^7 V9:3^7 "
       "M1:[^7 V9:3^7 M9:\\xB2^7 M9:+\\x03^7 V14:4^7 M14:\\xB2^7 M14:+\\x04^7 V14:4^7 M14:+\\x04^7 "
       "M14:+\\x04^7 V14:4^7 V9:3^7 M9:+\\x03^7 M9:+\\x03^7 M9:[^7 V9:3^7 F9 P E J18 A18:0 J19 A19:0 F19"},
      {4075078, 4,
       "J1 J5 A5:0 M1:[^2 V1:1^2 A1:2 M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 A5:1 R J7 A7:0 J6 A6:0 "
       "M5:&\\x03 M7:&\\x03 A7:1 J8 A8:0 J9 A8:1 M8:&\\x03 A9:0 L6 F6 J10 A10:0 J11 A11:0 L7 J12 A12:0 "
       "M9:&\\x03 A9:1 M12:&\\x03 A12:1 A11:1 M11:&\\x03 M1:=\\x01^3 M1::\\x01\\x01\\x03\\x04S1^3 "
       "M1:*\\x02\\x01~m4~s~a~b~c~^3 M1:=\\x02~m4~s~a~b~c~^3 Y1^3 M1::\\x02\\x04\\x03\\x01S4^3 "
       "M1:=\\x03~m5~s~a~b~c~^3 M1::\\x03\\x05\\x03\\x05S5^3 M1:=\\x04~m10~s~a~b~c~^3 "
       "M1::\\x04\\x0A\\x03\\x02S10^3 M1:=\\x05~m12~s~a~b~c~^3 M1::\\x05\\x0C\\x03\\x03S12^3 "
       "M1:=\\x06~m8~s~a~b~c~^3 M1::\\x06\\x08\\x03\\x06S8^3 M1:=\\x07~m9~s~a~b~c~^3 "
       "M1::\\x07\\x09\\x03\\x07S9^3 M1:=\\x08~m11~s~a~b~c~^3 M1::\\x08\\x0B\\x03\\x08S11^3 M1:!0^3 M1:?^3 S "
       "G M1:[^3 Y12^3 M12:>^3 M12:?^3 M10:&\\x03 A10:1 Y9^3 M9:>^3 L9 M10:>^3 Y8^3 M11:>^3 M11:?^3 Y10^3 "
       "M10:?^3 M8:>^3 T D M8:?^3 M5:>^3 M5:?^3 Y11^3 Y5^3 M10:[^3 M12:+\\x05^3 V12:5^3 M8:[^3 M5:[^3 "
       "M12:[^3 V1:1^3 A1:2 M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 M1:=\\x01^4 "
       "M1::\\x01\\x01\\x03\\x02S1^4 M1:*\\x02\\x03~m4~s~a~b~c~^4 M1:=\\x02~m4~s~a~b~c~^4 "
       "M1::\\x02\\x04\\x03\\x03S4^4 M1:=\\x03~m5~s~a~b~c~^4 M1::\\x03\\x05\\x03\\x04S5^4 "
       "M1:=\\x04~m10~s~a~b~c~^4 M1::\\x04\\x0A\\x03\\x05S10^4 M1:=\\x05~m12~s~a~b~c~^4 "
       "M1::\\x05\\x0C\\x03\\x01S12^4 M1:=\\x06~m8~s~a~b~c~^4 M11:+\\x08^3 M1::\\x06\\x08\\x03\\x06S8^4 "
       "M1:=\\x07~m11~s~a~b~c~^4 M1::\\x07\\x0B\\x03\\x07S11^4 M1:!0^4 V11:8^3 P Y1^4 M1:?^4 L10 V11:8^3 "
       "M11:+\\x08^3 V11:8^3 M11:+\\x08^3 M5:#5003\\x200\\x200\\x205003\\x200\\x200^3 M5:>^4 V5:3^3 A5:0 "
       "Y5^4 V5:3^4 A5:0 M5:[^4 M5:#5004\\x200\\x200\\x205004\\x200\\x200^4 U1:170:1^4 V1:1^4 M1:\\xB2^4 "
       "M1:+\\x01^4 V1:1^4 M1:+\\x01^4 M11:+\\x08^3 V11:8^3 M1:+\\x01^4 M1:+\\x01^4 M1:[^4 "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 E U1:219:1^4 V1:1^4 U1:215:1^4 V1:1^4 V1:1^4 A1:2 S P E "
       "V8:6^3 M8:#8003\\x200\\x200\\x208003\\x200\\x200^3 A8:0 A12:0 Y8^4 Y12^4 L11 M8:>^4 M8:[^4 "
       "M8:#8004\\x200\\x200\\x208004\\x200\\x200^4 J13 A13:0 M12:#12003\\x200\\x200\\x2012003\\x200\\x200^3 "
       "M12:>^4 M12:?^4 V8:6^4 A8:0 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x02S1^5 M1:*\\x02\\x03~m4~s~a~b~c~^5 "
       "M1:=\\x02~m4~s~a~b~c~^5 M1::\\x02\\x04\\x03\\x03S4^5 M1:=\\x03~m5~s~a~b~c~^5 "
       "M1::\\x03\\x05\\x03\\x01S5^5 M1:=\\x04~m13~s~a~b~c~^5 M1::\\x04\\x0D\\x03\\x04S13^5 "
       "M1:=\\x05~m12~s~a~b~c~^5 M1::\\x05\\x0C\\x03\\x05S12^5 V12:5^4 M12:+\\x05^4 M1:=\\x06~m8~s~a~b~c~^5 "
       "M1::\\x06\\x08\\x03\\x06S8^5 M1:!0^5 S P E Y13^5 M13:>^5 M13:[^5 "
       "M13:#13005\\x200\\x200\\x2013005\\x200\\x200^5 Y5^5 V13:4^5 A13:0 M5:>^5 M5:?^5 Y1^5"},
      {4088919, 4,
       "R J1 J2 M1:=\\x01^1 M1::\\x01\\x01\\x03\\x01S1^1 Y1^1 M1:=\\x02~m2~s~a~b~c~^1 "
       "M1::\\x02\\x02\\x03\\x02S2^1 M1:*\\x03\\x03~m4~s~a~b~c~^1 M1:=\\x03~m4~s~a~b~c~^1 "
       "M1::\\x03\\x04\\x03\\x03S4^1 M1:!0^1 M1:?^1 S G L2 D P E V1:1^1 M1:\\xB2^1 M1:+\\x01^1 V1:1^1 "
       "M1:\\xB2^1 M1:+\\x01^1 A1:2 R M1:[^1 M1:#1001\\x200\\x200\\x201001\\x200\\x200^1 J5 A5:0 M5:&\\x03 "
       "J6 A6:0 A5:1 J7 A7:0 M7:&\\x03 M6:&\\x03 A6:1 M1:=\\x01^2 A7:1 M1::\\x01\\x01\\x03\\x01S1^2 "
       "M1:=\\x02~m5~s~a~b~c~^2 M1::\\x02\\x05\\x03\\x02S5^2 M1:*\\x03\\x03~m4~s~a~b~c~^2 "
       "M1:=\\x03~m4~s~a~b~c~^2 M1::\\x03\\x04\\x03\\x03S4^2 M1:=\\x04~m6~s~a~b~c~^2 "
       "M1::\\x04\\x06\\x03\\x04S6^2 M1:=\\x05~m7~s~a~b~c~^2 M1::\\x05\\x07\\x03\\x05S7^2 M1:!0^2 S G Y7^2 "
       "M7:>^2 M7:?^2 T D Y6^2 M6:>^2 M6:?^2 Y5^2 M5:>^2 M5:?^2 Y1^2 M1:?^2 P V6:4^2 J8 A8:0 M1:[^2 "
       "M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 V1:1^2 A1:2 M6:+\\x04^2 M1:=\\x01^3 "
       "M1::\\x01\\x01\\x03\\x02S1^3 M1:=\\x02~m5~s~a~b~c~^3 Y1^3 M6:\\xB2^2 Y8^3 M6:+\\x04^2 M8:>^3 M8:?^3 "
       "M1::\\x02\\x05\\x03\\x03S5^3 M1:*\\x03\\x01~m4~s~a~b~c~^3 M1:=\\x03~m4~s~a~b~c~^3 "
       "M1::\\x03\\x04\\x03\\x01S4^3 M1:=\\x04~m6~s~a~b~c~^3 M1::\\x04\\x06\\x03\\x04S6^3 "
       "M1:=\\x05~m7~s~a~b~c~^3 M1::\\x05\\x07\\x03\\x05S7^3 M1:=\\x06~m8~s~a~b~c~^3 "
       "M1::\\x06\\x08\\x03\\x06S8^3 M1:!0^3 M1:?^3 V6:4^2 V5:2^2 M5:+\\x02^2 L7 F5 M6:+\\x04^2 V6:4^2 "
       "V6:4^2 M6:\\xB2^2 M6:+\\x04^2 U8:212:6^3 V8:6^3 M8:+\\x06^3 V6:4^2 M6:\\xB2^2 M6:+\\x04^2 "
       "M1:+\\x01^3 V6:4^2 A6:0 Y6^3 M6:[^2 W M6:#6002\\x200\\x200\\x206002\\x200\\x200^2 D M6:>^3 M6:[^3 "
       "M6:#6003\\x200\\x200\\x206003\\x200\\x200^3 U1:188:1^3 V1:1^3 V6:4^3 A6:0 U8:233:6^3 V8:6^3 "
       "M8:+\\x06^3 S P E M1:[^3 V8:6^3 M8:\\xB2^3 M8:+\\x06^3 V8:6^3 M8:+\\x06^3 V8:6^3 M8:+\\x06^3 V8:6^3 "
       "M8:+\\x06^3 J9 A9:0 L8 V1:1^3 M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 A1:2 Q"},
      {4089298, 10,
       "J5 J8 J9 J6 J7 J1 J11 A11:0 L9 R J12 A12:0 M8:&\\x03 A8:1 M11:&\\x03 A11:1 F12 Y11^4 M1:=\\x01^4 "
       "Y1^4 Y8^4 M8:>^4 M8:?^4 M1::\\x01\\x01\\x03\\x01S1^4 M1:=\\x02~m5~s~a~b~c~^4 "
       "M1::\\x02\\x05\\x03\\x02S5^4 M1:=\\x03~m6~s~a~b~c~^4 M1::\\x03\\x06\\x03\\x03S6^4 "
       "M1:=\\x04~m7~s~a~b~c~^4 M1::\\x04\\x07\\x03\\x04S7^4 M1:=\\x05~m8~s~a~b~c~^4 "
       "M1::\\x05\\x08\\x03\\x05S8^4 M1:=\\x06~m11~s~a~b~c~^4 M1::\\x06\\x0B\\x03\\x06S11^4 "
       "M1:*\\x07\\x07~m10~s~a~b~c~^4 M1:=\\x07~m10~s~a~b~c~^4 M1::\\x07\\x0A\\x03\\x07S10^4 M1:!0^4 M1:?^4 "
       "S G L12 M5:>^4 M5:?^4 M7:>^4 M7:?^4 Y5^4 Y7^4 Y6^4 M11:>^4 M11:?^4 M6:>^4 M6:?^4 D V7:4^4 "
       "M7:+\\x04^4 J13 A13:0 M5:[^4 M7:+\\x04^4 V1:1^4 V7:4^4 M7:+\\x04^4 L7 M1:+\\x01^4 M1:[^4 V11:6^4 "
       "M11:[^4 A11:0 M11:#11004\\x200\\x200\\x2011004\\x200\\x200^4 M8:[^4 J14 A14:0 M6:[^4 "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 V1:1^4 A1:2 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x02S1^5 "
       "M1:=\\x02~m5~s~a~b~c~^5 M1::\\x02\\x05\\x03\\x01S5^5 M1:=\\x03~m6~s~a~b~c~^5 "
       "M1::\\x03\\x06\\x03\\x03S6^5 M1:=\\x04~m13~s~a~b~c~^5 M1::\\x04\\x0D\\x03\\x04S13^5 "
       "M1:=\\x05~m8~s~a~b~c~^5 M1::\\x05\\x08\\x03\\x05S8^5 M1:=\\x06~m11~s~a~b~c~^5 Y14^5 Y13^5 "
       "M1::\\x06\\x0B\\x03\\x06S11^5 M1:*\\x07\\x07~m10~s~a~b~c~^5 M1:=\\x07~m10~s~a~b~c~^5 "
       "M1::\\x07\\x0A\\x03\\x07S10^5 M1:=\\x08~m14~s~a~b~c~^5 M1::\\x08\\x0E\\x03\\x08S14^5 M1:!0^5 M14:>^5 "
       "M14:?^5 M11:>^5 M13:>^5 M13:?^5 Y11^5 M11:?^5 M14:[^5 M1:?^5 Y1^5 V13:4^5 A13:0 M13:[^5 "
       "M13:#13005\\x200\\x200\\x2013005\\x200\\x200^5 V6:3^4 A6:0 "
       "M6:#6004\\x200\\x200\\x206004\\x200\\x200^4 Y6^5 M6:>^5 M6:[^5 V6:3^5 A6:0 "
       "M6:#6005\\x200\\x200\\x206005\\x200\\x200^5 M1:+\\x01^5 M1:+\\x01^5 M1:+\\x01^5 P E S G "
       "M5:#5004\\x200\\x200\\x205004\\x200\\x200^4 V1:1^5 U1:216:1^5 V1:1^5 U1:227:1^5 V1:1^5 M5:>^5 M5:[^5 "
       "M5:#5005\\x200\\x200\\x205005\\x200\\x200^5 M11:[^5 T D M8:#8004\\x200\\x200\\x208004\\x200\\x200^4 "
       "M8:>^5 M8:?^5 V8:5^4 A8:0 M1:[^5 V5:2^4 A5:0 Y5^5 V5:2^5 A5:0 Y8^5 M8:[^5 P W V14:8^5 A14:0 "
       "M14:#14005\\x200\\x200\\x2014005\\x200\\x200^5 A1:2 A11:0 "
       "M11:#11005\\x200\\x200\\x2011005\\x200\\x200^5 M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 V8:5^5 "
       "A8:0 M8:#8005\\x200\\x200\\x208005\\x200\\x200^5 D L11 F11 M1:=\\x01^6 M1::\\x01\\x01\\x03\\x03S1^6 "
       "F5 M1:=\\x02~m5~s~a~b~c~^6 M1::\\x02\\x05\\x03\\x02S5^6 M1:=\\x03~m6~s~a~b~c~^6 "
       "M1::\\x03\\x06\\x03\\x04S6^6 M1:=\\x04~m13~s~a~b~c~^6 M1::\\x04\\x0D\\x03\\x05S13^6 "
       "M1:=\\x05~m8~s~a~b~c~^6 M1::\\x05\\x08\\x03\\x06S8^6 M1:=\\x06~m14~s~a~b~c~^6 Y13^6 M13:>^6 M13:?^6 "
       "M1::\\x06\\x0E\\x03\\x01S14^6 M1:*\\x07\\x07~m10~s~a~b~c~^6 M1:=\\x07~m10~s~a~b~c~^6 "
       "M1::\\x07\\x0A\\x03\\x07S10^6 M1:!0^6 S G M14:>^6 Y8^6 M8:>^6 M8:?^6 Y14^6 M14:?^6 F8 V13:4^6 "
       "M13:+\\x04^6 M13:+\\x04^6 V13:4^6 Y1^6 M1:?^6 T D V14:6^6"},
      {4099941, 9,
       "J1 J5 J7 M5:[^4 A5:0 M5:#5004\\x200\\x200\\x205004\\x200\\x200^4 A1:2 J8 R "
       "M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 J10 A10:0 M5:&\\x03 A5:1 L7 J11 A11:0 M8:&\\x03 A8:1 L5 "
       "A11:1 M11:&\\x03 J12 A12:0 M12:&\\x03 A12:1 J14 A14:0 M14:&\\x03 A14:1 J13 A13:0 M13:&\\x03 A13:1 "
       "M10:&\\x03 A10:1 Y14^5 M14:>^5 M14:?^5 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x01S1^5 "
       "M1:=\\x02~m12~s~a~b~c~^5 M1::\\x02\\x0C\\x03\\x04S12^5 M1:=\\x03~m11~s~a~b~c~^5 "
       "M1::\\x03\\x0B\\x03\\x02S11^5 M1:=\\x04~m8~s~a~b~c~^5 M1::\\x04\\x08\\x03\\x03S8^5 "
       "M1:*\\x05\\x05~m9~s~a~b~c~^5 M1:=\\x05~m9~s~a~b~c~^5 M1::\\x05\\x09\\x03\\x05S9^5 "
       "M1:=\\x06~m10~s~a~b~c~^5 M1::\\x06\\x0A\\x03\\x06S10^5 M1:=\\x07~m13~s~a~b~c~^5 "
       "M1::\\x07\\x0D\\x03\\x07S13^5 M1:=\\x08~m14~s~a~b~c~^5 M1::\\x08\\x0E\\x03\\x08S14^5 M1:!0^5 S G "
       "M8:>^5 M8:[^5 Y8^5 V8:4^5 A8:0 M8:#8005\\x200\\x200\\x208005\\x200\\x200^5 M11:>^5 M11:?^5 Y10^5 "
       "M12:>^5 Y13^5 Y12^5 M13:>^5 M13:?^5 M10:>^5 M10:?^5 Y1^5 M1:?^5 Y11^5 V12:2^5 M14:[^5 V14:8^5 "
       "M14:#14005\\x200\\x200\\x2014005\\x200\\x200^5 V13:7^5 M13:+\\x07^5 M12:?^5 D M12:+\\x02^5 A14:0 F13 "
       "V11:3^5 M11:+\\x03^5 V1:1^5 M1:+\\x01^5 M1:+\\x01^5 M1:[^5 "
       "M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 V1:1^5 V1:1^5 A1:2 M1:=\\x01^6 "
       "M1::\\x01\\x01\\x03\\x03S1^6 M1:=\\x02~m12~s~a~b~c~^6 Y1^6 F11 L11 M1::\\x02\\x0C\\x03\\x01S12^6 "
       "M1:=\\x03~m11~s~a~b~c~^6 M1::\\x03\\x0B\\x03\\x04S11^6 M1:=\\x04~m8~s~a~b~c~^6 "
       "M1::\\x04\\x08\\x03\\x02S8^6 M1:*\\x05\\x05~m9~s~a~b~c~^6 M1:=\\x05~m9~s~a~b~c~^6 "
       "M1::\\x05\\x09\\x03\\x05S9^6 M1:=\\x06~m10~s~a~b~c~^6 M1::\\x06\\x0A\\x03\\x06S10^6 "
       "M1:=\\x07~m14~s~a~b~c~^6 M1::\\x07\\x0E\\x03\\x07S14^6 M1:!0^6 M1:?^6 Y14^6 M14:>^6 Y8^6 M8:>^6 "
       "M8:[^6 V8:4^6 A8:0 M8:#8006\\x200\\x200\\x208006\\x200\\x200^6 M14:?^6 P M14:[^6 F10 V12:2^5 "
       "M12:+\\x02^5 V12:2^5 M12:+\\x02^5 F12 W D S G T D V14:7^6 A14:0 "
       "M14:#14006\\x200\\x200\\x2014006\\x200\\x200^6 M1:[^6 M1:#1006\\x200\\x200\\x201006\\x200\\x200^6 "
       "V1:1^6 A1:2 M1:=\\x01^7 M1::\\x01\\x01\\x03\\x02S1^7 M8:>^7 M8:?^7 M1:*\\x02\\x01~m9~s~a~b~c~^7 "
       "M1:=\\x02~m9~s~a~b~c~^7 M1::\\x02\\x09\\x03\\x01S9^7 M1:=\\x03~m14~s~a~b~c~^7 "
       "M1::\\x03\\x0E\\x03\\x03S14^7 M1:=\\x04~m8~s~a~b~c~^7 M1::\\x04\\x08\\x03\\x04S8^7 M1:!0^7 Y8^7 "
       "Y14^7 M14:>^7 M14:?^7 M1:?^7 M8:+\\x04^7 M1:[^7 Y1^7 M8:\\xB2^7 M8:+\\x04^7 P E U8:184:4^7 V8:4^7 "
       "U8:179:4^7 V8:4^7 S P E F8 V14:3^7 M14:+\\x03^7 V14:3^7 M14:\\xB2^7 M14:+\\x03^7"},
      // A station that sat a race out hears the host's deals after a faster station's starts of the
      // next two races: the second start waits for the deals, and the death or flag after it reaches
      // the race it was sent for.
      {32993935, 5,
       "J3 J2 J1 J4 J6 A6:0 F6 J7 A7:0 J8 A8:0 F3 J9 A9:0 M8:&\\x03 A8:1 J10 A10:0 R M9:&\\x03 A9:1 F10 J11 A11:0 "
       "M7:&\\x03 A7:1 A11:1 M11:&\\x03 M7:>^4 M7:?^4 Y11^4 M11:>^4 Y1^4 Y7^4 M11:?^4 Y4^4 M2:>^4 M2:[^4 M4:>^4 "
       "M4:?^4 V1:1^4 A1:2 M2:#2004\\x200\\x200\\x202004\\x200\\x200^4 M9:>^4 M9:?^4 Y8^4 M8:>^4 M8:[^4 V8:7^4 A8:0 "
       "M8:#8004\\x200\\x200\\x208004\\x200\\x200^4 Y2^4 V2:2^4 A2:0 Y9^4 Y1^5 M1:=\\x01^4 "
       "M1::\\x01\\x01\\x03\\x01S1^4 M1:=\\x02~m2~s~a~b~c~^4 M1::\\x02\\x02\\x03\\x02S2^4 M1:=\\x03~m9~s~a~b~c~^4 "
       "M1::\\x03\\x09\\x03\\x03S9^4 M1:=\\x04~m4~s~a~b~c~^4 M1::\\x04\\x04\\x03\\x04S4^4 "
       "M1:*\\x05\\x05~m5~s~a~b~c~^4 M1:=\\x05~m5~s~a~b~c~^4 M1::\\x05\\x05\\x03\\x05S5^4 M1:=\\x06~m7~s~a~b~c~^4 "
       "M1::\\x06\\x07\\x03\\x06S7^4 M1:=\\x07~m8~s~a~b~c~^4 M1::\\x07\\x08\\x03\\x07S8^4 M1:=\\x08~m11~s~a~b~c~^4 "
       "M1::\\x08\\x0B\\x03\\x08S11^4 M1:!0^4 M1:?^4 M1:[^4 M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 M1:=\\x01^5 "
       "M1::\\x01\\x01\\x03\\x01S1^5 M1:=\\x02~m2~s~a~b~c~^5 M1::\\x02\\x02\\x03\\x02S2^5 M1:=\\x03~m9~s~a~b~c~^5 "
       "M1::\\x03\\x09\\x03\\x03S9^5 U11:307:8^4 V11:8^4 M11:+\\x08^4 B F8 M1:=\\x04~m4~s~a~b~c~^5 "
       "M1::\\x04\\x04\\x03\\x04S4^5 M1:*\\x05\\x05~m5~s~a~b~c~^5 M1:=\\x05~m5~s~a~b~c~^5 "
       "M1::\\x05\\x05\\x03\\x05S5^5 M1:=\\x06~m7~s~a~b~c~^5 M1::\\x06\\x07\\x03\\x06S7^5 M1:=\\x07~m8~s~a~b~c~^5 "
       "M1::\\x07\\x08\\x03\\x07S8^5 M1:=\\x08~m11~s~a~b~c~^5 M1::\\x08\\x0B\\x03\\x08S11^5 M1:!0^5 D G M1:?^5 "
       "M7:[^4 M7:#7004\\x200\\x200\\x207004\\x200\\x200^4 M7:>^5 M7:?^5 V7:6^4 A7:0 Y7^5 M11:[^4 V4:4^4 A4:0 T D "
       "M4:[^4 M4:#4004\\x200\\x200\\x204004\\x200\\x200^4 Y2^5 M2:>^5 M2:[^5 "
       "M2:#2005\\x200\\x200\\x202005\\x200\\x200^5 V2:2^5 A2:0 P M4:>^5 M4:[^5 "
       "M4:#4005\\x200\\x200\\x204005\\x200\\x200^5 Y4^5 V4:4^5 A4:0 M1:+\\x01^5 U1:164:1^5 V1:1^5 M1:[^5 F11 "
       "M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 V1:1^5 A1:2 M7:\\xB2^5 V7:6^5 M7:+\\x06^5 M9:+\\x03^4 "
       "M1:=\\x01^6 M7:+\\x06^5 M1::\\x01\\x01\\x03\\x01S1^6 M1:=\\x02~m2~s~a~b~c~^6 M1::\\x02\\x02\\x03\\x03S2^6 "
       "M1:=\\x03~m9~s~a~b~c~^6 M1::\\x03\\x09\\x03\\x02S9^6 M1:=\\x04~m4~s~a~b~c~^6 M1::\\x04\\x04\\x03\\x04S4^6 "
       "V9:3^4 V7:6^5 V9:3^4 M9:+\\x03^4 Y2^6 V2:2^6 M1:*\\x05\\x05~m5~s~a~b~c~^6 M1:=\\x05~m5~s~a~b~c~^6 "
       "M1::\\x05\\x05\\x03\\x05S5^6 M1:=\\x06~m7~s~a~b~c~^6 M1::\\x06\\x07\\x03\\x06S7^6 M1:!0^6 M2:>^6 M2:[^6 "
       "A2:0 M2:#2006\\x200\\x200\\x202006\\x200\\x200^6 Y4^6 M4:>^6 M4:?^6 F2 Y1^6 M1:?^6 V7:6^5 M7:+\\x06^5 "
       "M7:[^5 V9:3^4 M9:+\\x03^4 L9 W M7:#7005\\x200\\x200\\x207005\\x200\\x200^5 D S G A7:0 M7:>^6 M7:[^6 D "
       "M7:#7006\\x200\\x200\\x207006\\x200\\x200^6 Y7^6 V7:6^6 A7:0 L4 M1:[^6"},
      {34184399, 2,
       "J1 M1:[^1 A1:2 J3 A3:0 A3:1 R M1:#1001\\x200\\x200\\x201001\\x200\\x200^1 M3:&\\x03 J5 A5:0 M5:&\\x03 A5:1 "
       "J6 A6:0 J7 A7:0 A7:1 M7:&\\x03 J8 A8:0 F8 J9 A9:0 M6:&\\x03 A6:1 J10 A10:0 M10:&\\x03 A10:1 L6 F6 L5 "
       "M9:&\\x03 J11 A11:0 A9:1 J12 A12:0 M12:&\\x03 A12:1 A11:1 M11:&\\x03 Y1^2 L12 F12 F3 V1:1^2 V1:1^2 A1:2 "
       "Y7^2 M11:>^2 M11:[^2 Y11^2 V11:4^2 A11:0 M11:#11002\\x200\\x200\\x2011002\\x200\\x200^2 Y11^3 V11:4^3 "
       "M1:=\\x01^2 M1::\\x01\\x01\\x03\\x02S1^2 M1:*\\x02\\x03~m2~s~a~b~c~^2 M1:=\\x02~m2~s~a~b~c~^2 "
       "M1::\\x02\\x02\\x03\\x03S2^2 M1:=\\x03~m3~s~a~b~c~^2 M1::\\x03\\x03\\x03\\x04S3^2 M1:=\\x04~m11~s~a~b~c~^2 "
       "M1::\\x04\\x0B\\x03\\x05S11^2 M1:=\\x05~m12~s~a~b~c~^2 M1::\\x05\\x0C\\x03\\x06S12^2 "
       "M1:=\\x06~m7~s~a~b~c~^2 M1::\\x06\\x07\\x03\\x07S7^2 M1:=\\x07~m9~s~a~b~c~^2 M1::\\x07\\x09\\x03\\x08S9^2 "
       "M1:=\\x08~m10~s~a~b~c~^2 M1::\\x08\\x0A\\x03\\x01S10^2 M1:!0^2 M1:?^2 M1:\\xB2^2 M1:+\\x01^2 M1:[^2 "
       "M1:#1002\\x200\\x200\\x201002\\x200\\x200^2 M1:=\\x01^3 M1::\\x01\\x01\\x03\\x02S1^3 "
       "M1:*\\x02\\x01~m2~s~a~b~c~^3 M1:=\\x02~m2~s~a~b~c~^3 M1::\\x02\\x02\\x03\\x01S2^3 M1:=\\x03~m9~s~a~b~c~^3 "
       "M1::\\x03\\x09\\x03\\x03S9^3 M1:=\\x04~m11~s~a~b~c~^3 M1::\\x04\\x0B\\x03\\x04S11^3 "
       "M1:=\\x05~m10~s~a~b~c~^3 M1::\\x05\\x0A\\x03\\x05S10^3 M1:=\\x06~m7~s~a~b~c~^3 M1::\\x06\\x07\\x03\\x06S7^3 "
       "M1:!0^3 M11:>^3 M11:[^3 M11:#11003\\x200\\x200\\x2011003\\x200\\x200^3 M7:>^2 M7:?^2 S P E Y10^2 V10:8^2 "
       "Y10^3 M9:>^2 M10:>^2 M10:[^2 M10:#0\\x200\\x200\\x200\\x200\\x200^2 M10:>^3 M10:?^3 Y9^2 V9:7^2 Y9^3 M9:[^2 "
       "A11:0 M9:#0\\x200\\x200\\x200\\x200\\x200^2 M9:>^3 M9:?^3 M9:\\xB2^3 L7 M9:+\\x03^3 V9:3^3 L11 M1:?^3 "
       "M1:+\\x01^3 Y1^3 V1:1^3 L9 V10:5^3 V10:5^3 M10:\\xB2^3 M10:+\\x05^3 M10:+\\x05^3 V10:5^3 M10:+\\x05^3 "
       "M10:[^3 M1:[^3 A1:2 V10:5^3 A10:0 M10:#10003\\x200\\x200\\x2010003\\x200\\x200^3 "
       "M1:#1003\\x200\\x200\\x201003\\x200\\x200^3"},
      {34501706, 12,
       "J1 J11 J10 J3 M10:&\\x03 A10:1 J13 R A13:0 F13 A11:1 M11:&\\x03 J14 A14:0 A14:1 J15 M14:&\\x03 A15:0 J16 "
       "A16:0 M15:&\\x03 A15:1 L14 F14 J17 A17:0 A3:1 M3:&\\x03 J18 L10 M16:&\\x03 A16:1 A18:0 M17:&\\x03 "
       "M18:&\\x03 A18:1 A17:1 Y1^5 Y16^5 Y11^5 V1:1^5 A1:2 M16:>^5 M16:?^5 M11:>^5 M11:?^5 M18:>^5 M18:?^5 M15:>^5 "
       "Y18^5 Y15^5 M15:?^5 Y17^5 V17:6^5 Y17^6 M1:=\\x01^5 M1::\\x01\\x01\\x03\\x01S1^5 M1:=\\x02~m18~s~a~b~c~^5 "
       "M1::\\x02\\x12\\x03\\x02S18^5 M1:=\\x03~m3~s~a~b~c~^5 M1::\\x03\\x03\\x03\\x03S3^5 M1:=\\x04~m11~s~a~b~c~^5 "
       "M1::\\x04\\x0B\\x03\\x04S11^5 M1:*\\x05\\x05~m12~s~a~b~c~^5 M1:=\\x05~m12~s~a~b~c~^5 "
       "M1::\\x05\\x0C\\x03\\x05S12^5 M1:=\\x06~m17~s~a~b~c~^5 M1::\\x06\\x11\\x03\\x06S17^5 "
       "M1:=\\x07~m15~s~a~b~c~^5 M1::\\x07\\x0F\\x03\\x07S15^5 M1:=\\x08~m16~s~a~b~c~^5 "
       "M1::\\x08\\x10\\x03\\x08S16^5 M1:!0^5 M1:?^5 M1:[^5 M1:#1005\\x200\\x200\\x201005\\x200\\x200^5 M1:=\\x01^6 "
       "M1::\\x01\\x01\\x03\\x04S1^6 M1:=\\x02~m18~s~a~b~c~^6 M1::\\x02\\x12\\x03\\x01S18^6 M1:=\\x03~m3~s~a~b~c~^6 "
       "M1::\\x03\\x03\\x03\\x03S3^6 M1:=\\x04~m11~s~a~b~c~^6 M1::\\x04\\x0B\\x03\\x05S11^6 "
       "M1:*\\x05\\x06~m12~s~a~b~c~^6 M1:=\\x05~m12~s~a~b~c~^6 M1::\\x05\\x0C\\x03\\x06S12^6 "
       "M1:=\\x06~m17~s~a~b~c~^6 M1::\\x06\\x11\\x03\\x02S17^6 M1:=\\x07~m15~s~a~b~c~^6 "
       "M1::\\x07\\x0F\\x03\\x07S15^6 M1:=\\x08~m16~s~a~b~c~^6 M1::\\x08\\x10\\x03\\x08S16^6 M1:!0^6 M11:[^5 "
       "V17:6^6 A17:0 S P E L16 M18:[^5 V18:2^5 A18:0 M18:#18005\\x200\\x200\\x2018005\\x200\\x200^5 Y3^5 V3:3^5 "
       "M17:>^5 M17:[^5 M17:#0\\x200\\x200\\x200\\x200\\x200^5 M17:>^6 M17:[^6 "
       "M17:#17006\\x200\\x200\\x2017006\\x200\\x200^6 M15:[^5 V15:7^5 A15:0 "
       "M15:#15005\\x200\\x200\\x2015005\\x200\\x200^5 M3:>^5 M3:[^5 M3:#0\\x200\\x200\\x200\\x200\\x200^5 M3:>^6 "
       "M3:?^6 M15:>^6 M15:[^6 M15:#15006\\x200\\x200\\x2015006\\x200\\x200^6 Y18^6 V18:2^6 A18:0 Y3^6 Y15^6 "
       "V15:7^6 A15:0 M18:>^6 M18:[^6 V11:4^5 A11:0 M11:#11005\\x200\\x200\\x2011005\\x200\\x200^5 Y11^6 M11:>^6 "
       "M11:?^6 V3:3^6 M1:?^6 Y1^6 M18:#18006\\x200\\x200\\x2018006\\x200\\x200^6 M3:+\\x03^6 V3:3^6 M3:+\\x03^6 "
       "J19 A19:0 M1:[^6 M3:[^6 F3 V1:1^6 A1:2 M1:#1006\\x200\\x200\\x201006\\x200\\x200^6 M11:[^6 A11:0 "
       "M11:#11006\\x200\\x200\\x2011006\\x200\\x200^6 J20 A20:0 L19 F19 J21 A21:0 Q"},
      {36443455, 7,
       "J5 J6 J4 J1 A4:1 M4:&\\x03 L4 A6:1 J8 A8:0 M5:&\\x03 M6:&\\x03 F8 F5 L5 J9 A9:0 M9:&\\x03 A9:1 J10 A10:0 "
       "J11 A11:0 R A10:1 J12 A12:0 M10:&\\x03 F6 M12:&\\x03 A12:1 J13 A13:0 J14 A14:0 A13:1 L10 M13:&\\x03 F10 J15 "
       "A15:0 M11:&\\x03 A11:1 M15:&\\x03 A15:1 A14:1 M12:>^3 M12:?^3 Y11^3 Y1^3 M11:>^3 M11:?^3 M14:&\\x03 V1:1^3 "
       "A1:2 Y15^3 V15:3^3 A15:0 F15 Y9^3 Y12^3 M9:>^3 M9:?^3 M11:[^3 Y13^3 M13:>^3 M13:[^3 Y14^3 V14:8^3 V13:7^3 "
       "M13:#13003\\x200\\x200\\x2013003\\x200\\x200^3 M14:>^3 M14:[^3 "
       "M14:#14003\\x200\\x200\\x2014003\\x200\\x200^3 A13:0 F12 Y1^4 A14:0 Y14^4 V14:3^4 A14:0 M14:>^4 M14:[^4 "
       "M14:#14004\\x200\\x200\\x2014004\\x200\\x200^4 M1:=\\x01^3 M1::\\x01\\x01\\x03\\x02S1^3 "
       "M1:=\\x02~m9~s~a~b~c~^3 M1::\\x02\\x09\\x03\\x01S9^3 M1:=\\x03~m15~s~a~b~c~^3 M1::\\x03\\x0F\\x03\\x03S15^3 "
       "M1:=\\x04~m12~s~a~b~c~^3 M1::\\x04\\x0C\\x03\\x04S12^3 M1:*\\x05\\x05~m7~s~a~b~c~^3 M1:=\\x05~m7~s~a~b~c~^3 "
       "M1::\\x05\\x07\\x03\\x05S7^3 M1:=\\x06~m11~s~a~b~c~^3 M1::\\x06\\x0B\\x03\\x06S11^3 "
       "M1:=\\x07~m13~s~a~b~c~^3 M1::\\x07\\x0D\\x03\\x07S13^3 M1:=\\x08~m14~s~a~b~c~^3 "
       "M1::\\x08\\x0E\\x03\\x08S14^3 M1:!0^3 M1:?^3 M1:[^3 M1:#1003\\x200\\x200\\x201003\\x200\\x200^3 M1:=\\x01^4 "
       "M1::\\x01\\x01\\x03\\x02S1^4 M1:=\\x02~m9~s~a~b~c~^4 M1::\\x02\\x09\\x03\\x03S9^4 M1:=\\x03~m14~s~a~b~c~^4 "
       "M1::\\x03\\x0E\\x03\\x04S14^4 M1:=\\x04~m12~s~a~b~c~^4 M1::\\x04\\x0C\\x03\\x01S12^4 "
       "M1:*\\x05\\x05~m7~s~a~b~c~^4 M1:=\\x05~m7~s~a~b~c~^4 M1::\\x05\\x07\\x03\\x05S7^4 M1:=\\x06~m11~s~a~b~c~^4 "
       "M1::\\x06\\x0B\\x03\\x06S11^4 M1:=\\x07~m13~s~a~b~c~^4 M1::\\x07\\x0D\\x03\\x07S13^4 M1:!0^4 M1:?^4 S P E "
       "M9:[^3 V9:2^3 A9:0 M9:#9003\\x200\\x200\\x209003\\x200\\x200^3 Y9^4 M9:>^4 M9:[^4 V9:2^4 A9:0 "
       "M9:#9004\\x200\\x200\\x209004\\x200\\x200^4 V11:6^3 F13 M11:#11003\\x200\\x200\\x2011003\\x200\\x200^3 "
       "M11:>^4 M11:[^4 M11:#11004\\x200\\x200\\x2011004\\x200\\x200^4 A11:0 Y11^4 V11:6^4 A11:0 J16 A16:0 V1:1^4 "
       "V1:1^4 M1:+\\x01^4 M1:+\\x01^4 M1:[^4 M1:#1004\\x200\\x200\\x201004\\x200\\x200^4 A1:2 J17 A17:0 L14 F11 Q"},
      // Station 6, dealt player 3, dies and leaves before station 2 hears the deal name it, and
      // station 8, which held entry 3 of the room, leaves as the deal is heard: station 6's death still
      // speaks for player 3.
      {60134714, 2,
       "J1 J4 J3 A4:0 A3:0 J5 A5:0 A5:1 M5:&\\x03 J6 A6:0 M4:&\\x03 L4 J7 A7:0 J9 A9:0 J8 A8:0 M8:&\\x03 A8:1 "
       "M7:&\\x03 A7:1 M6:&\\x03 A6:1 R F3 J10 M9:&\\x03 A9:1 A10:0 F10 M1:=\\x01^1 M1::\\x01\\x01\\x03\\x02S1^1 "
       "M1:*\\x02\\x01~m2~s~a~b~c~^1 M1:=\\x02~m2~s~a~b~c~^1 M1::\\x02\\x02\\x03\\x01S2^1 Y5^1 M5:>^1 M6:>^1 "
       "M5:?^1 Y6^1 M6:[^1 V6:3^1 M6:#6001\\x200\\x200\\x206001\\x200\\x200^1 L6 M1:=\\x03~m6~s~a~b~c~^1 "
       "M1::\\x03\\x06\\x03\\x03S6^1 M1:=\\x04~m9~s~a~b~c~^1 M1::\\x04\\x09\\x03\\x04S9^1 F6 L8 F8 "
       "M1:=\\x05~m5~s~a~b~c~^1 M1::\\x05\\x05\\x03\\x05S5^1 M1:=\\x06~m7~s~a~b~c~^1 "
       "M1::\\x06\\x07\\x03\\x06S7^1 M1:=\\x07~m8~s~a~b~c~^1 M1::\\x07\\x08\\x03\\x07S8^1 M1:!0^1 S G Y9^1 "
       "M9:>^1 L7 Y1^1 M1:?^1 M9:[^1 D V9:4^1 A9:0 M9:#9001\\x200\\x200\\x209001\\x200\\x200^1 V1:1^1 F5 "
       "M1:+\\x01^1 M1:\\xB2^1 M1:+\\x01^1 M1:+\\x01^1 V1:1^1 V1:1^1 M1:[^1 P W A1:2 "
       "M1:#1001\\x200\\x200\\x201001\\x200\\x200^1 D"},
  };
  for (const auto& k : kept) EXPECT_EQ(StationRun(k.station, Parse(k.steps), k.seed).Go(), "") << "seed " << k.seed;
}

}  // namespace
}  // namespace table_model
