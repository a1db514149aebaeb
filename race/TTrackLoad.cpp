// The track's load into the render engine and its release again.
#include <cmath>
#include <cstring>
#include <string>

#include "ai/TPathNode.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "render/FrameHelpers.h"
#include "render/GraphicsValues.h"
#include "core/PlainName.h"
#include "render/SectorRenderCallBack.h"
#include "core/TIniFile.h"
#include "render/TRenderEngine.h"
#include "frontend/TBackup.h"
#include "gfx/Camera.h"
#include "gfx/Image.h"
#include "gfx/Stream.h"
#include "gfx/World.h"
#include "gfx/WorldStream.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyParamFiles.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "sfx/TCamera.h"

namespace {

// A colour value of the settings truncated to an integer, its low 8 bits kept; a value no
// integer can hold reads as 0.
uint8_t ColourByte(float value) {
  if (!(std::fabs(value) < 2147483648.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(value));
}

// The world of a track stream; null (logged) when the file does not open or holds no world.
gfx::World* ReadTrackWorld(const std::string& path) {
  gfx::Stream* stream = gfx::Stream::OpenFile(path.c_str(), gfx::Stream::Access::Read);
  if (!stream) {
    DebugPrintf("ERROR in TTrack::Load(%s): cannot open the track world !", path.c_str());
    return nullptr;
  }
  gfx::ChunkHeader header;
  gfx::World* world = stream->FindChunk(gfx::kChunkWorld, &header) ? gfx::ReadWorld(*stream) : nullptr;
  gfx::Stream::Close(stream);
  if (!world) DebugPrintf("ERROR in TTrack::Load(%s): no track world in the file !", path.c_str());
  return world;
}

// The world of an optional stream: null, silently, when the file does not open or holds none.
gfx::World* ReadOptionalWorld(const std::string& path) {
  gfx::Stream* stream = gfx::Stream::OpenFile(path.c_str(), gfx::Stream::Access::Read);
  if (!stream) return nullptr;
  gfx::ChunkHeader header;
  gfx::World* world = stream->FindChunk(gfx::kChunkWorld, &header) ? gfx::ReadWorld(*stream) : nullptr;
  gfx::Stream::Close(stream);
  return world;
}

// Destroys what the field holds when it is still the object this track made, and empties it.
template <class T, class Destroy>
void Release(T*& field, T* mine, Destroy destroy) {
  if (!mine || field != mine) return;
  destroy(mine);
  field = nullptr;
}

// The track's script class: in a network game its name carries the game type's letter (SOLO,
// TEAM, FLAG, FOX). A track made without a script of that type races its own script, so that a
// track of a single script can be raced over the network.
std::string TrackScriptClass(const std::string& folder, const std::string& name) {
  const std::string plain = name + "lua";
  if (!TNetworkManager::isInitialized() || !*NetGameTypeLetter()) return plain;
  const std::string network = plain + NetGameTypeLetter();
  if (FileOpens(folder + network + ".lua")) return network;
  DebugPrintf("TTrack::Load(%s): no script %s, the track's own is raced", name.c_str(), network.c_str());
  return plain;
}

}  // namespace

TTrack::TTrack(const char* trackName) {
  gTrack = this;
  // Missile types asked for before this track belong to no race of it.
  gRequestedMissileTypes.Clear();
  Load(trackName);
  CreateObjectsWorld();
}

int TTrack::Load(const char* trackName) {
  DebugPrintf("TTrack::Load() --> Load track ...");
  if (!name.empty()) {
    DebugPrintf("TTrack::Load(%s) Il y a déja un track loadé !!!", name.c_str());
    return 0;
  }
  // The name comes from a script and becomes part of every path below.
  if (!IsPlainName(trackName)) {
    DebugPrintf("ERROR in TTrack::Load(%s): not a plain track name !", trackName ? trackName : "(null)");
    return 0;
  }
  if (!gTRenderEngine) {
    DebugPrintf("ERROR in TTrack::Load(%s): no render engine !", trackName);
    return 0;
  }
  name = trackName;
  const std::string folder = "CIRCUITS\\" + name + "\\";
  gfx::SetImagePath("CIRCUITS\\TEXTURES\\");
  world = ReadTrackWorld(folder + name + "bsp.bsp");
  if (!world) return 0;

  TRenderEngine& engine = *gTRenderEngine;
  engine.trackWorld = world;
  engine.trackOrigin = world->Origin();
  if (engine.raceCamera) {
    engine.raceCamera->Destroy();
    delete engine.raceCamera;
  }
  camera = new TCamera(world, engine.cameraRaster, engine.depthRaster);
  engine.raceCamera = camera;
  camera->SetFocalFromSetup("Camera_Game_Focal");
  FrameSetPosition(camera->GetFrame(), engine.trackOrigin);

  gSavedSectorRenderCallBack = world->GetSectorRenderCallback();
  world->SetSectorRenderCallback(SectorRenderCallBack);
  ReadSettings();
  ReadSegments(folder + name + "seg.dff");
  if (FileOpens(folder + name + "war.dff") && gTEntityManager)
    background = gTEntityManager->CreateEntity(2, "warp_de_fond", (name + "war.dff").c_str(), "warp_de_fond", 4);
  collisionWorld = ReadOptionalWorld(folder + name + "col.bsp");
  if (!CreateBody()) return 0;

  if (gTScriptManager) {
    scriptObject = gTScriptManager->CreateScriptObject(TrackScriptClass(folder, name).c_str(), folder.c_str());
    globalScriptObject = gTScriptManager->CreateScriptObject("GlobalTracks", "CIRCUITS\\");
  }
  return 1;
}

void TTrack::ReadSettings() {
  TIniFile ini;
  const std::string path = "CIRCUITS\\" + name + "\\Track.ini";
  if (!ini.Load(path.c_str()) && !ini.Load("CIRCUITS\\TrackDefault.ini")) {
    // A clip distance of 0 would hide the whole track: the engine's own values stay.
    DebugPrintf("ERROR in TTrack::Load(%s): neither %s nor CIRCUITS\\TrackDefault.ini can be read !", name.c_str(),
                path.c_str());
    return;
  }
  TRenderEngine& engine = *gTRenderEngine;
  engine.baseClipDistance = ini.GetNumber("Clipping");
  engine.clipDistance = gTBackup ? ComputeClipDistance(engine.baseClipDistance, gTBackup->clippingRatio)
                                 : engine.baseClipDistance;
  if (const float fog = ini.GetNumber("Fog"); fog != 0) engine.fogDistance = engine.clipDistance * fog * 0.01f;
  engine.fogColour[0] = ColourByte(ini.GetNumber("Fog_R"));
  engine.fogColour[1] = ColourByte(ini.GetNumber("Fog_G"));
  engine.fogColour[2] = ColourByte(ini.GetNumber("Fog_B"));
  bonusHeight = ini.GetNumber("HauteurBonus");
  startHeight = ini.GetNumber("HauteurStart");
  restartHeight = ini.GetNumber("HauteurReStart");
  lockCamOnPhantom = IniInt(ini.GetNumber("LockCamOnPhantom"));
  if (camera) camera->lockOnPhysics = lockCamOnPhantom;
}

int TTrack::CreateBody() {
  TPhyTrackParams params;
  float gravity[3];
  if (!LoadTrackParams(name.c_str(), &params, gravity)) return 0;
  if (!gTPhyWorld) {
    DebugPrintf("ERROR in TTrack::Load(%s): no physics world !", name.c_str());
    return 0;
  }
  gTPhyWorld->CreateEnvironment(gravity[0], gravity[1], gravity[2], TNetworkManager::isInitialized() != 0);
  // The collision files place their parts relative to the world's origin.
  gTPhyWorld->worldOrigin = gTRenderEngine->trackOrigin;
  std::strncpy(params.name, name.c_str(), sizeof params.name - 1);
  body = new TPhyTrack(params, ("CIRCUITS\\" + name + "\\" + name + "col.col").c_str(), gTPhyWorld, nullptr);
  if (!body->IsBuilt()) {
    DebugPrintf("ERROR in TTrack::Load(%s): the track's collision file makes no body !", name.c_str());
    delete body;
    body = nullptr;
    return 0;
  }
  body->collisionWorld = collisionWorld;
  body->EnableCollisions(1);
  return 1;
}

void TTrack::CreateObjectsWorld() {
  if (!world || !camera) return;
  TRenderEngine& engine = *gTRenderEngine;
  objectsWorld = gfx::World::Create(world->BoundingBox());
  if (!objectsWorld) {
    DebugPrintf("Error in RpWorldCreate( worldObjects ) !");
    return;
  }
  engine.objectsWorld = objectsWorld;
  objectsCamera = gfx::Camera::Create();
  // It sees what the race camera sees, into the same rasters, so the objects land on its picture.
  objectsCamera->SetFrame(camera->GetFrame());
  objectsCamera->raster = engine.cameraRaster;
  objectsCamera->zRaster = engine.depthRaster;
  if (camera->camera) objectsCamera->viewWindow = camera->camera->viewWindow;
  objectsCamera->fitsRaster = true;
  objectsCamera->farPlane = 5000;
  objectsCamera->fogPlane = 3.0f;
  objectsCamera->nearPlane = 0.03f;
  engine.objectsCamera = objectsCamera;
  objectsWorld->AddCamera(objectsCamera);
}

TTrack::~TTrack() {
  // The loaded track's path network goes with it.
  if (gTrack == this) {
    gTrack = nullptr;
    ClearPathNetwork();
  }
  ReleaseMissilePools();
  for (auto* n = startPositions.head; n; n = n->next) delete n->value;
  ReleaseSegments();
  delete body;
  body = nullptr;
  if (collisionWorld) gfx::World::Destroy(collisionWorld);
  collisionWorld = nullptr;
  // Only what the render engine still holds is destroyed: a video-mode change or a later
  // track may have replaced it already.
  if (!gTRenderEngine) return;
  TRenderEngine& engine = *gTRenderEngine;
  Release(engine.raceCamera, camera, [](TCamera* c) {
    c->ClearTarget();
    c->Destroy();
    delete c;
  });
  Release(engine.objectsCamera, objectsCamera, gfx::Camera::Destroy);
  if (world && engine.trackWorld == world) gSavedSectorRenderCallBack = nullptr;
  Release(engine.trackWorld, world, gfx::World::Destroy);
  Release(engine.objectsWorld, objectsWorld, gfx::World::Destroy);
}
