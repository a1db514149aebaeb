// The demo race through the frame step with every script of the race (pods, modules, bonuses,
// missiles, triggers, objects, the track, the mode and the effects) acting at random points drawn
// from a seeded sequence (tests/fixtures/race-fuzz.lua), while the player's keys are held. After
// each frame every list of the entity manager and every holder of entities names only entities of
// the race, and an event that a script deleted and made again holds what it took and is watched
// until it has acted on it (rocks fallen, the gate switched, the field applied, the slab slid
// along its slider and the blade turned on its hinge by their own event, the jump's gravity
// given, the pod drawn along the jumper's path), a watch still open at the race's end reported,
// and failing a fixed seed; at the end every pod, its crash ended, drives off
// the game's grid: the computer pods by themselves, the player's (made again when the scripts left
// none) on its keys alone. Each fixed seed sees the kinds of
// script call and the events made again of its row act, and between them the rows hold every kind
// twice. The sanitizer build reports any freed entity, module, event or frame that the race reaches.
//
// Each seed prints a digest of its actions and of its pods at the end, the same whether it runs
// alone or after others, on a loaded machine or not: what the game keeps from one race to the next
// (the computer pods' brain turn, the cameras' smoothed distances) is reset between seeds, and the
// sound device renders as the race steps the game's clock, so that its sounds end at game speed.
// SV_RACE_FUZZ_SEEDS=<first>[-<last>] runs those seeds in place of the fixed ones,
// SV_RACE_FUZZ_FRAMES the number of random frames (scripts/race-fuzz.sh runs many seeds).
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/AiDriving.h"
#include "ai/PodProgress.h"
#include "audio/Device.h"
#include "core/GameState.h"
#include "core/NameHash.h"
#include "demodata/DemoPlacement.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoRaceFixture.h"
#include "game/RaceFuzzHolders.h"
#include "game/ScriptEval.h"
#include "game/WindowedGame.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Spline.h"
#include "input/TInputPC.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "phys/Joints.h"
#include "phys/Values.h"
#include "physics/TPhyController.h"
#include "physics/TPhyPod.h"
#include "placementwriter/PlacementWriter.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityBonus.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventForceField.h"
#include "race/TEventJump.h"
#include "race/TEventJumper.h"
#include "race/TEventRotativeObject.h"
#include "race/TEventTranslation.h"
#include "race/TGameMode.h"
#include "sfx/TCamera.h"

namespace {

using gametest::DemoFile;
using gametest::EvalNumber;
using gametest::ExpectOnlyLiveEntities;
using gametest::RunLua;

bool FixedSeeds() {
  const char* range = std::getenv("SV_RACE_FUZZ_SEEDS");
  return !range || !*range;
}

int RandomFrames() {
  const char* frames = std::getenv("SV_RACE_FUZZ_FRAMES");
  return frames && *frames ? std::atoi(frames) : 300;
}

std::string FixtureText() {
  std::ifstream in(SV_RACE_FUZZ_LUA, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A class script whose every method acts at random after the given methods.
std::string FuzzedClass(const std::string& name, const std::string& methods = "") {
  return name + " = {}\n" + methods + "FuzzClass(" + name + ")\n";
}

// The placed bonuses, one of each kind whose missiles and malus carriers the track then makes:
// life (2), noturn (5), mines (8), steal (9) and blind (16), up the start straight in the lanes of
// the grid, back two seconds after each pick-up.
const struct {
  const char* name;
  int32_t subtype;
  const char* model;
  std::array<float, 3> position;
} kBonuses[] = {
    {"fz_life", 2, "life", {-4, -4, 50}},    {"fz_noturn", 5, "noturn", {4, -4, 50}},
    {"fz_mines", 8, "mines", {-4, -4, 75}},  {"fz_steal", 9, "steal", {4, -4, 75}},
    {"fz_blind", 16, "blind", {0, -4, 100}},
};
const char* const kMissileTypes[] = {"MineMissile", "StealMissile", "NoTurnMissile", "BlindMissile"};
// What the watch of an event made again takes for acting: an object moved half a unit, a slab
// slid half a unit along its slider, a blade turned ten degrees on its hinge. The demo's event
// objects weigh 1; a race frame is 20 ms, and the track's clock switches the gate every 2 s.
constexpr float kMoved = 0.5f;
constexpr float kTurned = 10 * 3.14159265f / 180;
constexpr float kObjectMass = 1;
constexpr float kFrameSeconds = 0.02f;
constexpr float kGateClockSeconds = 2;
// A watch leaves out of its count the frames in which the physics seems to hold its slab or blade
// back (struck by a moving body, or still against something still): at most this many, or four
// times its limit, more than the two seconds that a slab pushed against the end of its way waits
// for the key frame that turns its push. Past them such frames count, and whatever the slab or
// blade then does counts as its event's.
constexpr int kHeldBackFrames = 150;
// The events that the actions delete and make again (FuzzRemakes).
const char* const kRemadeEvents[] = {"Rocks", "Gate", "Slider", "Wind", "Jump", "FzJump", "Mill"};

// The kinds of script calls that act: the class methods, the lap and death functions and the
// effects' scripts.
const char* const kCalls[] = {"Init",    "Update", "Take",   "Fnc1", "Fnc2",  "Fnc3",  "ReInit",
                              "KillSfx", "Clock",  "Notify", "lap",  "death", "effect"};

// A fixed seed, with the kinds of script calls in which an action acts and the events made again
// that it sees act: CTest runs each seed in a process of its own, and each checks its own row.
struct FixedSeed {
  uint32_t seed;
  std::vector<std::string> calls;
  std::vector<std::string> events;
  std::vector<std::string> cases;  // of kCases
};
// The cases that fixed seeds are kept for, which a watch of an event made again sees (NoteCases).
const char* const kCases[] = {"a rock deleted in its fall", "a rock killed in its fall",
                              "the gate killed once switched"};
// Between them the rows hold every kind of script call (kCalls) and every event made again
// (kRemadeEvents), each in two seeds at least, and every case of kCases in one at least
// (TheFixedSeedsSeeEveryKindActTwice), so that one seed racing otherwise leaves every kind seen,
// and an event made again that never acts fails two seeds, at its row if not at its watch; a seed
// kept for a case that no longer reaches it fails at its row.
// In seed 728 a script makes a computer pod under the player's name. In seed 3300115 the mill is
// hinged again touching the ground, its blade left lower and off upright by an earlier deletion:
// the ground must not tip it off its hinge's axis, about which its motor turns it. In seed 9100169
// the player's pod, made again by a script, died too soon after for a crash and was lined up in the
// air with the refused crash's landing still to take. Those were the races of the seeds before a
// popup held the scripts' clocks and the game's clock; they race otherwise since, and the rows say
// what each sees now. Seeds 86 and 3081348876 reach the gate made again killed once the track's
// clock has switched it, 9300806 a copy of the rocks made again killed in its fall, and
// 3081348882 one deleted in its fall.
const FixedSeed kFixedSeeds[] = {
    {17,
     {"Init", "Update", "Fnc1", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"Gate"}, {}},
    {35,
     {"Init", "Update", "Take", "Fnc1", "Fnc2", "Fnc3", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"FzJump", "Mill", "Wind"}, {}},
    {86,
     {"Init", "Update", "Take", "Fnc1", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"Gate", "Mill", "Rocks", "Slider", "Wind"}, {"the gate killed once switched"}},
    {93,
     {"Init", "Update", "Take", "Fnc1", "ReInit", "KillSfx", "Clock", "Notify", "death", "effect"},
     {"Slider"}, {}},
    {728,
     {"Init", "Update", "Fnc1", "ReInit", "Clock", "Notify", "lap", "death", "effect"},
     {"FzJump", "Gate", "Jump"}, {}},
    {3300115,
     {"Init", "Update", "Take", "Fnc1", "Fnc3", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"Gate", "Jump", "Mill", "Rocks"}, {}},
    {9100169,
     {"Init", "Update", "Take", "Fnc1", "Fnc3", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"Slider"}, {}},
    {9300806,
     {"Init", "Update", "Fnc1", "ReInit", "KillSfx", "Clock", "Notify", "death", "effect"},
     {"Rocks"}, {"a rock killed in its fall"}},
    {3081348826,
     {"Init", "Update", "Take", "Fnc1", "Fnc2", "Fnc3", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death",
      "effect"},
     {"Jump", "Rocks", "Slider"}, {}},
    {3081348876,
     {"Init", "Update", "Fnc1", "Fnc3", "ReInit", "KillSfx", "Clock", "Notify", "lap", "death", "effect"},
     {"Gate", "Wind"}, {"the gate killed once switched"}},
    {3081348882,
     {"Init", "Update", "Take", "Fnc1", "ReInit", "KillSfx", "Clock", "Notify", "death", "effect"},
     {"FzJump", "Jump", "Rocks", "Slider"}, {"a rock deleted in its fall"}},
};

std::vector<uint32_t> Seeds() {
  std::vector<uint32_t> seeds;
  if (FixedSeeds()) {
    for (const FixedSeed& fixed : kFixedSeeds) seeds.push_back(fixed.seed);
    return seeds;
  }
  const char* range = std::getenv("SV_RACE_FUZZ_SEEDS");
  char* end = nullptr;
  const uint32_t first = static_cast<uint32_t>(std::strtoul(range, &end, 10));
  const uint32_t last = *end == '-' ? static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10)) : first;
  for (uint32_t seed = first; seed <= last && seed >= first; ++seed) seeds.push_back(seed);
  return seeds;
}

TEST(RaceFuzzSeeds, TheFixedSeedsSeeEveryKindActTwice) {
  const auto rowsWith = [](auto part, const std::string& name) {
    return std::ranges::count_if(kFixedSeeds, [&](const FixedSeed& fixed) {
      return std::ranges::count(fixed.*part, name) > 0;
    });
  };
  for (const char* call : kCalls)
    EXPECT_GE(rowsWith(&FixedSeed::calls, call), 2) << "fixed seeds that act in a " << call << " call";
  for (const char* event : kRemadeEvents)
    EXPECT_GE(rowsWith(&FixedSeed::events, event), 2)
        << "fixed seeds that see the event " << event << " made again act";
  for (const char* seen : kCases) EXPECT_GE(rowsWith(&FixedSeed::cases, seen), 1) << "fixed seeds that reach " << seen;
}

// The kinds of script calls in which an action of the race's scripts was drawn.
std::vector<std::string> CallsThatActed() {
  std::vector<std::string> acted;
  for (const char* call : kCalls)
    if (EvalNumber(std::string("FuzzReached['") + call + "'] or 0") == 1) acted.emplace_back(call);
  return acted;
}

// A digest of a text, for the seed's line.
std::string Digest(const std::string& text) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(NameHash64(text.c_str())));
  return hex;
}

