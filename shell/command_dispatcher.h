// The menu command dispatcher: one command (menu << 16 | item) runs the
// item's row.
#pragma once

#include <cstdint>

// Runs one command; a menu or item with no row does nothing.
void docommand(int32_t command);
// Whether the item has a row whose operations are present in the program;
// an item without is shown disabled. Items that open a submenu count as
// available.
bool CommandAvailable(int16_t menu, int16_t item);

