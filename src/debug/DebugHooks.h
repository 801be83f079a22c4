// The debug panel's state in the headless dump (`hack`); docs/testing.md.
#pragma once

void RegisterDebugHooks();
