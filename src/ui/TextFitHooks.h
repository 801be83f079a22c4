// The `texts` dump field: every text of the loaded scenes, shown or not, fitted into its
// rectangle at the reference resolution, and those that do not fit.
#pragma once

void RegisterTextFitHooks();
