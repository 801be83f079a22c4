// A process-wide pool of scene objects built from a registered template path. Board cells
// live here between games: the game-play object is thrown away at every replay, its cells
// are not. Pooled objects wait inactive under a persistent holder.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace ObjectPool {

// An inactive copy of the template when one waits, else a new one; active, child of parent.
tl::GameObject* Spawn(std::string_view templatePath, tl::Transform* parent);
// Deactivates the object and holds it for the next Spawn of the same template.
void Recycle(tl::GameObject* go, std::string_view templatePath);
// Objects waiting for reuse (tests).
int WaitingCount(std::string_view templatePath);

}  // namespace ObjectPool
