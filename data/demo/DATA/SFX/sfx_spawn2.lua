-- Once a pod has respawned: a white ring flashes around it and fades out within a second; the
-- pod races again when it has gone.
mesh("spawn_ring.dff")
frameRate(25)
terminate(25)
objet("ring")
renderMode("additive")
diffuse(25, 255, 255, 255)
transparence(25, 255, 0, 0)
transparence(1, 0, 0, 0)
