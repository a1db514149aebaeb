#pragma once
#include <cstdint>

// The pod-creation script functions, which the race start also calls to create the competitors
// the menus recorded. In a race (the menu interface in its race state) they act on the race's
// pods; in the menus on the competitor records; without a menu interface they do nothing (0).
void CreatePodPlayer(const char* name, const char* model, const char* params, int32_t grid, const char* module1,
                     const char* module2, const char* module3);
void CreatePodIa(const char* name, const char* model, const char* params, int32_t grid, const char* module1,
                 const char* module2, const char* module3, const char* behaviour1, const char* behaviour2,
                 int32_t driving);
// A pod driven by another station (player's number), configured as that station asked.
void CreatePodNetwork(int32_t player, const char* name);
int8_t PlacePodGrille(const char* pod, int32_t grid);
int8_t AttacheModule1(const char* pod, const char* module);
int8_t AttacheModule2(const char* pod, const char* module);
int8_t AttacheModule3(const char* pod, const char* module);
int8_t AttacheComportement(const char* pod, const char* behaviour1, const char* behaviour2);
int8_t SetIaDeplacement(const char* pod, int32_t value);
// The message to the named entity, or to every selected one for "SELECTED".
void NotifyToEntity(const char* name, int32_t id, int32_t value);
