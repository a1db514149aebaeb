-- Damage level 3 on the right side: smoke from the right side pod, more with each level.
particules(0, "emitter_right", "smoke", 0)
particules(0, "emitter_right", "smoke", 0)
particules(0, "emitter_right", "smoke", 0)