// The race has the game's window, on which the sound library opens.
class FuzzedRace : public gametest::Windowed<gametest::DemoRace> {
 protected:
  std::set<std::string> remadeThatActed;
  std::set<std::string> casesSeen;

  // A fixed seed that has raced to its end has seen what its row says act.
  void ExpectItsRowSeen(uint32_t seed) const {
    const auto* fixed = std::ranges::find(kFixedSeeds, seed, &FixedSeed::seed);
    if (fixed == std::end(kFixedSeeds)) return;
    const std::vector<std::string> calls = CallsThatActed();
    for (const std::string& call : fixed->calls)
      EXPECT_TRUE(std::ranges::count(calls, call)) << "an action acts in a " << call << " call";
    for (const std::string& event : fixed->events)
      EXPECT_TRUE(remadeThatActed.count(event)) << "the event " << event << " made again is seen to act";
    for (const std::string& seen : fixed->cases) EXPECT_TRUE(casesSeen.count(seen)) << "the race reaches " << seen;
  }

  void AddFilesFromDemoData() override {
    namespace fs = std::filesystem;
    const fs::path root = dir.Path();
    fs::create_directories(root / "BONUS");
    for (const auto& bonus : kBonuses)
      fs::copy_file(root / "OBJETS3D/Demo/rock.dff", root / "BONUS" / (std::string(bonus.model) + ".dff"),
                    fs::copy_options::overwrite_existing);
    for (const char* type : kMissileTypes)
      for (const char* ext : {".dff", ".COL", ".INI"})
        fs::copy_file(root / "MISSILES" / (std::string("Rocket") + ext), root / "MISSILES" / (std::string(type) + ext),
                      fs::copy_options::overwrite_existing);
    std::vector<placementwriter::PlacementRecord> records = demodata::DemoPlacementRecords();
    for (const auto& bonus : kBonuses) {
      placementwriter::PlacementRecord r =
          placementwriter::PlacementRecord::Bonus(bonus.name, bonus.subtype, bonus.position);
      // Lifted to the grid's height along at, as the start positions are.
      r.up = {0, 0, -1};
      r.at = {0, 1, 0};
      r.respawnMode = kRespawnFixedDelay;
      r.respawnValues[0] = 2000;
      records.push_back(r);
    }
    std::ofstream(root / "CIRCUITS/Demo/DemomgrA.MGR", std::ios::binary) << placementwriter::PlacementFile(records);
  }

  // The race with every script class of it acting at random from the seed on, or, not acting,
  // with the fuzzed scripts in place only.
  void StartFuzzedRace(uint32_t seed, bool acting = true) {
    // What the game rightly keeps from one race to the next would make a seed race otherwise
    // after other seeds than alone.
    gBrainTurn = {};
    TCamera::previousDistance = TCamera::distanceBefore = 0;
    // The race's sounds hold entities too. A sound device playing in real time would end a sound
    // in fewer race frames the slower the race runs (a loaded machine, a sanitizer), and what the
    // game does at its end (a random sound group's next pick draws from the game's one random
    // sequence) would move every later draw: the device renders 20 ms of sound for each race frame
    // of 20 ms instead, with no sound card probed.
    setenv("ALSOFT_DRIVERS", "null", 1);
    audio::RenderOnDemand(true);
    std::vector<std::pair<std::string, std::string>> files = {
        {"SCRIPTS\\Global.lua", DemoFile("SCRIPTS/Global.lua") +
                                    "FuzzState = " + std::to_string(seed % 2147483646 + 1) + "\n" + FixtureText() +
                                    (acting ? "" : "FuzzOn = 0\n")},
        // The race never ends: no lap count is reached, and the mode's own end is left out.
        {"SCRIPTS\\Arcade.lua",
         DemoFile("SCRIPTS/Arcade.lua") + "function Arcade.Update(self) end\nFuzzClass(Arcade)\n"},
        {"CIRCUITS\\Demo\\Demolua.lua",
         DemoFile("CIRCUITS/Demo/Demolua.lua") + "local init = Demolua.Init\nfunction Demolua.Init(self) init(self) "
                                                 "SetNbLap(1000) end\nFuzzClass(Demolua)\n"},
        {"CIRCUITS\\GlobalTracks.lua", DemoFile("CIRCUITS/GlobalTracks.lua") + "FuzzClass(GlobalTracks)\n"},
        {"PODS\\vul\\vul.lua", FuzzedClass("vul")},
    };
    for (const char* module : {"Module01", "Module02", "Module03"})
      files.emplace_back(std::string("PODS\\MODULES\\") + module + ".lua",
                         DemoFile(std::string("PODS/MODULES/") + module + ".lua") + "FuzzClass(" + module + ")\n");
    for (const auto& bonus : kBonuses)
      files.emplace_back(std::string("BONUS\\") + bonus.model + ".lua", FuzzedClass(bonus.model));
    for (const char* carrier : {"noturn_Effect", "blind_Effect"})
      files.emplace_back(std::string("BONUS\\") + carrier + ".lua", FuzzedClass(carrier));
    for (const char* type : {"Rocket", "MineMissile", "StealMissile", "NoTurnMissile", "BlindMissile"})
      files.emplace_back(std::string("MISSILES\\") + type + ".lua", FuzzedClass(type));
    // The pods' spawn effects, loaded at the race start and for every pod made later, and the
    // effect that the actions load, whose load fails now and then on a missing mesh.
    for (const char* effect : {"sfx_spawn", "sfx_spawn2"})
      files.emplace_back(std::string("SFX\\") + effect + ".lua",
                         DemoFile(std::string("SFX/") + effect + ".lua") + "FuzzEffect()\n");
    files.emplace_back("SFX\\sfx_fuzz.lua", "FuzzEffect()\nmesh(FuzzPick({'spawn_ring.dff', 'fz_none.dff'}))\n");
    for (const char* placed : {"check_1", "check_2", "check_3", "check_4", "wind_zone", "jump_zone", "rock_trigger",
                               "slider_rail", "rock", "mill", "slider", "gate", "check_post"})
      files.emplace_back(std::string("SCRIPTS\\Demo\\") + placed + ".lua", FuzzedClass(placed));
    StartDemoRace(files);
  }

