/*
 * Hands out one shared table, its pointers null until set.
 */
#include "views/shell_calls.h"

ViewShellCalls& ShellCalls() {
    static ViewShellCalls calls;
    return calls;
}
