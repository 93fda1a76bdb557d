// Deleting the plan's selection (Edit > Clear, Backspace and Delete).
#pragma once

// Deletes what puntoSel selects: several points or one point (after the
// caution alert 134, whose item 2 confirms), a fixed line, or a graphic
// element. A section vertex or a whole section is left alone. Each kind that
// changes the model takes an undo snapshot, and the selection is cleared
// afterwards.
void CancellaSelezione();
