// The list of colliders the queries walk; colliders join on enable and leave on disable.
#pragma once

#include <vector>

namespace tl {
class BoxCollider2D;
namespace physics_detail {
void Register(BoxCollider2D* c);
void Unregister(BoxCollider2D* c);
std::vector<BoxCollider2D*>& Colliders();
}  // namespace physics_detail
}  // namespace tl
