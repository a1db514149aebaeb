-- A destroyed pod: an orange ring bursts around it and fades out within a second.
mesh("spawn_ring.dff")
frameRate(25)
terminate(25)
objet("ring")
renderMode("additive")
diffuse(25, 255, 140, 30)
transparence(25, 255, 0, 0)
transparence(1, 0, 0, 0)
