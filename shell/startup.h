// Start-up and shutdown of the program.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"

extern uint8_t OKArchivioFss;  // a document file is known: Save does not ask for a name
extern uint8_t runningOnX, gHasAppleEvents;

// The capacities the tables were made with at start-up.
const TableSizes& StartUpTableSizes();

// Sizes the survey tables from the memory settings (MaxPunti and maxrecpol
// as read) and the free memory, and allocates them. Returns 0, or the exit
// status 1 after alert 3006 (and, when allocation failed, the memory
// dialog).
int SizeAndAllocateTables(uint64_t freeBytes);

// Every settings family in start-up mode, in the program's order.
void RunSettingsFamiliesAtStartUp();

// The built-in defaults and first menu states of a new run.
void INIZIALIZE2();
// Probes, memory sizing and allocation, then INIZIALIZE2. memoryDialog: the
// memory settings are shown first (Shift held at launch). Returns 0, or an
// exit status when the program cannot run.
int initialize(bool memoryDialog);
// Start-up up to the event loop; returns 0, or an exit status.
int StartUp(bool memoryDialog);
// After the event loop: the 3D engine and the palette's state.
void ShutDown();
