// The game screen's layout in the dump (docs/testing.md): the `layout` field.
#pragma once

void RegisterLayoutHooks();
