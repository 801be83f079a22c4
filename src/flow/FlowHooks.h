// Dump fields of the game flow: which popups show, and the pause popup's switches and the
// news badge.
#pragma once

void RegisterFlowHooks();
