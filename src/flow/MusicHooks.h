// The music's dump field (`music`): the track playing, the playlist, the chooser's state.
#pragma once

void RegisterMusicHooks();
