// The list of colliders the queries walk; colliders join on enable and leave on disable.
// Joining and leaving are O(1): a collider keeps its slot in the list, leaving empties the
// slot, and the empty slots are squeezed out (order kept) when the list is next read.
#pragma once

#include <vector>

namespace tl {
class BoxCollider2D;
namespace physics_detail {
void Register(BoxCollider2D* c);
void Unregister(BoxCollider2D* c);
// The enabled colliders in the order they were enabled, no empty slots.
const std::vector<BoxCollider2D*>& Colliders();
}  // namespace physics_detail
}  // namespace tl
