// Items of the memory settings dialog (kDialogMemory).
#pragma once

#include <cstdint>

constexpr int16_t kMemoryElementsLabel = 3;  // its ^0: the largest count
constexpr int16_t kMemoryElements = 4;
constexpr int16_t kMemoryPoints = 6;
constexpr int16_t kMemoryContourRecords = 8;
constexpr int16_t kMemoryNote = 9;  // the note whose ^3 tells when the limits take effect
