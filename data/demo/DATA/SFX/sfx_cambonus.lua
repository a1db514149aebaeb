-- Lens effect: a golden glow pulsing twice when a bonus is taken.
mesh("camquad.dff")
objet("lens")
renderMode("additive")
begin_loop(2)
diffuse(6, 200, 150, 30)
diffuse(6, 20, 15, 0)
end_loop(0)
terminate(24)
