// "demo": a small scene that shows the engine running until the game scene exists:
// a canvas with images, texts in every script the game speaks, a button that counts
// its clicks, and a block that moves.
#pragma once

namespace tl {

// Registers the scene under the name "demo".
void RegisterDemoScene();

}  // namespace tl
