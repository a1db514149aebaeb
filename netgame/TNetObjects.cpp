#include "netgame/TNetObjectClasses.h"
#include "netgame/TNetObjects.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ObjDup/DOClass.h"
#include "ObjDup/DOClassGlue.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/MethodIDFactory.h"
#include "Session/AuthenticationInfo.h"
#include "Utility/ExceptionGuard.h"
#include "Utility/Message.h"
#include "Utility/Trace.h"
#include "core/DebugLog.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetSilence.h"
#include "netgame/NetWait.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"

namespace {

// The "Player" and "PlayerAttributes" datasets: created zero, never written, sent whole with
// each object's discovery.
struct TDataSets {
  uint32_t words[2] = {};
  uint8_t bytes[16] = {};
  bool withBytes = false;
};

// What the four classes share: the lock their callbacks take, recovery approved, emigration
// refused, and the datasets, which carry nothing the game reads.
template <typename T>
class TNetClass : public DOClass {
 public:
  // dataSet: the name of the class's one dataset, whose counters the middleware keeps; null for none.
  TNetClass(uint32_t id, const char* dataSet, bool withBytes, std::initializer_list<const char*> methods)
      : DOClass(id, methods), methodNames(methods), dataSet(dataSet), nbDataSets(dataSet ? 1 : 0),
        withBytes(withBytes) {}
  DuplicatedObject* CreateInstance() const override {
    T* object = new T;
    object->base.GetHandleRef().SetClassID(GetClassID());
    return &object->base;
  }
  void DeleteInstance(DuplicatedObject* object) const override { delete T::From(object); }
  bool IsAKindOf(uint32_t id) const override { return id == GetClassID() || id == DuplicatedObject::ROOT_CLASSID; }
  bool ApproveEmigration(DuplicatedObject*, uint32_t) const override { return false; }
  bool ApproveFaultRecovery(DuplicatedObject*) const override {
    std::lock_guard hold(lock);
    Trace::GetInstance()->Output(1, "Approving");
    return true;
  }
  void InitDO(DuplicatedObject*) const override { std::lock_guard hold(lock); }
  uint8_t GetNbDataSets() const override { return nbDataSets; }
  const char* GetDataSetName(uint8_t index) const override { return index == 1 ? dataSet : nullptr; }
  bool AddDataSetToMessage(DuplicatedObject*, Message& m, uint8_t index) const override {
    if (index != 1 || nbDataSets == 0) return false;
    const TDataSets zero;
    m.AddULongArray(zero.words, 2);
    if (withBytes) m.AddData(zero.bytes, sizeof zero.bytes);
    return true;
  }
  void AddAllDataSetsToMessage(DuplicatedObject* object, Message& m) const override {
    AddDataSetToMessage(object, m, 1);
  }
  bool ExtractDataSet(DuplicatedObject*, Message& m, uint8_t index) const override {
    if (index != 1 || nbDataSets == 0) return false;
    TDataSets read;
    return m.ExtractULongArray(read.words, 2) && (!withBytes || m.ExtractData(read.bytes, sizeof read.bytes));
  }
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* object, Message& m) const override {
    return nbDataSets == 0 || ExtractDataSet(object, m, 1);
  }
  bool DispatchMethodCall(DuplicatedObject* object, uint32_t methodID, Message& m) const override {
    const int index = FindMethod(methodID);
    if (index < 0) return false;
    // A call, its pod's motion among them, is word from the object's station.
    NetStationHeard(object->GetMasterStation());
    bool handled = false;
    GuardUserCallback("DuplicatedObject", methodNames[static_cast<size_t>(index)], true,
                      [&] { handled = Run(*T::From(object), index, m); });
    return handled;
  }

 protected:
  // Runs method index (declaration order) with its arguments; false when they are short.
  virtual bool Run(T& object, int index, Message& m) const = 0;
  std::vector<const char*> methodNames;
  mutable std::recursive_mutex lock;

 private:
  const char* dataSet;
  uint8_t nbDataSets;
  bool withBytes;
};

class TNetGameClass : public TNetClass<TNetGame> {
 public:
  TNetGameClass() : TNetClass(kNetGameClassID, nullptr, false, {"update"}) {}
  bool Run(TNetGame&, int, Message& m) const override {
    int64_t value;
    return m.ExtractInt64(value);
  }
};

