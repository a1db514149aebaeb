-- The exhaust of a pod: particles blown back from its "emitter_exhaust" atomic while it runs.
particules(0, "emitter_exhaust", "exhaust", 0)
