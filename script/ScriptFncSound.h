#pragma once
#include <cstdint>

// Sound script functions that the race world, the in-game display and the menus also call
// directly. Each does nothing (0) without a sound manager.

// Pauses or continues every music, named and anonymous sound; 1 when all did.
int8_t Pause();
int8_t Continue();
// One commentator remark, in 2D under the instance "Vantor"; 0 while the voice is off or a
// remark still plays.
int8_t PlayVantorComment(const char* sample);
// A random remark of a commentator group, under the same rules.
int8_t JoueVantorRandomComment(const char* group, int32_t passes, int32_t gap);
// 1 while the last remark plays.
int8_t IsVantorSpeaking();
// Stops the sound's instance of that name ("CURRENT": the current entity's); 1 when stopped.
int8_t StoppeSon(const char* sound, const char* instance);
// Plays a sound without instance name; always 0.
int8_t JoueSon2DNoInst(const char* sound, int32_t loop, int32_t duration);
