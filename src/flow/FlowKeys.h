// The stored keys of the game flow, the audio switches and the end-of-game popups,
// taken from the key catalogue.
#pragma once

#include "foundations/PrefKeys.h"

using PrefKeys::KEY_BEST_SCORE_PREFIX;
using PrefKeys::KEY_CURRENT_LEVEL;
using PrefKeys::KEY_IS_MUSIC_ENABLED;
using PrefKeys::KEY_IS_SHOW_HELP_NEW;
using PrefKeys::KEY_IS_SOUND_ENABLED;
using PrefKeys::KEY_IS_START;
using PrefKeys::KEY_SHAPE_ID_DATA;
