// Closing the document and quitting, each after asking whether to save.
#pragma once

#include <cstdint>

// Alert answers of the save question.
enum : int16_t { kDontSave = 1, kSave = 2, kCancelClose = 3 };

// Asks with alert id (^0 the document name) and saves when asked; true when
// the document may go: the user chose not to save, or the save succeeded.
// Cancel, or a save that failed or was cancelled, keeps it.
bool AskToSave(int16_t alertId);
// Closes the document when one is open (asking first when it has points);
// 1 when no document is open afterwards, 0 when it stays open.
uint8_t TuttoChiuso();
// File > Quit: asks whenever a document is open, then closes every window
// and sets fine; nothing when the document stays open.
void QuitCommand();
