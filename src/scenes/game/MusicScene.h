// The music of the game screen: the two music players with the game's tracks, and the music
// chooser popup (its rows, choices, hint and art).
#pragma once

namespace tl {
class Transform;
}
class PopupMusic;

// The players on an object of their own, the chooser under the popup canvas (hidden until
// the pause popup opens it; build it after the pause popup, so it stands above it). The
// tracks start rendering on worker threads as the scene starts.
PopupMusic* BuildMusicScene(tl::Transform* popupParent);
