-- Over another pod in a network race: the demo's arrow, glowing blue. The marker places the mesh
-- over its pod each frame and keeps it the same size on screen.
mesh("arrow.dff")
objet("arrow")
renderMode("additive")
diffuse(0, 70, 120, 255)
