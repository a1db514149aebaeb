// A model test of the rule by which track events share what they hold: random sequences of script
// calls in the demo race after "go", over its slab, mill, mill pivot and gate and player 1's pod, by
// one to four events of every kind that holds (translations, rotations, alternating collisions and
// flicks take the slabs and a falling objects' copy, jumps and jumpers the pod), with the events' own settings (started,
// stopped, an alternating collision's switch, a flick's update, a jump's gravity and camera
// setting, a default jump), the scripts' own writes of collisions and activation (their switches,
// deaths and revivals), detaches and removals, deletions, an event deleted and made again in one
// call, and a jumper's end. After each
// step every value is checked against a small model of the rule, a list of writes per value: the
// newest write of a live writer stands, the scripts' never struck out; where none is left, what the
// entity had before any event took it; where no live event holds the entity that way any more, the
// kind's own undo. Event fields name the newest live holder.
//
// No frame runs between the steps: the values are what the calls set. Each sequence starts with
// every event deleted and the slabs' values drawn at random.
//
// SV_HOLDERS_SEQUENCES and SV_HOLDERS_SEED (the first, 1 by default) run more or others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/DemoRaceFixture.h"
#include "phys/Environment.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "physics/TPhyPod.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TEvent.h"
#include "render/TRenderEngine.h"
#include "sfx/TCamera.h"
#include "support/LuaResult.h"

// Its own namespace: the suite builds its files as one.
namespace holders_model {
namespace {

// The sanitizers' build runs the game some ten times slower, and takes fewer.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLDERS_MODEL_SEQUENCES 200
#endif
#endif
#ifndef HOLDERS_MODEL_SEQUENCES
#define HOLDERS_MODEL_SEQUENCES 2000
#endif

constexpr int kSteps = 24;
const char* const kSlabs[] = {"slider", "mill", "gate"};
const char* const kPivot = "mill_pivot";
const char* const kPod = "Player1";
const char* const kNames[] = {"H1", "H2", "H3", "H4"};
// A translation's owner by its name: the control value of each object it slides bears the owner's
// name, which two translations of one owner could not both give the same object.
const char* const kOwners[] = {"slider_rail", "rock_trigger", "jump_zone", "wind_zone"};
const char kKinds[] = {'T', 'R', 'A', 'P', 'F', 'J', 'U'};
// The one copy of a falling objects' event of one object; a second such event has none, its copy's
// name taken.
const char* const kCopy = "rockFallingObjects_0";
const float kGravities[] = {20, 30, 40};

enum Value { kCollisions, kActivation, kGravity, kCamera, kCarrying, kValues };
enum Way { kNone, kSlab, kJump, kMotion };

Way WayOf(Value value) {
  if (value == kCollisions || value == kActivation) return kSlab;
  return value == kCarrying ? kMotion : kJump;
}

// One write: the writer (an event's number, 0 the scripts), the write's place in the order of all.
struct Write {
  int writer;
  uint64_t order;
  float value;
};

struct Kept {
  float before;
  std::vector<Write> writes;
};

struct Entity {
  float shown[kValues] = {};
  std::map<int, Kept> kept;  // by value
  std::string field;         // the event it names
};

struct Held {
  std::string entity;
  Way way;
  uint64_t since;
};

struct Event {
  int id;
  char kind;
  std::string name;
  int active = 0;
  int selector = 0;       // alternating collisions
  int useDefault = 0;     // jumps
  float gravity = 0;      // jumps
  int camera = 0;         // jumps
  bool endsAtOnce = false;  // jumpers of duration 0
  std::string copy;         // falling objects: their copy, when they have one
  bool launched = false;
  std::vector<std::string> objects;  // attached, inserted, carried, in order
  std::vector<int> flicking;         // flicks: each record's active flag
  std::vector<Held> held;
};

class Model {
 public:
  explicit Model(float podGravity) : podGravity_(podGravity) {}

  std::map<std::string, Entity> entities;
  std::vector<Event> events;  // the live ones, in creation order
  bool airborne = false;

  Event* Find(const std::string& name) {
    for (Event& e : events)
      if (e.name == name) return &e;
    return nullptr;
  }

  Event& Create(const std::string& name, char kind) {
    Event& e = events.emplace_back();
    e.id = ++ids_;
    e.kind = kind;
    e.name = name;
    if (kind == 'R') {
      Hold(e, kPivot, kSlab);
      WriteOf(e, kPivot, kCollisions, 0);
      WriteOf(e, kPivot, kActivation, 1);
    }
    return e;
  }