  // An event that a script deleted and made again in one call, with the entity it put in it,
  // watched until it has acted on it.
  struct Remade {
    std::string event;
    std::string entity;
    const TEntity* held = nullptr;
    int frames = 0;  // race frames since in which the event could act, the race not frozen
    // Frames left out of the count: the race frozen by a popup or the countdown, the event unable to act (its
    // entity dead, held by another event, ...), the physics holding the slab or blade back.
    int frozen = 0;
    int unable = 0;
    int heldBack = 0;
    // An alternating event's selector when the event took the entity, where each of the event's
    // falling objects was first seen falling, and the falling event's clock when last looked at.
    int32_t selector = 0;
    std::map<const TEntity*, gfx::V3d> falling;
    float clock = 0;
    // A slab's place or a blade's hinge angle when last looked at, and how far the event itself
    // has slid or turned it: in the frames in which nothing else may have moved it.
    gfx::V3d at;
    float angle = 0;
    float ownTravel = 0;
  };

  // What each kind of event does to what it was made again with (see HasActed), and within how
  // many race frames it has done it: by its own schedule, from the frame in which it was made
  // again, and twice the time its effect takes to show on an object of the demo's mass at rest.
  struct Act {
    const char* what;  // before the entity's name
    const char* how;   // after it
    int frames;
  };
  static Act ActOf(const TEvent& event, const TEntity& entity) {
    const auto frames = [](float seconds) { return static_cast<int>(std::ceil(seconds / kFrameSeconds)); };
    // The time an object takes to move kMoved from rest under a force.
    const auto moving = [](float force) { return force > 0 ? std::sqrt(2 * kMoved * kObjectMass / force) : 0.0f; };
    switch (event.kind) {
      case kEventFallingObjects: {
        // The event's first update launches a copy, which falls under the event's gravity.
        const auto& e = static_cast<const TEventFallingObjects&>(event);
        const float gravity = e.records.empty() ? 0 : e.records.front().gravityForce;
        return {"drops a copy of ", "", 1 + frames(2 * moving(gravity))};
      }
      case kEventAlternateCollision:
        // The track's clock switches the gate in the first frame after its period.
        return {"switches the collisions of ", "", frames(kGateClockSeconds) + 2};
      case kEventTranslation: {
        // The slab slides under the first key frame's push, or, pushed against an end of its rail,
        // once the second key frame turns the push round.
        const auto& e = static_cast<const TEventTranslation&>(event);
        const auto it = std::ranges::find(e.objects, &entity, &TEventTranslation::Attached::entity);
        const float force = it == e.objects.end() ? 0 : std::abs(it->force);
        const float firstKey = e.keyFrames.empty() ? 0 : e.keyFrames.front().duration;
        return {"slides ", "", frames(firstKey + 2 * moving(force))};
      }
      case kEventRotativeObject: {
        // The motor drives the blade at its value, in radians a second.
        const auto& e = static_cast<const TEventRotativeObject&>(event);
        const auto it = std::ranges::find(e.objects, &entity, &TEventRotativeObject::Attached::entity);
        const float speed = it == e.objects.end() ? 0 : std::abs(it->value);
        return {"turns ", "", speed > 0 ? frames(2 * kTurned / speed) : 1};
      }
      // From its next physics step.
      case kEventForceField: return {"pushes ", " with its field", 2};
      // On insertion.
      case kEventJump: return {"gives its jump's gravity to ", "", 1};
      // The track's script updates it every frame.
      case kEventJumper: return {"draws ", " along its path", 2};
      default: return {"acts on ", "", 1};
    }
  }

  // Whether the event, made again by a script, holds the entity the script put in it: "" when it
  // does, else what it should hold, or nothing when it has let go of it as the scripts had it: a
  // pod made under the name of the twin deletes the twin and detaches the entity, a pod that
  // leaves a jump's trigger leaves the jump. A name that the event makes from the entity's
  // (copies, twin) may have been taken by a pod that a script made under it, or by another
  // event's twin.
  static std::optional<std::string> Holds(const TEvent& event, const TEntity& entity) {
    const auto has = [&](const auto& list, auto entityOf) {
      return std::any_of(list.begin(), list.end(), [&](const auto& item) { return entityOf(item) == &entity; });
    };
    const auto takenByAnother = [&](const std::string& name) {
      const TEntity* other = gTEntityManager->GetEntity(name.c_str());
      return other && (other->kind != entity.kind || other->kind == kEntityPod);
    };
    const auto itself = [](const TEntity* e) { return e; };
    const auto field = [](const auto& item) { return item.entity; };
    switch (event.kind) {
      case kEventFallingObjects: {
        const auto& e = static_cast<const TEventFallingObjects&>(event);
        for (int i = 0; i < 4; ++i) {
          const std::string copy = entity.name + "FallingObjects_" + std::to_string(i);
          if (std::none_of(e.records.begin(), e.records.end(),
                           [&](const auto& r) { return r.object && r.object->name == copy; }) &&
              !takenByAnother(copy))
            return "has " + copy;
        }
        return "";
      }
      case kEventAlternateCollision: {
        const auto& e = static_cast<const TEventAlternateCollision&>(event);
        if (IndexOf(e.entities, &entity) >= 0) return "";
        // Its twin's name taken by another event's twin of the entity, the event could not make
        // its own.
        const TEntity* twin = gTEntityManager->GetEntity((entity.name + "_Phantom").c_str());
        if (twin && IndexOf(e.twins, twin) < 0) return std::nullopt;
        return "holds " + entity.name;
      }
      case kEventTranslation:
        return has(static_cast<const TEventTranslation&>(event).objects, field) ? "" : "slides " + entity.name;
      case kEventRotativeObject:
        return has(static_cast<const TEventRotativeObject&>(event).objects, field) ? "" : "turns " + entity.name;
      case kEventForceField:
        return has(static_cast<const TEventForceField&>(event).entities, itself) &&
                       entity.phyObject->FindForceField(event.name.c_str())
                   ? ""
                   : "pushes " + entity.name;
      case kEventJump:
        if (!has(static_cast<const TEventJump&>(event).pods, itself)) return std::nullopt;
        return entity.inJump ? "" : "holds " + entity.name + " in its jump";
      case kEventJumper:
        return has(static_cast<const TEventJumper&>(event).carried, field) ? "" : "carries " + entity.name;
      default:
        return "";
    }
  }

