// The views' part of the start-up wiring.
#pragma once

// Puts the views behind the services the lower folders call: OrdinaTria and
// DisArea, CancFissa (terrain/view_services.h), RuotaPict (params/picture_dialogs.h).
void InstallViewServices();
