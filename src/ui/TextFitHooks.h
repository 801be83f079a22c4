// The `texts` dump field: every text of the loaded scenes, shown or not, fitted into its
// rectangle at the reference resolution: how many, how many in each font, and those that
// do not fit.
#pragma once

void RegisterTextFitHooks();