  // The other events that slide or turn the entity, or carry it when asked.
  static std::vector<const TEvent*> OtherMovers(const TEvent& event, const TEntity& entity, bool carried) {
    const auto in = [&](const auto& list) {
      return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.entity == &entity; });
    };
    std::vector<const TEvent*> movers;
    for (const TEvent* other : RegisteredEvents()) {
      if (other == &event) continue;
      const auto* slides = dynamic_cast<const TEventTranslation*>(other);
      const auto* turns = dynamic_cast<const TEventRotativeObject*>(other);
      const auto* carries = dynamic_cast<const TEventJumper*>(other);
      if ((slides && in(slides->objects)) || (turns && in(turns->objects)) ||
          (carried && carries && in(carries->carried)))
        movers.push_back(other);
    }
    return movers;
  }

  // Whether the event can act on the entity in this frame: a pod pushed by a field is in the
  // simulation (a dead one is not), a slab or blade that a script killed has left it, and a gate
  // that a script killed has its collisions off whatever the event switches; an entity
  // held by another event's slider or hinge as well moves as both let it, and takes its collisions
  // from the slider's event; one that another event's jumper carries goes where the jumper's
  // follower draws it, whether or not the jumper is updated, and a pod that two jumpers carry
  // goes toward the path of the one that took it or was updated last; a falling-objects event
  // launches only as the track's script updates it, its clock then moving on, and drops nothing
  // while the copy it launched is one that a script deleted or killed in its fall; a pod made under
  // the name of the track's rock, slab or blade keeps its own hover against pushes meant for them.
  static bool CanAct(const TEvent& event, const TEntity& entity, Remade& r) {
    const auto heldElsewhere = [&](bool carried) { return !OtherMovers(event, entity, carried).empty(); };
    switch (event.kind) {
      case kEventForceField: return entity.phyObject->parts.front()->IsSimulated();
      case kEventFallingObjects: {
        const auto& e = static_cast<const TEventFallingObjects&>(event);
        const float clock = std::exchange(r.clock, e.time);
        // A copy that a script deleted or killed in its fall falls no more; the event has nothing
        // to drop until it launches the next at its rate.
        const auto falling = [&](bool stopped) {
          return std::any_of(e.records.begin(), e.records.end(), [&](const auto& record) {
            const TEntity* copy = record.object;
            const bool lost = !copy || copy->dead || !copy->phyObject || !copy->phyObject->parts.front()->IsSimulated();
            return record.state == kFallingFalling && lost == stopped;
          });
        };
        return entity.kind != kEntityPod && r.clock > clock && (falling(false) || !falling(true));
      }
      case kEventAlternateCollision: return !entity.dead && !heldElsewhere(false);
      case kEventTranslation:
      case kEventRotativeObject: return entity.kind != kEntityPod && !entity.dead && !heldElsewhere(true);
      case kEventJumper: return !heldElsewhere(true);
      default: return true;
    }
  }

  // The hinge's angle of a rotation's blade (radians).
  static std::optional<float> HingeAngle(const TEvent& event, const TEntity& entity) {
    if (const auto* e = dynamic_cast<const TEventRotativeObject*>(&event))
      for (const auto& o : e->objects)
        if (o.entity == &entity && o.hinge) return o.hinge->Angle();
    return std::nullopt;
  }

  // How far a slab or blade went in this frame, and how much of that was the event's own drive:
  // a slab's slide along its present push (none while it pushes with no force), a blade's turn on
  // its hinge. The readings are kept for the next frame.
  struct Motion {
    float moved = 0;   // units or radians
    float driven = 0;
  };
  static Motion MotionOf(const TEvent& event, const TEntity& entity, Remade& r) {
    if (const auto* e = dynamic_cast<const TEventTranslation*>(&event)) {
      gfx::Matrix m;
      entity.phyObject->GetMatrix(&m);
      const gfx::V3d step = m.pos - std::exchange(r.at, m.pos);
      Motion motion{gfx::Length(step), 0};
      for (const auto& o : e->objects) {
        const gfx::V3d push =
            (m.right * o.direction[0] + m.up * o.direction[1] + m.at * o.direction[2]) * (o.value ? o.value->Get() : 0);
        if (o.entity == &entity && gfx::Length(push) > 0)
          motion.driven = std::max(0.0f, gfx::Dot(step, push) / gfx::Length(push));
      }
      return motion;
    }
    if (const std::optional<float> angle = HingeAngle(event, entity)) {
      const float step = std::abs(std::remainder(*angle - std::exchange(r.angle, *angle), 2 * 3.14159265f));
      return {step, step};
    }
    return {};
  }

  // The points at which a slab or blade touches another body: a body that moves pushes it, one
  // that stands still (the track, a placed object, anything out of the simulation) may block it.
  struct Touch {
    gfx::V3d point;
    gfx::V3d normal;
    bool still;
  };
  static std::vector<Touch> TouchesOf(const TEntity& entity) {
    std::vector<Touch> touches;
    for (phys::Body* part : entity.phyObject->parts)
      for (const phys::Contact& c : part->Env().ContactsOf(*part)) {
        if (std::ranges::count(entity.phyObject->parts, c.b)) continue;
        touches.push_back({{c.point.x, c.point.y, c.point.z},
                           {c.normal.x, c.normal.y, c.normal.z},
                           c.b->IsUnmovable() || !c.b->IsSimulated()});
      }
    return touches;
  }

  // Whether a body in motion touches the slab or blade (a pod striking the blade), which may
  // move it as its event does not.
  static bool Struck(const TEvent& event, const TEntity& entity) {
    if (event.kind != kEventTranslation && event.kind != kEventRotativeObject) return false;
    return std::ranges::any_of(TouchesOf(entity), [](const Touch& t) { return !t.still; });
  }

  // Whether something still held the slab or blade back in this frame: it moved touching it
  // (dragged along the ground, which slowed a blade lying on it to less than half its motor's
  // speed), or stood still against it across the way its event drives it (its slider's push, its
  // hinge's motor). Standing still elsewhere, as an event that never acts leaves it, counts.
  static bool HeldBack(const TEvent& event, const TEntity& entity, float moved) {
    constexpr float kStill = 1e-3f;  // units or radians in a frame
    const std::vector<Touch> touches = TouchesOf(entity);
    const bool touchesStill = std::ranges::any_of(touches, [](const Touch& t) { return t.still; });
    if (moved >= kStill) return touchesStill;
    gfx::Matrix m;
    entity.phyObject->GetMatrix(&m);
    // The still body's normal points toward the entity: against the way it is driven there.
    const auto against = [](gfx::V3d normal, gfx::V3d way) {
      const float length = gfx::Length(way);
      return length > 1e-4f && gfx::Dot(normal, way) < -0.5f * length;
    };
    for (const Touch& t : touches) {
      if (!t.still) continue;
      if (const auto* e = dynamic_cast<const TEventTranslation*>(&event)) {
        for (const auto& o : e->objects)
          if (o.entity == &entity && o.value &&
              against(t.normal, (m.right * o.direction[0] + m.up * o.direction[1] + m.at * o.direction[2]) *
                                    o.value->Get()))
            return true;
      } else if (const auto* e = dynamic_cast<const TEventRotativeObject*>(&event)) {
        // What its motor drives it at, which its stored value only asks for.
        const gfx::V3d axis{e->axis[0], e->axis[1], e->axis[2]};
        for (const auto& o : e->objects)
          if (o.entity == &entity && o.hinge &&
              against(t.normal, gfx::Cross(axis, t.point - m.pos) * o.hinge->MotorSpeed()))
            return true;
      }
    }
    return false;
  }

  // Whether the event has acted on the entity since it took it (see ActOf). A jumper acts when
  // it has moved the pod's follower on along its path: how far the pod gets depends on what
  // stands between it and the path, from anywhere on the track.
  static bool HasActed(const TEvent& event, const TEntity& entity, Remade& r) {
    switch (event.kind) {
      case kEventFallingObjects:
        // Fallen, or landed on something at once (the area may have been moved onto the road).
        for (const auto& record : static_cast<const TEventFallingObjects&>(event).records) {
          if (record.state == kFallingTouched || record.state == kFallingTrigger) return true;
          if (!record.object || !record.object->phyObject || record.state != kFallingFalling) continue;
          const gfx::V3d at = Position(record.object);
          const auto [seen, first] = r.falling.try_emplace(record.object, at);
          const gfx::V3d down{record.gravityDirection[0], record.gravityDirection[1], record.gravityDirection[2]};
          if (!first && gfx::Dot(at - seen->second, down) > kMoved) return true;
        }
        return false;
      case kEventAlternateCollision: {
        // Switched, and the entity's collisions follow.
        const int32_t selector = static_cast<const TEventAlternateCollision&>(event).selector;
        return selector != r.selector && entity.phyObject->IsCollisionDetectionEnabled() == (selector != 0);
      }
      case kEventTranslation: return r.ownTravel > kMoved;
      case kEventRotativeObject: return r.ownTravel > kTurned;
      case kEventForceField: {
        const TPhyForceFieldController* field = entity.phyObject->FindForceField(event.name.c_str());
        return field && field->enabled && !field->justStarted;
      }
      case kEventJump: {
        const auto& e = static_cast<const TEventJump&>(event);
        const auto* pod = static_cast<const TPhyPod*>(entity.phyObject);
        return entity.inJump && pod->jumpGravityOwn == e.directionFlag && pod->jumpGravityMagnitude == e.gravity;
      }
      case kEventJumper: {
        const auto& e = static_cast<const TEventJumper&>(event);
        const auto* follower = entity.phyObject->motionController.get();
        if (!follower || follower->active != 1) return false;
        const gfx::V3d target{follower->targetPosition.x, follower->targetPosition.y, follower->targetPosition.z};
        return std::any_of(e.carried.begin(), e.carried.end(), [&](const auto& c) {
          const float t = static_cast<float>(c.stopwatch.Elapsed());
          return c.entity == &entity && t > 0 && gfx::Distance(target, e.spline->PointAt(t / e.params[0])) < 0.01f;
        });
      }
      default:
        return true;
    }
  }

  // The cases of kCases that a watch sees: a copy that the falling rocks made again launched,
  // deleted or killed by a script in its fall (the event drops nothing more until its next
  // launch), and the gate made again killed by a script once the track's clock has switched it
  // (its collisions stay off whatever the event switches).
  void NoteCases(const TEvent& event, const TEntity& entity, const Remade& r) {
    if (const auto* e = dynamic_cast<const TEventFallingObjects*>(&event)) {
      for (const auto& record : e->records) {
        if (record.state != kFallingFalling) continue;
        if (!record.object) casesSeen.insert(kCases[0]);
        else if (record.object->dead) casesSeen.insert(kCases[1]);
      }
    } else if (const auto* e = dynamic_cast<const TEventAlternateCollision*>(&event)) {
      if (entity.dead && e->selector != r.selector) casesSeen.insert(kCases[2]);
    }
  }

  // After each frame: the events made again during it hold what their script put in them, and
  // act on it within their kind's frames, unless the entity went, or a script changed the event
  // (stopped, reset or deleted it: a jump or jumper, which a stop or reset leaves as it is, goes
  // on) or took an entity out of it. A frame in which something else may have moved a slab or
  // blade (another event holding it, a body striking it) neither counts nor adds to what its
  // event did, and one in which something still held it back does not count, up to the bound of
  // such frames (kHeldBackFrames).
  void WatchRemadeEvents(std::vector<Remade>& remade, const std::set<const TEntity*>& beforeTheFrame) {
    std::istringstream made(
        gametest::EvalText("(function() local made = FuzzRemade FuzzRemade = '' return made end)()"));
    for (std::string word; made >> word;) {
      // "event:entity" made again, "-event" deleted, "!event" stopped or reset, "-event:entity"
      // that entity taken out of the event.
      const bool ended = word[0] == '-' || word[0] == '!';
      const size_t colon = word.find(':');
      Remade r;
      r.event = word.substr(ended, colon == std::string::npos ? colon : colon - ended);
      r.entity = colon == std::string::npos ? "" : word.substr(colon + 1);
      if (word[0] == '!')
        if (const TEvent* event = FindEvent(r.event.c_str());
            event && (event->kind == kEventJump || event->kind == kEventJumper))
          continue;
      if (!ended) remade.push_back(r);
      else
        std::erase_if(remade, [&](const Remade& watched) {
          return watched.event == r.event && (colon == std::string::npos || watched.entity == r.entity);
        });
    }
    // The race stands still under a popup, and on the grid until "go": a popup that a script opened
    // as the race started holds the countdown too.
    const bool frozen = (gTInterfaceMenu && gTInterfaceMenu->HasPopup()) || gTGameMode->countdownActive;
    for (auto r = remade.begin(); r != remade.end();) {
      const TEvent* event = FindEvent(r->event.c_str());
      const TEntity* entity = gTEntityManager->GetEntity(r->entity.c_str());
      // An entity made during the frame may have been made after the script put its namesake in.
      if (event && r->frames == 0 && !r->held && entity && entity->phyObject && beforeTheFrame.count(entity)) {
        r->held = entity;
        r->at = Position(entity);
        r->angle = HingeAngle(*event, *entity).value_or(0);
        if (const auto* e = dynamic_cast<const TEventAlternateCollision*>(event)) r->selector = e->selector;
      }
      if (!event || !entity || entity != r->held || !entity->phyObject) {
        r = remade.erase(r);
        continue;
      }
      const std::optional<std::string> holds = Holds(*event, *entity);
      if (holds && !holds->empty()) ADD_FAILURE() << "the event " << r->event << " made again " << *holds;
      const Act act = ActOf(*event, *entity);
      if (!holds || !holds->empty()) {
        r = remade.erase(r);
        continue;
      }
      NoteCases(*event, *entity, *r);
      const bool able = !frozen && CanAct(*event, *entity, *r);
      const bool judging = r->heldBack < std::max(kHeldBackFrames, 4 * act.frames);
      const bool struck = able && judging && Struck(*event, *entity);
      const Motion motion = MotionOf(*event, *entity, *r);
      if (able && !struck) r->ownTravel += motion.driven;
      if (HasActed(*event, *entity, *r)) {
        remadeThatActed.insert(r->event);
        r = remade.erase(r);
        continue;
      }
      if (frozen) ++r->frozen;
      else if (!able) ++r->unable;
      else if (struck || (judging && HeldBack(*event, *entity, motion.moved))) ++r->heldBack;
      else ++r->frames;
      if (r->frames < act.frames) {
        ++r;
        continue;
      }
      ADD_FAILURE() << "the event " << r->event << " made again " << act.what << r->entity << act.how << " within "
                    << act.frames << " frames" << LeftOut(*r);
      r = remade.erase(r);
    }
  }

  // At the race's end, what keeps the entity of an open watch from its event goes: the other
  // events that slide, turn or carry it, and its death (a pod that a script killed stays dead), or
  // a pod's stay out of the simulation (where a translation that let go of it left it). Each event
  // that lets go of it leaves it the newest write left, the watched event's among them.
  static void FreeTheWatched(const std::vector<Remade>& remade) {
    for (const Remade& r : remade) {
      const TEvent* event = FindEvent(r.event.c_str());
      const TEntity* entity = gTEntityManager->GetEntity(r.entity.c_str());
      if (!event || !entity || entity != r.held) continue;
      for (const TEvent* other : OtherMovers(*event, *entity, true)) RunLua("DeleteEvent('" + other->name + "')");
      if (entity->dead || (entity->kind == kEntityPod && !entity->phyObject->parts.front()->IsSimulated()))
        RunLua("ResurectEntity('" + r.entity + "', 1, 0)");
    }
  }

  // The frames that the longest of the open watches may still take: what its count lacks, and
  // the frames held back that its bound still leaves out.
  static int FramesToJudge(const std::vector<Remade>& remade) {
    int most = 0;
    for (const Remade& r : remade) {
      const TEvent* event = FindEvent(r.event.c_str());
      const TEntity* entity = gTEntityManager->GetEntity(r.entity.c_str());
      if (!event || !entity) continue;
      const Act act = ActOf(*event, *entity);
      most = std::max(most, act.frames - r.frames + std::max(kHeldBackFrames, 4 * act.frames) - r.heldBack);
    }
    return most;
  }

  static std::string LeftOut(const Remade& r) {
    return " (frames left out: " + std::to_string(r.frozen) + " frozen, " + std::to_string(r.unable) +
           " unable to act, " + std::to_string(r.heldBack) + " held back)";
  }

  // At the race's end: every watch still open, its frames counted against its limit and those
  // left out, is reported; a fixed seed, which must see what it makes again act, fails on it.
  static void JudgeOpenWatches(const std::vector<Remade>& remade, bool fixed) {
    for (const Remade& r : remade) {
      const TEvent* event = FindEvent(r.event.c_str());
      const TEntity* entity = gTEntityManager->GetEntity(r.entity.c_str());
      if (!event || !entity || entity != r.held) continue;
      const Act act = ActOf(*event, *entity);
      std::ostringstream report;
      report << "the event " << r.event << " made again " << act.what << r.entity << act.how
             << " is still watched at the race's end: " << r.frames << " of its " << act.frames << " frames counted"
             << LeftOut(r);
      if (fixed) ADD_FAILURE() << report.str();
      else std::cout << report.str() << "\n";
    }
  }

  // The seed's line: its actions and its pods (names and places) as digests, the same whether it
  // runs alone or after others, the sounds that played to their end, the kinds of script calls
  // that acted and the events made again that acted.
  void PrintDigest(uint32_t seed, int frames) const {
    std::string pods;
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
      const gfx::V3d at = Position(n->value);
      char place[64];
      std::snprintf(place, sizeof place, "@%.1f,%.1f,%.1f ", at.x, at.y, at.z);
      pods += n->value->name + place;
    }
    std::string reached;
    for (const std::string& call : CallsThatActed()) reached += " " + call;
    std::cout << "seed " << seed << ": " << frames << " frames, " << EvalNumber("FuzzActions") << " actions (digest "
              << Digest(gametest::EvalText("FuzzTrace")) << "), " << gTEntityManager->pods.count << " pods (digest "
              << Digest(pods) << "), " << soundsEnded << " sounds ended, calls that acted:" << reached
              << ", events made again that acted:";
    for (const std::string& event : remadeThatActed) std::cout << " " << event;
    std::cout << ", cases:";
    for (const std::string& seen : casesSeen) std::cout << " [" << seen << "]";
    std::cout << "\n";
  }

  // Every pod alive, whole, with the demo's properties and full of life, out of every track event
  // and every link, its crash ended, its modules blocked (no rocket fired), at rest on the game's
  // grid (two abreast, rows 8 apart), its driving as at "go": the computer pods in front, the
  // player's pod, which drives on its keys alone, behind them.
  // Returns the pods in their grid order, the player's pod last.
  std::vector<TEntityPod*> LineUpThePods() {
    // The popup would freeze the race. The events go with the copies and twins they made; the
    // missiles and mines that are about would knock pods off the road. The bonuses go too: one
    // that a script moved off the start straight's way would draw a computer pod's route across
    // the infield into a wall, which is its hunt and not its driving.
    if (gTInterfaceMenu && gTInterfaceMenu->HasPopup()) RunLua("ExitPopup(0)");
    RunLua("for _, event in ipairs(FuzzEvents) do DeleteEvent(event) end");
    for (TEntity* missile : Snapshot(gTEntityManager->missiles)) gTEntityManager->DeleteEntity(missile->name.c_str());
    for (TEntity* bonus : Snapshot(gTEntityManager->bonuses)) gTEntityManager->DeleteEntity(bonus->name.c_str());
    // A computer pod made under the player's name leaves none on the player's keys: a script
    // makes the player's pod again.
    bool player = false;
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) player = player || (n->value->flags & kEntityPlayer1);
    if (!player)
      RunLua("CreatePodPlayer('Player1', 'vul.dff', 'vul', 2, 'Module01', 'Module02', 'Module03')");
    Frames(1);
    std::vector<TEntityPod*> pods;
    for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
      auto* pod = static_cast<TEntityPod*>(n->value);
      pods.insert(pod->flags & kEntityPlayer1 ? pods.end() : pods.begin(), pod);
      const std::string name = "'" + pod->name + "'";
      RunLua("LoadPodProperties(" + name + ", 'PODS\\\\Pod.ini') NotifyToEntity(" + name + ", 35, -1) ResurectEntity(" +
             name + ", 1, 0) ShowEntity(" + name + ") BonusCancel(" + name + ") SetInvcmd(" + name + ", 0) SetBlkmod(" +
             name + ", 1)");
    }
    // A pod in the middle of a crash respawns and races again, as in the race, while the others
    // wait as during the countdown (driving, they might crash in their turn).
    const auto crashed = [&pods] {
      return std::any_of(pods.begin(), pods.end(),
                         [](const TEntityPod* pod) { return pod->crashStage != kCrashRacing; });
    };
    gTGameMode->countdownActive = 1;
    for (int frame = 0; frame < 150 && crashed(); ++frame) Frames(1);
    gTGameMode->countdownActive = 0;
    for (const TEntityPod* pod : pods) EXPECT_EQ(pod->crashStage, kCrashRacing) << pod->name << "'s crash ends";
    // Linked by a script under another entity, a pod would steer by its frame's place there, and
    // an object linked under a pod would be carried into it: each stands on its own where it is.
    for (auto* n = gTEntityManager->entities.head; n; n = n->next) {
      gfx::Frame* frame = n->value->clump ? n->value->clump->GetFrame() : nullptr;
      if (!frame || !frame->Parent()) continue;
      const gfx::Matrix world = frame->GetLTM();
      frame->RemoveFromParent();
      frame->Transform(world, gfx::CombineOp::Replace);
    }
    for (const TEntityPod* pod : pods)
      if (!pod->phyObject) {
        ADD_FAILURE() << pod->name << " has no physical object";
        return {};
      }
    // Pods beyond the grid's eight places stand in rows of the same kind ahead of its first row,
    // on the start straight; the player's pod takes the last place.
    const auto place = [](int number) { return *gTrack->startPositions.Find(TNameKey::From(number))->value; };
    const gfx::V3d back = place(3).pos - place(1).pos;
    const size_t ahead = pods.size() > 8 ? pods.size() - 8 : 0;
    const auto lineUp = [&] {
      for (size_t i = 0; i < pods.size(); ++i) {
        TEntityPod* pod = pods[i];
        if (i >= ahead) {
          RunLua("PlacePodGrille('" + pod->name + "', " + std::to_string(i - ahead + 1) + ")");
        } else {
          gfx::Matrix m = place(1 + static_cast<int>(i % 2));
          m.pos = m.pos - back * static_cast<float>((ahead + 1) / 2 - i / 2);
          pod->phyObject->SetMatrix(m);
          pod->SyncFrameFromPhysics();
        }
        for (phys::Body* body : pod->phyObject->parts) {
          body->SetLinearVelocity({0, 0, 0});
          body->SetAngularVelocity({0, 0, 0});
        }
        // Its time in the air counts from here, as from a jumper's release. A pod that died too
        // soon after its making or its last crash, its crash signal refused, still has that
        // signal's landing to take, on a step that records no take-off: taken there in the air,
        // it would count from its last take-off before the line-up, crash on the grid and come
        // back on the path.
        if (TPhyPod* phyPod = pod->GetPhyPod()) phyPod->takeOffTime = phyPod->clock;
      }
    };
    // A pod taken there from the air would take its first step as in the air: lined up once, the
    // pods find the road under them, and are lined up again at rest.
    lineUp();
    Frames(2);
    lineUp();
    for (TEntityPod* pod : pods) {
      // What the computer driving learnt in the race (the pods about, its lane, its crawl, its
      // place on the path) is forgotten; its settings stay.
      const TPodDriving kept = pod->driving;
      pod->driving = TPodDriving{};
      pod->driving.catchUpAhead = kept.catchUpAhead;
      pod->driving.catchUpBehind = kept.catchUpBehind;
      pod->pathSide = 0;
      pod->pathList.Clear();
      FindEntityPathNode(pod, Position(pod));
      ReleasePod(pod);
    }
    return pods;
  }
};