  void Hold(Event& e, const std::string& entity, Way way) {
    entities[entity].field = e.name;
    auto it = std::find_if(e.held.begin(), e.held.end(), [&](const Held& h) { return h.entity == entity; });
    if (it == e.held.end()) it = e.held.insert(e.held.end(), Held{entity, kNone, 0});
    it->since = ++holds_;
    if (way != kNone) it->way = way;
  }

  void WriteOf(const Event& e, const std::string& entity, Value value, float v) {
    const auto it = std::find_if(e.held.begin(), e.held.end(), [&](const Held& h) { return h.entity == entity; });
    if (it != e.held.end() && it->way == WayOf(value)) Record(entity, value, e.id, v);
    else entities[entity].shown[value] = v;
  }

  void ScriptWrite(const std::string& entity, Value value, float v) {
    if (entities[entity].kept.contains(value)) Record(entity, value, 0, v);
    else entities[entity].shown[value] = v;
  }

  // The event lets go of the entity; `undo` when no other live event holds it that way.
  template <class Undo>
  void LetGo(Event& e, const std::string& entity, Undo undo) {
    const auto it = std::find_if(e.held.begin(), e.held.end(), [&](const Held& h) { return h.entity == entity; });
    if (it == e.held.end()) return;
    const Way way = it->way;
    e.held.erase(it);
    const Event* other = way != kNone ? Newest(entity, way, e.id) : nullptr;
    Entity& m = entities[entity];
    for (int value = 0; value < kValues; ++value) {
      if (WayOf(static_cast<Value>(value)) != way || !m.kept.contains(value)) continue;
      if (!other) {
        m.kept.erase(value);
        continue;
      }
      Kept& kept = m.kept[value];
      std::erase_if(kept.writes, [&](const Write& w) { return w.writer == e.id; });
      m.shown[value] = kept.writes.empty() ? kept.before : kept.writes.back().value;
    }
    if (!other) undo();
    if (m.field == e.name) {
      const Event* any = other ? other : Newest(entity, kNone, e.id);
      m.field = any ? any->name : "";
    }
  }

  // The jump's undo: out of it, the pod's own gravity, the camera's setting 0.
  void EndJump() {
    entities[kPod].shown[kGravity] = podGravity_;
    entities[kPod].shown[kCamera] = 0;
  }
  void EndSlide(const std::string& entity) {
    entities[entity].shown[kCollisions] = 0;
    entities[entity].shown[kActivation] = 0;
  }
  void EndCarrying() { entities[kPod].shown[kCarrying] = 0; }

  bool HasCopy() const {
    return std::any_of(events.begin(), events.end(), [](const Event& e) { return !e.copy.empty(); });
  }

  void Delete(const std::string& name) {
    const auto it = std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.name == name; });
    if (it == events.end()) return;
    Event gone = *it;
    events.erase(it);  // out of the registry before it lets go
    if (!gone.copy.empty()) {
      // Let go of, then deleted: every other event forgets it.
      LetGo(gone, gone.copy, [] {});
      for (Event& e : events) {
        const auto at = std::find(e.objects.begin(), e.objects.end(), gone.copy);
        if (at == e.objects.end()) continue;
        if (e.kind == 'P') e.flicking.erase(e.flicking.begin() + (at - e.objects.begin()));
        e.objects.erase(at);
        std::erase_if(e.held, [&](const Held& h) { return h.entity == gone.copy; });
      }
      entities.erase(gone.copy);
    }
    for (const std::string& object : std::vector<std::string>(gone.objects)) {
      if (gone.kind == 'T') LetGo(gone, object, [&] { EndSlide(object); });
      else if (gone.kind == 'J') LetGo(gone, object, [&] { EndJump(); });
      else if (gone.kind == 'U') LetGo(gone, object, [&] { EndCarrying(); });
      else LetGo(gone, object, [] {});
    }
    while (!gone.held.empty()) LetGo(gone, gone.held.back().entity, [] {});
  }

  bool HoldsAny(const std::string& entity, Way way) const { return Newest(entity, way, 0) != nullptr; }

