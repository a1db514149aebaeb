#pragma once

class TEntity;

// A mine laid from its owner pod, its life time in seconds (0: no limit): the owner's, not a
// module's shot value, so it keeps the damage of its own kind. Laid by a pod's script or for
// another station's mine; null when the pool has none free.
TEntity* LaunchMine(TEntity* owner, float lifeTime);
