-- Lens effect: under water, a deep blue veil swaying until stopped.
mesh("camquad.dff")
objet("lens")
renderMode("normal")
diffuse(1, 20, 60, 140)
begin_loop(-1)
transparence(20, 130, 0, 0)
transparence(20, 90, 0, 0)
end_loop(0)