class RaceFuzz : public FuzzedRace, public testing::WithParamInterface<uint32_t> {};

TEST_P(RaceFuzz, TheRaceRunsOnOverWhatItsScriptsDo) {
  const uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  StartFuzzedRace(seed);
  if (HasFatalFailure()) return;
  Go();
  const int8_t racing = gGameState;
  // Accelerate and the module's trigger held; the bonus key and the module keys now and then.
  for (int32_t control : {6, 9, 29, 30, 31, 32, 33}) {
    gTInput->controls[control].primary.reset();
    gTInput->controls[control].secondary.reset();
  }
  std::mt19937 random(seed);
  // Events made again at the race start are not watched: their frames have gone by.
  RunLua("FuzzRemade = ''");
  std::vector<Remade> remade;
  // After the random frames every watch still open is judged: the race runs on, its scripts no
  // longer acting, the player's keys let go but the accelerator and the popup left, what keeps a
  // slab or blade from its event gone, until each watch has ended, at most as long as the
  // longest of them may still take.
  const int frames = RandomFrames();
  int end = frames + 1;
  for (int frame = 0; frame < end; ++frame) {
    gTInput->controls[6].value = 255;
    if (frame == frames) {
      RunLua("FuzzOn = 0");
      for (int32_t control : {9, 29, 30, 31, 32, 33}) gTInput->controls[control].value = 0;
      FreeTheWatched(remade);
      end = frames + FramesToJudge(remade);
    }
    if (frame >= frames) {
      if (remade.empty()) break;
      if (gTInterfaceMenu->HasPopup()) RunLua("ExitPopup(0)");
    } else {
      gTInput->controls[9].value = random() % 2 ? 255 : 0;
      gTInput->controls[33].value = random() % 8 == 0 ? 255 : 0;
      for (int32_t control = 29; control <= 32; ++control) gTInput->controls[control].value = 0;
      if (random() % 16 == 0) gTInput->controls[29 + random() % 4].value = 255;
      // A pod that has passed every checkpoint: its next frame in the start area counts a lap.
      if (random() % 8 == 0 && gTEntityManager->pods.count > 0) {
        auto* n = gTEntityManager->pods.head;
        for (uint32_t skip = random() % gTEntityManager->pods.count; skip > 0; --skip) n = n->next;
        static_cast<TEntityPod*>(n->value)->nextCheckpoint = static_cast<int16_t>(gTrack->checkpoints.count + 1);
      }
      // The player leaves a popup that a script opened after a while.
      if (gTInterfaceMenu->HasPopup() && random() % 4 == 0) RunLua("ExitPopup(" + std::to_string(random() % 3) + ")");
    }
    const std::vector<TEntity*> entities = Snapshot(gTEntityManager->entities);
    const std::set<const TEntity*> beforeTheFrame(entities.begin(), entities.end());
    Frames(1);
    ASSERT_NE(gTEntityManager, nullptr);
    ExpectOnlyLiveEntities("after frame " + std::to_string(frame));
    WatchRemadeEvents(remade, beforeTheFrame);
    if (HasFailure()) {
      PrintDigest(seed, frame + 1);
      return;
    }
  }
  JudgeOpenWatches(remade, FixedSeeds());
  gTInput->controls[6].value = 0;
  EXPECT_EQ(gGameState, racing) << "the race runs";
  EXPECT_GT(EvalNumber("FuzzActions"), 20) << "the scripts acted";
  PrintDigest(seed, RandomFrames());
  if (FixedSeeds()) ExpectItsRowSeen(seed);

  // Every pod drives: the computer pods by themselves, the player's on its keys alone.
  const std::vector<TEntityPod*> lined = LineUpThePods();
  if (HasFailure()) return;
  ASSERT_FALSE(lined.empty()) << "no pod to drive";
  ASSERT_TRUE(lined.back()->flags & kEntityPlayer1) << "a pod on the player's keys";
  std::vector<std::pair<std::string, gfx::V3d>> starts;
  for (const TEntityPod* pod : lined) starts.emplace_back(pod->name, Position(pod));
  Frames(50);
  // Without its keys the player's pod only settles to its hover height.
  const gfx::V3d moved = Position(lined.back()) - starts.back().second;
  EXPECT_LT(std::hypot(moved.x, moved.z), 1.0f) << lined.back()->name << " stays without its keys";
  gTInput->controls[6].value = 255;
  Frames(150);
  gTInput->controls[6].value = 0;
  for (const auto& [name, start] : starts) {
    const TEntity* pod = gTEntityManager->GetPod(name.c_str());
    ASSERT_NE(pod, nullptr) << name;
    EXPECT_GT(gfx::Length(Position(pod) - start), 30.0f) << name << " drives";
  }
  ExpectOnlyLiveEntities("after the drive");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RaceFuzz, testing::ValuesIn(Seeds()), [](const testing::TestParamInfo<uint32_t>& info) {
  return "seed" + std::to_string(info.param);
});

