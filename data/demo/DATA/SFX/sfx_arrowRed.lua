-- Over a pod of team 1 in a TEAM or FLAG race: the demo's arrow, glowing red.
mesh("arrow.dff")
objet("arrow")
renderMode("additive")
diffuse(0, 255, 60, 40)
