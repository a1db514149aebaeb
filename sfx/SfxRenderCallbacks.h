#pragma once

// Hands the render engine what it needs of this library: making, deleting and reading the game's
// cameras, and whether an atomic's owner is a live effect ready to be drawn. Called whenever a
// camera or the effect manager is made, so that the engine never holds one it cannot free.
void InstallSfxRenderCallbacks();
