// Script commands and dump fields of the interface language (docs/testing.md).
#pragma once

void RegisterLocalizationHooks();
