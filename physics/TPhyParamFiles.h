#pragma once
#include "physics/TPhyParams.h"

// Where each body's parameter files lie and what stands in for a missing one.

// Number of pod records read from files: flat road, then tube inside, tube outside, open tube,
// looping inside, looping upside down, looping outside (track-shape codes -1 to 5).
constexpr int kPodShapeRecords = 7;

// Fills a pod's seven records from the files of its model ("Pod1.dff" reads
// "PODS\Pod1\Pod1.INI" and its "_TubeInt" ... "_LoopExt" variants). A computer-driven pod reads
// the shared "PODS\Pod_IA" files and lays its own files over them. A missing flat-road file falls
// back on "PODS\TPhyPodParams.ini"; a missing variant keeps the flat-road values. Every record
// then takes the entity's name; computer pods turn without limit.
void LoadPodParams(const char* model, const char* entityName, bool computerDriven,
                   TPhyPodParams records[kPodShapeRecords]);

// "MISSILES\" and the model's name with "INI" for its last three characters.
int LoadMissileParams(const char* model, TPhyMissileParams* record);

// The collision file's path with "INI" for its last three characters.
int LoadObjectParams(const char* colPath, TPhyObjectParams* record);

// "CIRCUITS\<track>\<track>.INI", falling back on "CIRCUITS\TPhyTrackParams.ini"; the gravity
// is (0, 0, 0) unless a file sets it. 1 when one of the two was read, else 0.
int LoadTrackParams(const char* trackName, TPhyTrackParams* record, float gravity[3]);