// A watch on its own: after "go", with the race's scripts not acting, the watch of an event made
// again in a fixed case, which it either sees act or fails, once.
class RaceWatch : public FuzzedRace {
 protected:
  void SetUp() override {
    FuzzedRace::SetUp();
    if (HasFatalFailure()) return;
    StartFuzzedRace(1, false);
    if (HasFatalFailure()) return;
    Go();
  }

  // Runs frames until the watch has ended, at most `most`, running the script call before the
  // given frame; the failures it reported, the greatest distance the entity went from where it
  // was, and the watch if still open.
  struct Watched {
    testing::TestPartResultArray failures;
    float farthest = 0;
    std::vector<Remade> open;
  };
  void Watch(const char* made, const char* entityName, int callFrame, const char* call, Watched& watched,
             int most = 400) {
    RunLua(std::string("FuzzRemade = '") + made + "'");
    const TEntity* entity = gTEntityManager->GetEntity(entityName);
    ASSERT_NE(entity, nullptr);
    const gfx::V3d start = Position(entity);
    std::vector<Remade> remade;
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &watched.failures);
    for (int frame = 0; frame < most && (frame == 0 || !remade.empty()); ++frame) {
      if (frame == callFrame) RunLua(call);
      const std::vector<TEntity*> entities = Snapshot(gTEntityManager->entities);
      Frames(1);
      WatchRemadeEvents(remade, std::set<const TEntity*>(entities.begin(), entities.end()));
      watched.farthest = std::max(watched.farthest, gfx::Distance(Position(entity), start));
    }
    watched.open = remade;
  }

  // The race's end judging what is still watched, for a fixed seed or a searched one.
  static void JudgeAtTheEnd(const Watched& watched, bool fixed, testing::TestPartResultArray& failures) {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    JudgeOpenWatches(watched.open, fixed);
  }

  // Another translation pushes the slab to the end of its way and goes; the track's translation,
  // made again without key frames, pushes it there on.
  void SliderMadeAgainAgainstTheEndOfItsWay() {
    RunLua("CreateEventTranslation('FzSlider', 'wind_zone') TranslationAttachEntity('FzSlider', 'slider', 8, -1, 0, 0) "
           "StartEvent('FzSlider')");
    Frames(100);
    RunLua("DeleteEvent('FzSlider') DeleteEvent('Slider') CreateEventTranslation('Slider', 'slider_rail') "
           "TranslationAttachEntity('Slider', 'slider', 8, -1, 0, 0) StartEvent('Slider')");
  }

  void ExpectSeenActing(const Watched& watched, const char* event) const {
    EXPECT_EQ(watched.failures.size(), 0) << watched.failures.GetTestPartResult(0).message();
    EXPECT_TRUE(remadeThatActed.count(event)) << "the event " << event << " made again is seen to act";
  }

  static void ExpectFailedOnce(const Watched& watched, const std::string& failure) {
    ASSERT_EQ(watched.failures.size(), 1);
    const std::string message = watched.failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find(failure), std::string::npos) << message;
  }
};

