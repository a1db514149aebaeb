#pragma once

class TEntity;

// A mine laid from the pod for another station's mine, its life time in seconds (0: no limit);
// null when the pool has none free.
TEntity* LaunchNetworkMine(TEntity* pod, float lifeTime);
