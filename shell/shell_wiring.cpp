// The operations of other subsystems present in the program, put into the
// shell's hooks.
#include "params/surface_settings.h"
#include "shell/shell_hooks.h"
#include "shell/shell_services.h"

void WireSubsystems() {
    DisplaySwitches& s = Switches();
    s.OKPendTratteggio = &OKPendTratteggio;
    s.RetiniPend = &RetiniPend;
    s.OKPendenze = &OKPendenze;
    s.CrossHatch = &CrossHatch;
}