class TNetPodClass : public TNetClass<TNetPod> {
 public:
  TNetPodClass() : TNetClass(kNetPodClassID, "Player", false, {"setMissile", "setPlayer", "update"}) {}
  bool Run(TNetPod& pod, int index, Message& m) const override {
    switch (index) {
      case 0: {
        uint64_t key;
        if (!m.ExtractUInt64(key)) return false;
        pod.missileKey = key;
        return true;
      }
      case 1: {
        uint32_t player;
        if (!m.ExtractULong(player)) return false;
        pod.player = static_cast<uint8_t>(player);
        return true;
      }
      default: {
        float wire[kNetMotionValues];
        if (!m.ExtractFloatArray(wire, kNetMotionValues)) return false;
        // The missile selection holds for this one call, whatever becomes of it.
        const uint64_t missile = pod.missileKey;
        pod.missileKey = 0;
        // The state is of the race its station's last setPlayer started, as its events are, and its
        // player's number is that race's: of another race than the one whose marks are open here
        // (a station racing on, or already racing the next), it moves nothing.
        const uint32_t station = pod.base.GetMasterStation();
        if (NetMarkTime(NetSenderRace(station, kNetObjectChannel)) != kNetMarkNow) return true;
        // A station moves its own player's pod and missiles alone, whatever number its object says.
        if (!NetSpeaksFor(station, pod.player, missile ? "missile motion" : "pod motion")) return true;
        pod.lastMotion = NetReceiveMotion(pod.player, missile, wire);
        return true;
      }
    }
  }
};

class TNetPlayerAttributesClass : public TNetClass<TNetPlayerAttributes> {
 public:
  TNetPlayerAttributesClass()
      : TNetClass(kNetPlayerAttributesClassID, "PlayerAttributes", true, {"setAttributes", "update"}) {}
  bool Run(TNetPlayerAttributes& object, int index, Message& m) const override {
    // A station's new status may be what the race start waits for.
    const NetWaitWaker waker;
    if (index == 0) {
      uint32_t station, status, team;
      char name[16];
      if (!m.ExtractULong(station) || !m.ExtractData(name, sizeof name) || !m.ExtractULong(status) ||
          !m.ExtractULong(team))
        return false;
      ApplyNetAttributes(object, station, name, static_cast<int32_t>(status), static_cast<int32_t>(team));
      return true;
    }
    uint32_t status, team;
    if (!m.ExtractULong(status) || !m.ExtractULong(team)) return false;
    object.status = static_cast<int32_t>(status);
    object.team = static_cast<int32_t>(team);
    {
      std::lock_guard hold(gNetTablesLock);
      if (TNetPlayerNode* node = FindNetPlayerNode(object.station)) NetNodeAttributes(*node, object.status, object.team);
    }
    if (gNetSessionHandler) gNetSessionHandler->needUpdate = 1;
    return true;
  }
};

class TNetPlayerClass : public TNetClass<TNetPlayer> {
 public:
  TNetPlayerClass() : TNetClass(kNetPlayerClassID, "Player", false, {"setPlayer", "setTeam", "update"}) {}
  bool Run(TNetPlayer& player, int index, Message& m) const override {
    if (index < 2) {
      uint32_t value;
      if (!m.ExtractULong(value)) return false;
      (index == 0 ? player.player : player.team) = static_cast<uint8_t>(value);
      // Its station sets its player once per race, at its race start, before any event of that
      // race and on the same channel: the events after it are of that race.
      if (index == 0) NetSenderStarts(player.base.GetMasterStation(), kNetObjectChannel);
      return true;
    }
    int64_t first, second;
    uint8_t kind;
    if (!m.ExtractInt64(first) || !m.ExtractUChar(kind) || !m.ExtractInt64(second)) return false;
    NetReceiveEvent(player.base.GetMasterStation(), player.player, kind, first, second);
    return true;
  }
};

// The store of the session's station; none for a station alone.
DuplicatedObjectStore* Store() { return gNetSessionHandler ? gNetSessionHandler->link->GetStore() : nullptr; }
NetObjects::TCallHook gCallHook;
// The objects this station made, by class: the masters it calls. The window thread makes and
// deletes them; a station's arrival refreshes the attributes from the middleware's threads.
std::mutex gOwnLock;
std::vector<DOHandle> gOwn;

std::vector<DOHandle> Own() {
  std::lock_guard hold(gOwnLock);
  return gOwn;
}

// Calls the method on the duplicas of this station's own object of the class. A failed station's
// objects that this one took over are left alone: their duplicas still carry the lost player's
// number (and, after the next race start, this station's), so a call through them would reach
// the others a second time, as the lost player's or as this one's.
void Call(uint32_t classID, const char* method, const std::function<void(Message&)>& fill) {
  if (gCallHook) {
    Message arguments;
    fill(arguments);
    arguments.Rewind();
    gCallHook(classID, method, arguments);
    return;
  }
  DuplicatedObjectStore* store = Store();
  if (!store) return;
  const uint32_t id = MethodIDFactory::GetInstance().GetMethodID(method);
  for (DOHandle handle : Own()) {
    if (handle.GetClassID() != classID) continue;
    // Held by a reference while its call is sent.
    DuplicatedObject* object = store->FindAndRef(handle);
    if (!object) continue;
    std::unique_ptr<Message> message = object->IsADuplicationMaster() ? store->CreateMethodCallMessage(object, id)
                                                                      : nullptr;
    if (message) {
      fill(*message);
      store->SendMethodCall(object, *message, true);
    }
    store->Release(handle);
  }
}

