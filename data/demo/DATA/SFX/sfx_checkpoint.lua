-- Over the first checkpoint: an arrow on top of its post, pointing across the road, pulsing green.
child_mesh("arrow.dff", "post")
objet("arrow")
renderMode("additive")
begin_loop(-1)
diffuse(12, 60, 255, 120)
diffuse(12, 10, 70, 30)
end_loop(0)