 private:
  void Record(const std::string& entity, Value value, int writer, float v) {
    Entity& m = entities[entity];
    auto [it, first] = m.kept.try_emplace(value);
    if (first) it->second.before = m.shown[value];
    std::erase_if(it->second.writes, [&](const Write& w) { return w.writer == writer; });
    it->second.writes.push_back({writer, ++writes_, v});
    m.shown[value] = v;
  }

  const Event* Newest(const std::string& entity, Way way, int except) const {
    const Event* newest = nullptr;
    uint64_t since = 0;
    for (const Event& e : events) {
      if (e.id == except) continue;
      for (const Held& h : e.held)
        if (h.entity == entity && (way == kNone || h.way == way) && h.since > since) newest = &e, since = h.since;
    }
    return newest;
  }

  float podGravity_;
  int ids_ = 0;
  uint64_t holds_ = 0;
  uint64_t writes_ = 0;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class HoldersModel : public gametest::DemoRace {
 protected:
  static TEntity* Entity(const std::string& name) { return gTEntityManager->GetEntity(name.c_str()); }
  static TPhyPod* Pod() { return static_cast<TEntityPod*>(Entity(kPod))->GetPhyPod(); }

  // Every event gone, the slabs' values drawn, the pod out of every jump and carrying.
  void Reset(std::mt19937& random, Model& model) {
    for (TEvent* event : RegisteredEvents()) DestroyEvent(event->name.c_str());
    gTEntityManager->DestroyDeleted();
    // One step of the physics, which clears its lists of what went: without frames they would grow
    // sequence after sequence.
    gTPhyWorld->AdvanceTime(phys::Environment::kStepSeconds);
    gTPhyWorld->Simulate();
    std::vector<std::string> slabs(std::begin(kSlabs), std::end(kSlabs));
    slabs.emplace_back(kPivot);
    for (const std::string& slab : slabs) {
      TPhyObject* body = Entity(slab)->phyObject;
      const int collisions = static_cast<int>(random() % 2), activation = static_cast<int>(random() % 2);
      body->EnableCollisions(collisions);
      body->EnableSimulation(activation);
      model.entities[slab].shown[kCollisions] = static_cast<float>(collisions);
      model.entities[slab].shown[kActivation] = static_cast<float>(activation);
      Entity(slab)->event = nullptr;
    }
    TEntity* pod = Entity(kPod);
    pod->event = nullptr;
    pod->inJump = 0;
    Pod()->ResetJumpGravity();
    Pod()->StopScriptedMotion();
    gTRenderEngine->raceCamera->jumpSetting = 0;
    model.EndJump();
    model.EndCarrying();
  }

  // One step drawn at random: the script that makes it, the model changed as it must.
  static std::string Step(std::mt19937& random, Model& model) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string name = kNames[pick(4)];
    // Drawn when taken: a deletion may take the copy away first.
    const auto slab = [&]() -> std::string {
      const int which = pick(4);
      return which < 3 ? kSlabs[which] : model.HasCopy() ? kCopy : kSlabs[pick(3)];
    };
    Event* event = model.Find(name);
    switch (pick(event ? 12 : 5)) {
      case 0:
      case 1: {
        const std::string target = slab();
        switch (pick(4)) {
          case 0:
            return "EnableCollisionDetection(" + Quoted(target) + ", " + Script(model, target, kCollisions, pick(2)) + ")";
          case 1:
            return "ReviveInSimulation(" + Quoted(target) + ", " + Script(model, target, kActivation, pick(2)) + ")";
          case 2:
            // Dead: passable, out of the simulation.
            Script(model, target, kCollisions, 0);
            Script(model, target, kActivation, 0);
            return "KillEntity(" + Quoted(target) + ")";
          default: {
            // Back in the simulation, colliding as asked.
            const std::string collisions = Script(model, target, kCollisions, pick(2));
            Script(model, target, kActivation, 1);
            return "ResurectEntity(" + Quoted(target) + ", " + collisions + ", 0)";
          }
        }
      }
      case 2:
      case 3:
      case 4: {
        // Made, or made again in one call, and given an entity at once.
        std::string script;
        if (event) {
          script = "DeleteEvent(" + Quoted(name) + ") ";
          model.Delete(name);
        }
        script += Create(random, model, name, kKinds[pick(7)]);
        return script + " " + Take(model, *model.Find(name), slab());
      }
      case 5:
      case 6:
        return Take(model, *event, slab());
      case 7:
        model.Delete(name);
        return "DeleteEvent(" + Quoted(name) + ")";
      case 8:
        return Switch(model, *event, 1);
      case 9:
        return Switch(model, *event, 0);
      case 10:
        return Detach(random, model, *event);
      default:
        return OwnSetting(random, model, *event);
    }
  }