// Another translation (of another owner, as their control values' names would meet otherwise)
// pushes the slab along the same rail for two seconds, to the end of its way, then goes: the slab
// whose own event pushes with no force has not slid by it.
TEST_F(RaceWatch, ASlabThatAnotherEventMovesHasNotSlidByItsOwn) {
  // Its one key frame pushes with nothing for a second.
  RunLua("DeleteEvent('Slider') CreateEventTranslation('Slider', 'slider_rail') "
         "TranslationAttachEntity('Slider', 'slider', 0, 1, 0, 0) TranslationAddKeyFrame('Slider', 0, 1, 0, 0, 1, 0) "
         "StartEvent('Slider') CreateEventTranslation('FzSlider', 'wind_zone') "
         "TranslationAttachEntity('FzSlider', 'slider', 8, -1, 0, 0) StartEvent('FzSlider')");
  Watched watched;
  Watch("Slider:slider", "slider", 100, "DeleteEvent('FzSlider')", watched);
  EXPECT_GT(watched.farthest, kMoved) << "the other translation slides the slab";
  ExpectFailedOnce(watched, "the event Slider made again slides slider within 50 frames");
  EXPECT_FALSE(remadeThatActed.count("Slider"));
}

// A slab pushed against the end of its way stands still there for two seconds, longer than its
// push needs to slide it, uncounted, and slides once its push turns.
TEST_F(RaceWatch, ASlabPushedAgainstTheEndOfItsWayWaitsUncountedForItsPushToTurn) {
  SliderMadeAgainAgainstTheEndOfItsWay();
  Watched watched;
  Watch("Slider:slider", "slider", 100, "TranslationChangeForceDirection('Slider', 'slider', 1, 0, 0)", watched);
  ExpectSeenActing(watched, "Slider");
}

