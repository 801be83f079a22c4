// Process-wide look of every shape kind (block sprite, clear-burst colour), so a board
// cell can turn a stored shape ID back into its picture. Cells outlive the game-play
// object that holds the shape templates, hence a registry instead of template links.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace tl {
class Sprite;
}
using SpritePtr = std::shared_ptr<tl::Sprite>;

struct ShapeLook {
    int shapeID = -1;
    SpritePtr sprite;
    tl::Color clearColor = tl::Color::white();
};

namespace ShapeLooks {
void Register(ShapeLook look);  // replaces an earlier look of the same ID
const ShapeLook* Find(int shapeID);
}  // namespace ShapeLooks
