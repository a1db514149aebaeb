-- In a flag race, the pointer in front of the camera that turns toward the flag holder: the demo's
-- arrow, gold.
mesh("arrow.dff")
objet("arrow")
renderMode("additive")
diffuse(0, 255, 200, 40)
