// The 3D view's operations put into the shell's hooks (with WireSubsystems).
#pragma once

void WireView3D();