  static std::string Script(Model& model, const std::string& entity, Value value, int on) {
    model.ScriptWrite(entity, value, static_cast<float>(on));
    return std::to_string(on);
  }

  static std::string Create(std::mt19937& random, Model& model, const std::string& name, char kind) {
    Event& e = model.Create(name, kind);
    const std::string n = Quoted(name);
    switch (kind) {
      case 'T':
        return "CreateEventTranslation(" + n + ", " + Quoted(kOwners[name[1] - '1']) + ")";
      case 'R':
        return "CreateEventRotativeObject(" + n + ", 'mill_pivot', 0, 1, 0)";
      case 'A':
        return "CreateEventAlternateCollision(" + n + ", 'slider_rail', 2)";
      case 'P':
        return "CreateEventPichnette(" + n + ", 'rock_trigger', 0, 1, 0, 10)";
      case 'F': {
        if (!model.HasCopy()) {
          e.copy = kCopy;
          model.entities[kCopy] = {};
          model.Hold(e, kCopy, kSlab);
          model.WriteOf(e, kCopy, kCollisions, 0);
          model.WriteOf(e, kCopy, kActivation, 0);
        }
        return "CreateEventFallingObjects(" + n + ", 'rock_sky', 'rock', '', 1)";
      }
      case 'J': {
        e.useDefault = random() % 3 == 0;
        e.gravity = kGravities[random() % 3];
        e.camera = static_cast<int>(random() % 4) + 1;
        return "JumpCreateEvent(" + n + ", 'jump_zone', " + std::to_string(e.useDefault) + ", 1, " +
               std::to_string(static_cast<int>(e.gravity)) + ", 0, 0, -1, " + std::to_string(e.camera) + ")";
      }
      default:
        e.endsAtOnce = random() % 2 == 0;
        return "CreateEventJumper(" + n + ", 'jump_zone', 'jump.spl', " + (e.endsAtOnce ? "0" : "100000000") +
               ", 0, 1, 1, 300, 200, 300)";
    }
  }

  static bool Has(const Event& e, const std::string& entity) {
    return std::find(e.objects.begin(), e.objects.end(), entity) != e.objects.end();
  }

  static std::string Take(Model& model, Event& e, const std::string& slab) {
    const std::string n = Quoted(e.name);
    switch (e.kind) {
      case 'T':
        if (!Has(e, slab)) {
          e.objects.push_back(slab);
          model.Hold(e, slab, kSlab);
          model.WriteOf(e, slab, kCollisions, 0);
          model.WriteOf(e, slab, kActivation, 0);
        }
        return "TranslationAttachEntity(" + n + ", " + Quoted(slab) + ", 0, 1, 0, 0)";
      case 'R':
        if (!Has(e, slab)) {
          e.objects.push_back(slab);
          model.Hold(e, slab, kSlab);
          model.WriteOf(e, slab, kActivation, 1);
        }
        return "RotativeObjectAttachEntity(" + n + ", " + Quoted(slab) + ", 1.5)";
      case 'A': {
        // The twin bears the entity's name: a second alternating collision cannot make its own.
        const bool twinned = std::any_of(model.events.begin(), model.events.end(),
                                         [&](const Event& other) { return other.kind == 'A' && Has(other, slab); });
        if (!twinned) {
          e.objects.push_back(slab);
          model.Hold(e, slab, kSlab);
          model.WriteOf(e, slab, kCollisions, static_cast<float>(e.selector));
        }
        return "AlternateCollisionAttachEntity(" + n + ", " + Quoted(slab) + ")";
      }
      case 'P':
        if (!Has(e, slab)) {
          e.objects.push_back(slab);
          e.flicking.push_back(1);
          model.Hold(e, slab, kSlab);
          model.WriteOf(e, slab, kCollisions, 1);
        }
        return "PichnetteInsertEntity(" + n + ", " + Quoted(slab) + ", 0, 1, 0, 5, '', '', 100000000, 0, 0)";
      case 'F':
        return FallingUpdate(model, e);
      case 'J':
        if (!Has(e, kPod)) e.objects.push_back(kPod);
        model.Hold(e, kPod, kJump);
        if (!e.useDefault) model.WriteOf(e, kPod, kGravity, e.gravity);
        model.WriteOf(e, kPod, kCamera, static_cast<float>(e.camera));
        return "JumpInsertEntity(" + n + ", " + Quoted(kPod) + ")";
      default:
        if (!Has(e, kPod)) e.objects.push_back(kPod);
        model.Hold(e, kPod, kMotion);
        model.WriteOf(e, kPod, kCarrying, 1);
        return "JumperInsertEntity(" + n + ", " + Quoted(kPod) + ")";
    }
  }

