#pragma once
#include <cstdint>

// A tool for authoring tracks: while set, the race frame records the first player's driving into
// the path network instead of running the AI. Each race start sets it from gCreatPathIA.
extern int32_t gPathRecording;

// At the race start, after the path network is read: the flag from the switch, and a recording
// that begins afresh with a branch from nothing.
void StartPathRecording();

// One recording step, once per race frame: a sample every 10 units of the first player's way
// becomes a node after the last one; a way that comes back to known nodes of its segment joins
// them (or is dropped when shorter than 10 nodes), and a known place that the player leaves
// starts a new branch. On a point-to-point track the player is put back at the start 25 samples
// after the finish. The network is written to the track's path file whenever a branch joins and
// whenever the player is put back.
void RecordPathNetwork();
