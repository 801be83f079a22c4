// A still copy of what a part of the screen shows: the images and texts of an object's active
// subtree with their rectangles, colours and group alphas, and no behaviour. The game screen
// leaves one behind when its controller goes (the end of a game, a replay), so the popups over
// it and the next game's first frames never stand on an empty background.
#pragma once

#include <string>

#include "platform/core/Object.h"

namespace VisualCopy {

// Copies `source` under `parent` (same anchors, position, size, scale, rotation), as the last
// child. Subtrees with a drawing layer of their own (effects, hints) are left out; nothing in
// the copy takes pointer hits.
tl::GameObject* Copy(const tl::GameObject* source, tl::Transform* parent, const std::string& name);

}  // namespace VisualCopy
