// The widget gallery: every UI widget on one screen, texts in three scripts, a particle
// burst and a popup that fades in. Registered as the scene "gallery".
#pragma once

namespace tl {
void RegisterGalleryScene();
}
