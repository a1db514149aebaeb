-- In a flag race, the flag holder's marker: the demo's arrow, pulsing gold, over the holder or in
-- front of the camera when the followed pod holds the flag.
mesh("arrow.dff")
objet("arrow")
renderMode("additive")
begin_loop(-1)
diffuse(10, 255, 200, 40)
diffuse(10, 120, 90, 10)
end_loop(0)
