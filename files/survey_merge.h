// Merging a second survey document into the current one, through temporary
// XYZ files and a copy of the current document in a private folder.
#pragma once

// Empties the name of every point 1..numpunti.
void CancellaRiferimenti();

// File item 12: asks for the second document and merges its points and fixed
// lines with the current survey's. The temporary files carry metres at full
// precision and surface 1; the merge runs with surface 1 alone shown. The
// result keeps the current document's settings and is untitled; the points
// keep their names (a point of the second survey takes its own name there).
// When anything fails after the second document was chosen, the survey is
// read back from the copy, keeps its name, and an alert says so.
void SovrapponiRilievo();
