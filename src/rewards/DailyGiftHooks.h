// The daily gift in the dump (`gift`) and the `clock` command that moves the device clock
// and the unbiased clock forward, so that a next day, a passed midnight and a week can be
// played in one run.
#pragma once

void RegisterDailyGiftHooks();
