// Dump fields of the game flow: which popups show, and the pause popup's switches and the
// news badge; the `network` command that sets what the no-connection notice finds.
#pragma once

void RegisterFlowHooks();
