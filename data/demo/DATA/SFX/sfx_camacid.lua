-- Lens effect: an acid green wash breathing over the picture until stopped.
mesh("camquad.dff")
objet("lens")
renderMode("additive")
begin_loop(-1)
diffuse(15, 40, 140, 0)
diffuse(15, 10, 60, 0)
end_loop(0)
