/*
 * Holds both tables as function-local statics, built on first use, which ResetHooks overwrites in
 * place.
 */
#include "shell/shell_hooks.h"

ShellHooks& Hooks() {
    static ShellHooks hooks;
    return hooks;
}

DisplaySwitches& Switches() {
    static DisplaySwitches switches;
    return switches;
}

void ResetHooks() {
    Hooks() = ShellHooks();
    Switches() = DisplaySwitches();
}
