// What the views call of the shell's windows, installed by the shell at
// start-up (InstallShellServices); unset, the call does nothing.
#pragma once

#include <cstdint>

struct ViewShellCalls {
    void (*Ridisegna)() = nullptr;               // draws windows 1 to 3 again at once
    void (*zoomfinestra)() = nullptr;            // zooms the front view to a dragged rectangle
    void (*scegliSezione)(int16_t n) = nullptr;  // makes section n current
};
ViewShellCalls& ShellCalls();
