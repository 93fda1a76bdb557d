// The 3D view's part of the start-up wiring.
#pragma once

void WireView3D();
// Puts the 3D view behind the entry points of terrain/view3d_services.h
// (start-up, tests).
void InstallView3DServices();
