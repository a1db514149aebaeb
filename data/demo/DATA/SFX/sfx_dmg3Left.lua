-- Damage level 3 on the left side: smoke from the left side pod, more with each level.
particules(0, "emitter_left", "smoke", 0)
particules(0, "emitter_left", "smoke", 0)
particules(0, "emitter_left", "smoke", 0)
