-- Sparks of a pod scraping a wall: the first emitter throws them when the pod's -x side touches,
-- the second when its +x side does.
particules(0, "emitter_left", "spark", 0)
particules(0, "emitter_right", "spark", 0)
