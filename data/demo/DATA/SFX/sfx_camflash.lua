-- Lens effect: a white flash that fades out within half a second.
mesh("camquad.dff")
objet("lens")
renderMode("additive")
diffuse(1, 255, 255, 255)
transparence(1, 255, 0, 0)
transparence(12, 0, 0, 0)
terminate(14)
