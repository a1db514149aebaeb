-- Lens effect: a cold grey veil of rain flickering until stopped.
mesh("camquad.dff")
objet("lens")
renderMode("normal")
diffuse(1, 150, 160, 175)
begin_loop(-1)
transparence(3, 70, 0, 0)
transparence(2, 40, 0, 0)
end_loop(0)
