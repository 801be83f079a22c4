// Dump fields of the services: the stand-in advertisement on screen.
#pragma once

void RegisterServicesHooks();
