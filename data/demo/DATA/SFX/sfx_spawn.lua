-- While a pod lies crashed: a red ring pulses around it until the pod respawns.
mesh("spawn_ring.dff")
frameRate(25)
objet("ring")
renderMode("additive")
begin_loop(-1)
diffuse(10, 255, 40, 20)
diffuse(10, 110, 10, 5)
end_loop(0)