  // StartEvent (on) or StopEvent.
  static std::string Switch(Model& model, Event& e, int on) {
    const auto v = static_cast<float>(on);
    switch (e.kind) {
      case 'T':
        for (const std::string& object : e.objects) {
          model.WriteOf(e, object, kCollisions, v);
          model.WriteOf(e, object, kActivation, v);
        }
        e.active = on;
        break;
      case 'R':
        if (on && e.active) break;
        model.WriteOf(e, kPivot, kCollisions, 0);
        model.WriteOf(e, kPivot, kActivation, v);
        for (const std::string& object : e.objects) model.WriteOf(e, object, kActivation, v);
        e.active = on;
        break;
      case 'A':
        e.active = on;
        break;
      case 'F':
        if (!on && !e.copy.empty()) {
          model.WriteOf(e, e.copy, kCollisions, 0);
          model.WriteOf(e, e.copy, kActivation, 0);
        }
        e.active = on;
        break;
      case 'P':
        // A stopped flick's object leaves the simulation at its next update.
        std::fill(e.flicking.begin(), e.flicking.end(), on);
        if (on)
          for (const std::string& object : e.objects) model.WriteOf(e, object, kActivation, 1);
        break;
      default:
        break;
    }
    return (on ? "StartEvent(" : "StopEvent(") + Quoted(e.name) + ")";
  }

  // A running event launches its copy once: no frame runs, and it falls on.
  static std::string FallingUpdate(Model& model, Event& e) {
    if (e.active && !e.copy.empty() && !e.launched) {
      e.launched = true;
      model.WriteOf(e, e.copy, kCollisions, 1);
      model.WriteOf(e, e.copy, kActivation, 1);
    }
    return "FallingObjectsUpdate(" + Quoted(e.name) + ")";
  }

  // A script detaches or removes the event's first or last entity.
  static std::string Detach(std::mt19937& random, Model& model, Event& e) {
    if (e.objects.empty()) return Switch(model, e, 1);
    const size_t index = random() % 2 ? 0 : e.objects.size() - 1;
    const std::string entity = e.objects[index];
    e.objects.erase(e.objects.begin() + static_cast<std::ptrdiff_t>(index));
    if (e.kind == 'P') e.flicking.erase(e.flicking.begin() + static_cast<std::ptrdiff_t>(index));
    const std::string args = "(" + Quoted(e.name) + ", " + Quoted(entity) + ")";
    switch (e.kind) {
      case 'T':
        model.LetGo(e, entity, [&] { model.EndSlide(entity); });
        return "TranslationDetachEntity" + args;
      case 'R':
        model.LetGo(e, entity, [] {});
        return "RotativeObjectDetachEntity" + args;
      case 'A':
        model.LetGo(e, entity, [] {});
        return "AlternateCollisionDetachEntity" + args;
      case 'P':
        model.LetGo(e, entity, [] {});
        return "PichnetteRemoveEntity" + args;
      case 'J':
        model.LetGo(e, entity, [&] { model.EndJump(); });
        return "JumpRemoveEntity" + args;
      default:
        // A jumper lets go only at its end.
        e.objects.insert(e.objects.begin() + static_cast<std::ptrdiff_t>(index), entity);
        return OwnSetting(random, model, e);
    }
  }

