#pragma once
// For targets whose readers need the render engine: models with the program's plugins, cameras,
// animations and effects.

namespace gfx {
class Clump;
}  // namespace gfx

namespace fuzz {

// Opens and starts the render engine once, on the null back end, with every plugin the game
// attaches, as gTRenderEngine; it stays for the process.
void StartNullEngine();

// A model whose root frame carries a two-node animation hierarchy (nodes 1 and 2) and whose
// child frame's atomic, a box named "body", has three morph targets.
gfx::Clump* AnimatedModel();

}  // namespace fuzz
