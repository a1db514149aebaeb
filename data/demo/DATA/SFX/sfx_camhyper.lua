-- Lens effect: hyper speed, a blue-white glow throbbing until stopped.
mesh("camquad.dff")
objet("lens")
renderMode("additive")
begin_loop(-1)
diffuse(4, 70, 110, 200)
diffuse(4, 20, 40, 90)
end_loop(0)
