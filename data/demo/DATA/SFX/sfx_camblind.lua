-- Lens effect: the pilot blinded, the picture all but black until the effect is stopped.
mesh("camquad.dff")
objet("lens")
renderMode("normal")
diffuse(1, 0, 0, 0)
begin_loop(-1)
transparence(10, 235, 0, 0)
transparence(10, 205, 0, 0)
end_loop(0)