// A slab pushed against the end of its way for good, by a translation without key frames, is left
// out of its watch for a bounded number of frames, then fails it.
TEST_F(RaceWatch, ASlabPushedForGoodAgainstTheEndOfItsWayFailsItsWatchPastItsBound) {
  SliderMadeAgainAgainstTheEndOfItsWay();
  Watched watched;
  Watch("Slider:slider", "slider", -1, "", watched);
  ExpectFailedOnce(watched,
                   "slides slider within 36 frames (frames left out: 0 frozen, 0 unable to act, 150 held back)");
}

// A blade hinged again and not started, its motor off, stands still against a still post on the
// side to which its stored value would turn it: nothing holds it back from what its motor does,
// and its watch fails within its limit.
TEST_F(RaceWatch, ABladeWhoseMotorIsOffIsNotHeldBackByAPostAcrossItsStoredWay) {
  RunLua("DeleteEvent('Mill') CreateEventRotativeObject('Mill', 'mill_pivot', 0, 1, 0) "
         "RotativeObjectAttachEntity('Mill', 'mill', 1.5)");
  // The blade's tip at +3 along it turns toward -z at a positive speed about +y: the post stands
  // there against its face.
  gfx::Matrix m;
  gTEntityManager->GetEntity("mill")->phyObject->GetMatrix(&m);
  m.pos = m.pos + m.right * 3.0f - m.at * 0.69f;
  gTEntityManager->GetEntity("check_post")->phyObject->SetMatrix(m);
  Watched watched;
  Watch("Mill:mill", "mill", -1, "", watched);
  ExpectFailedOnce(watched, "turns mill within 12 frames (frames left out: 0 frozen, 0 unable to act, 0 held back)");
}

// The blade of a rotation made again, killed, cannot turn: its watch is still open when the race
// ends, reported for a searched seed and failing a fixed one.
TEST_F(RaceWatch, AWatchStillOpenAtTheRacesEndFailsAFixedSeed) {
  RunLua("KillEntity('mill') DeleteEvent('Mill') CreateEventRotativeObject('Mill', 'mill_pivot', 0, 1, 0) "
         "RotativeObjectAttachEntity('Mill', 'mill', 1.5) StartEvent('Mill')");
  Watched watched;
  Watch("Mill:mill", "mill", -1, "", watched, 50);
  EXPECT_EQ(watched.failures.size(), 0);
  ASSERT_EQ(watched.open.size(), 1);
  testing::TestPartResultArray searched, fixed;
  JudgeAtTheEnd(watched, false, searched);
  EXPECT_EQ(searched.size(), 0);
  JudgeAtTheEnd(watched, true, fixed);
  ASSERT_EQ(fixed.size(), 1);
  EXPECT_THAT(fixed.GetTestPartResult(0).message(),
              testing::HasSubstr("turns mill is still watched at the race's end: 0 of its 12 frames counted (frames "
                                 "left out: 0 frozen, 50 unable to act, 0 held back)"));
}

// Stopping or resetting a jumper changes nothing of what it carries: the watch of the track's
// jumper made again with a pod goes on, and sees it draw the pod.
TEST_F(RaceWatch, AJumperStoppedAndResetGoesOnBeingWatched) {
  RunLua("DeleteEvent('Jump') CreateEventJumper('Jump', 'jump_zone', 'jump.spl', 1500, 0, 1, 1, 300, 200, 300) "
         "JumperInsertEntity('Jump', 'Player1')");
  Watched watched;
  Watch("Jump:Player1", "Player1", 0, "StopEvent('Jump') ReInitEvent('Jump')", watched);
  ExpectSeenActing(watched, "Jump");
}

// A pod that a jumper of its own hands to the track's jumper is watched as taken by it, unless the
// track's jumper carried it already: taken again just before its way's end, the pod is let go in
// the same frame, as a carrying run to its end, and no new taking is watched.
TEST_F(RaceWatch, AJumperTakesAPodAgainOnlyWhenItDoesNotCarryItAlready) {
  const auto* jump = static_cast<const TEventJumper*>(FindEvent("Jump", kEventJumper));
  ASSERT_NE(jump, nullptr);
  const auto carried = [&](const char* pod) {
    return std::ranges::find(jump->carried, gTEntityManager->GetEntity(pod), &TEventJumper::Carried::entity);
  };
  RunLua("JumperInsertEntity('Jump', 'Player2')");
  ASSERT_NE(carried("Player2"), jump->carried.end());
  // Within a frame of its way's end.
  while (carried("Player2")->stopwatch.Elapsed() + 20 < jump->params[0]) Frames(1);
  for (const char* pod : {"Player2", "Player1"}) {
    SCOPED_TRACE(pod);
    const std::string made = gametest::EvalText(std::string("FuzzMoveToJumper('") + pod + "') or ''");
    const bool taken = std::string(pod) == "Player1";
    EXPECT_EQ(made, taken ? std::string("Jump:") + pod : "");
    remadeThatActed.clear();
    Watched watched;
    Watch(made.c_str(), pod, -1, "", watched);
    if (taken) ExpectSeenActing(watched, "Jump");
    else EXPECT_EQ(watched.failures.size(), 0);
    EXPECT_EQ(carried(pod) != jump->carried.end(), taken) << "carried after the frame";
  }
}

}  // namespace
