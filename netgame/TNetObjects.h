#pragma once
#include <cstdint>
#include <functional>

class DuplicatedObjectStore;
class Message;
struct TGameEvent;

// The game's duplicated-object classes. Each station is the master of its own objects and tells
// its duplicas through remote calls; the datasets are never written after creation.
constexpr uint32_t kNetPodClassID = 7;
constexpr uint32_t kNetGameClassID = 8;
constexpr uint32_t kNetPlayerClassID = 9;
constexpr uint32_t kNetPlayerAttributesClassID = 10;

// Motion states travel as ten floats: position, o4, o1 to o3, velocity.
constexpr int kNetMotionValues = 10;

// The start-up hook of the middleware: the game's title for joins, then the four classes in the
// order every station declares them, so that their methods get the same IDs everywhere.
void DeclareNetClasses();

// The local station's objects and the calls it makes on them, towards the duplicas of its own
// object of the class: a failed station's objects that it took over carry nothing, or the others
// would hear each call twice. Without a store (a station alone) nothing is sent.
namespace NetObjects {
// A new session: the objects of the last one are gone with its store.
void Forget();
// The pod and player objects, made once per game at its first race start.
void CreatePlayerObjects();
// The attributes object, made when a game is created or joined; the game object on the host.
void CreateAttributesObject();
void CreateGameObject();
// Deletes every object of this station everywhere and forgets the others'.
void DeleteAll();
void SetPlayer(uint8_t player);
void SendEvent(const TGameEvent& event);
void SendPodMotion(const float wire[kNetMotionValues]);
void SendMissileMotion(uint64_t key, const float wire[kNetMotionValues]);
void SetAttributes(uint32_t station, const char* name, int32_t status, int32_t team);

// Where the calls go instead of the store, for tests: the class, the method's name and its
// arguments, read from the start.
using TCallHook = std::function<void(uint32_t classID, const char* method, Message& arguments)>;
void SetCallHook(TCallHook hook);
}  // namespace NetObjects
