#pragma once
#include <cstdint>

class TEntity;

// Entity animation script functions, which the race world also calls directly.

// For an entity with a model: it becomes animated, its animation block takes the model when it
// has none, and the animation is loaded under its name from the folder of the entity's kind.
// 1 when loaded; 0 without entity or model, or for a name that is not a plain file name.
int32_t LoadEntityAnimation(TEntity* entity, const char* animation);
void LoadEntityAnim(const char* entityName, const char* animation);
// Starts the loaded animation at the speed with that many loops (-1 for ever); the entity's
// animation is no longer finished. The third value is not read.
void StartEntityAnim(const char* entityName, const char* animation, int32_t unused, int32_t loops, float speed);