  static std::string OwnSetting(std::mt19937& random, Model& model, Event& e) {
    const std::string n = Quoted(e.name);
    switch (e.kind) {
      case 'A': {
        const int on = random() % 3 == 0 ? -1 : static_cast<int>(random() % 2);  // -1: the switch
        if (e.active) {
          e.selector = on < 0 ? !e.selector : on;
          for (const std::string& object : e.objects) model.WriteOf(e, object, kCollisions, static_cast<float>(e.selector));
        }
        return on < 0 ? "AlternateCollisionSwitchCollisions(" + n + ")" : "EnableCollisions(" + n + ", " + std::to_string(on) + ")";
      }
      case 'P':
        for (size_t i = 0; i < e.objects.size(); ++i)
          if (!e.flicking[i]) model.WriteOf(e, e.objects[i], kActivation, 0);
        return "PichnetteUpdate(" + n + ")";
      case 'F':
        return FallingUpdate(model, e);
      case 'U':
        // The end of a jumper of duration 0 lets go of everything it carries.
        if (e.endsAtOnce) {
          for (const std::string& object : std::vector<std::string>(e.objects))
            model.LetGo(e, object, [&] { model.EndCarrying(); });
          e.objects.clear();
        }
        return "JumperUpdate(" + n + ")";
      default:
        return Switch(model, e, static_cast<int>(random() % 2));
    }
  }

  // The first difference between the game and the model, or "".
  static std::string Differences(Model& model) {
    std::string found;
    const auto check = [&](const std::string& what, float game, float expected) {
      if (found.empty() && game != expected)
        found = what + " is " + std::to_string(game) + ", the model says " + std::to_string(expected);
    };
    std::vector<std::string> slabs(std::begin(kSlabs), std::end(kSlabs));
    slabs.emplace_back(kPivot);
    if (model.HasCopy()) slabs.emplace_back(kCopy);
    for (const std::string& slab : slabs) {
      if (!Entity(slab)) return slab + " is missing";
      const TPhyObject* body = Entity(slab)->phyObject;
      const auto& m = model.entities[slab];
      check(slab + "'s collisions", body->IsCollisionDetectionEnabled() ? 1.0f : 0.0f, m.shown[kCollisions]);
      check(slab + "'s activation", body->IsSimulated() ? 1.0f : 0.0f, m.shown[kActivation]);
    }
    const auto& pod = model.entities[kPod];
    check("the pod's jump gravity", Pod()->jumpGravityMagnitude, pod.shown[kGravity]);
    check("the camera's jump setting", static_cast<float>(gTRenderEngine->raceCamera->jumpSetting), pod.shown[kCamera]);
    check("the pod's carrying", static_cast<float>(Pod()->IsInScriptedMotion()),
          model.HoldsAny(kPod, kMotion) ? 1.0f : 0.0f);
    check("the pod in a jump", static_cast<float>(Entity(kPod)->inJump), model.HoldsAny(kPod, kJump) ? 1.0f : 0.0f);
    slabs.emplace_back(kPod);
    for (const std::string& entity : slabs) {
      const TEvent* event = Entity(entity)->event;
      const std::string named = event ? event->name : "";
      if (found.empty() && (named != model.entities[entity].field || (event && FindEvent(named.c_str()) != event)))
        found = entity + "'s event is '" + named + "', the model says '" + model.entities[entity].field + "'";
    }
    return found;
  }

  // The sequence's steps up to the first difference, and it; "" when none.
  std::string Run(uint32_t seed, float podGravity) {
    std::mt19937 random(seed);
    Model model(podGravity);
    Reset(random, model);
    std::string steps;
    for (int i = 0; i < kSteps; ++i) {
      const std::string script = Step(random, model);
      steps += "  " + script + "\n";
      testsupport::LuaResult(script);
      gTEntityManager->DestroyDeleted();  // as the frame's end does
      const std::string difference = Differences(model);
      if (!difference.empty()) return steps + difference;
    }
    return "";
  }
};

uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : otherwise;
}

TEST_F(HoldersModel, EveryHeldValueIsTheNewestLiveWriteInRandomSequences) {
  StartDemoRace();
  if (HasFatalFailure()) return;
  Go();
  ASSERT_EQ(Pod()->airborne, 0) << "a pod removed from its last jump in the air would crash";
  Pod()->ResetJumpGravity();
  const float podGravity = Pod()->jumpGravityMagnitude;
  for (float gravity : kGravities) ASSERT_NE(gravity, podGravity) << "a jump's gravity tells from the pod's own";
  const uint32_t first = Setting("SV_HOLDERS_SEED", 1);
  const uint32_t count = Setting("SV_HOLDERS_SEQUENCES", HOLDERS_MODEL_SEQUENCES);
  for (uint32_t seed = first; seed < first + count; ++seed) {
    const std::string failure = Run(seed, podGravity);
    ASSERT_EQ(failure, "") << "replay: SV_HOLDERS_SEED=" << seed << " SV_HOLDERS_SEQUENCES=1";
  }
}

}  // namespace
}  // namespace holders_model
