#pragma once

class TEntity;

// One path-tracking step of a pod: its nearest path node and its distance to it.
void UpdatePodIa(TEntity* pod);
