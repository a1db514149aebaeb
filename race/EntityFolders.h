#pragma once
#include <cstdint>
#include <string>

// Where an entity's files lie, by its kind (and, for pods and track-level objects, its model
// file's name).
struct EntityFolders {
  std::string model;    // the model, its "_LOD" files and its collision and parameter files
  std::string texture;  // the model's textures
  std::string script;   // the entity's script files
};
EntityFolders EntityFoldersFor(uint8_t kind, const char* modelFile);

// The render mode the atomics of an entity of that kind get when it joins its world.
int32_t EntityRenderMode(uint8_t kind);

// The script-name suffix of a game state ("A" Arcade, "CD" ...); empty outside races.
const char* ModeScriptSuffix(int8_t gameState);
