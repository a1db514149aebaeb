#pragma once

// Cosines of 4096 steps of a whole turn, behind the whole-degree sine and cosine the physics uses.
extern float gCosTable[4096];

void InitCosTable();
// Table cosine and sine of the angle in degrees, truncated to a whole degree. An angle that is
// not a finite number counts as 0.
float CosDeg(float degrees);
float SinDeg(float degrees);
