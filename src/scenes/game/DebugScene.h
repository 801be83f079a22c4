// The testers' debug tools on the game scene: the invisible unlock button, the debug panel,
// the frame counter and log console over everything, and the ad networks' screen; wired to
// each new game (a screenshot at each failure, the time bar held under covering screens).
#pragma once

namespace tl {
class Transform;
}
class GameManager;

// After the game manager's wiring is set: wraps it.
void BuildDebugTools(tl::Transform* gameCanvas, tl::Transform* popups, GameManager* gm);