// A new object of class C, published to the session's stations; nothing for a station alone.
template <class C>
void Create() {
  if (!Store()) return;
  C* object = DOClassGlue<C>::Create();
  if (!object) return;
  if (!DOClassGlue<C>::Publish(object)) {
    DOClassesTable::Get(C::CLASSID)->DeleteInstance(&object->base);
    return;
  }
  std::lock_guard hold(gOwnLock);
  gOwn.push_back(object->base.GetHandle());
}

}  // namespace

void ApplyNetAttributes(TNetPlayerAttributes& object, uint32_t station, const char* name, int32_t status,
                        int32_t team) {
  // A station speaks for itself only: the attributes of another station, sent through this
  // object, could make up players or mark them ready.
  if (station != object.base.GetMasterStation()) {
    DebugPrintf("station %u: attributes for station %u ignored", object.base.GetMasterStation(), station);
    return;
  }
  // The name travels in 16 bytes, which need not end with a zero.
  char text[16];
  std::memcpy(text, name, sizeof text);
  text[15] = 0;
  std::memcpy(object.name, text, sizeof text);
  object.team = team;
  object.status = status;
  object.station = station;
  {
    std::lock_guard hold(gNetTablesLock);
    if (TNetPlayerNode* node = FindNetPlayerNode(station)) {
      NetNodeAttributes(*node, status, team);
      // A station's pod design can arrive before its attributes and make its node first: the
      // node then takes the name it lacks, or the station would stay nameless for the game.
      if (!node->record.name[0]) CopyNetText(node->record.name, kNetNameMax, text);
    } else {
      TNetPlayerRecord record;
      CopyNetText(record.name, kNetNameMax, text);
      record.status = status;
      record.team = team;
      AddNetPlayerRecord(station, 0, record);
    }
  }
  if (gNetSessionHandler) gNetSessionHandler->needUpdate = 1;
}

void DeclareNetClasses() {
  SetGameTitle("SV");
  DOClassesTable::Register(kNetGameClassID, new TNetGameClass);
  DOClassesTable::Register(kNetPodClassID, new TNetPodClass);
  DOClassesTable::Register(kNetPlayerAttributesClassID, new TNetPlayerAttributesClass);
  DOClassesTable::Register(kNetPlayerClassID, new TNetPlayerClass);
}

namespace NetObjects {

void Forget() {
  std::lock_guard hold(gOwnLock);
  gOwn.clear();
}

void SetCallHook(TCallHook hook) { gCallHook = std::move(hook); }

void CreatePlayerObjects() {
  // Once per game: a second race start of the same game reuses them.
  for (DOHandle handle : Own())
    if (handle.GetClassID() == kNetPodClassID) return;
  Create<TNetPod>();
  Create<TNetPlayer>();
}

void CreateAttributesObject() { Create<TNetPlayerAttributes>(); }
void CreateGameObject() { Create<TNetGame>(); }

void DeleteAll() {
  std::vector<DOHandle> own;
  {
    std::lock_guard hold(gOwnLock);
    own.swap(gOwn);
  }
  if (DuplicatedObjectStore* store = Store()) {
    for (DOHandle handle : own) {
      DuplicatedObject* object = store->FindAndRef(handle);
      if (!object) continue;
      store->Delete(object);
      store->Release(handle);
    }
    store->DeleteMarkedDOs();
  }
}

void SetPlayer(uint8_t player) {
  for (uint32_t classID : {kNetPodClassID, kNetPlayerClassID})
    Call(classID, "setPlayer", [player](Message& m) { m.AddULong(player); });
}

void SendEvent(const TGameEvent& e) {
  const auto first = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(e.values[0])) |
                                          static_cast<uint64_t>(static_cast<uint32_t>(e.values[1])) << 32);
  const auto second = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(e.values[2])) |
                                           static_cast<uint64_t>(static_cast<uint32_t>(e.values[3])) << 32);
  Call(kNetPlayerClassID, "update", [&](Message& m) {
    m.AddInt64(first);
    m.AddUChar(e.kind);
    m.AddInt64(second);
  });
}

void SendPodMotion(const float wire[kNetMotionValues]) {
  Call(kNetPodClassID, "update", [wire](Message& m) { m.AddFloatArray(wire, kNetMotionValues); });
}

void SendMissileMotion(uint64_t key, const float wire[kNetMotionValues]) {
  Call(kNetPodClassID, "setMissile", [key](Message& m) { m.AddUInt64(key); });
  SendPodMotion(wire);
}

void SetAttributes(uint32_t station, const char* name, int32_t status, int32_t team) {
  char field[16] = {};
  for (int i = 0; i < 15 && name && name[i]; ++i) field[i] = name[i];
  Call(kNetPlayerAttributesClassID, "setAttributes", [&](Message& m) {
    m.AddULong(station);
    m.AddData(field, sizeof field);
    m.AddULong(static_cast<uint32_t>(status));
    m.AddULong(static_cast<uint32_t>(team));
  });
}

}  // namespace NetObjects
