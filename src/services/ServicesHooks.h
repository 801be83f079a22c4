// Dump fields of the services (the stand-in advertisement on screen, the remote values, the
// event queue) and the logads script command.
#pragma once

void RegisterServicesHooks();
