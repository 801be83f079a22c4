// The language popup of the game screen (opened from the pause popup) and the scene's
// language manager with the game's fourteen languages.
#pragma once

namespace tl {
class Transform;
}
class PopupLanguage;

// Build it after the pause popup, so it stands above it.
PopupLanguage* BuildLanguagePopup(tl::Transform* popupParent);
