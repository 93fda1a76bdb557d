// Deleting points with every reference renumbered (edge ends and apexes,
// triangle vertices, the selection, the cut-and-fill polygon), and the
// duplicate-removal command.
#pragma once

#include <cstdint>
#include <vector>

// Deletes point n (1..numpunti) and its edges and triangles; later points
// move down one number. No undo snapshot (callers take it).
void CancellaPunto(int32_t n);
// Deletes the edges at n (last to first, through CancFissa) and renumbers
// every reference to a point above n.
void CancellaRiferimentiPunto(int32_t n);

// The duplicate-removal command: undo snapshot, busy cursor, status text 149,
// alert 155 with the number of points deleted.
void EliminaPuntiDoppi();

// Which code finds and deletes the duplicates: a grid over the kept points
// with one compaction, or the pair loop deleting one point at a time (the
// tests' oracle). Both leave the same tables.
enum class DuplicatePath { kIndexed, kPlainRule };
extern DuplicatePath gDuplicatePath;

// Deletes every point lying within vic in x and in y of an earlier kept
// point (the earlier one is kept); returns how many were deleted.
int32_t RemoveDuplicatePoints();
// Deletes the points marked in doomed (index 1..numpunti) in one pass, with
// the same result as CancellaPunto on each of them from the last down.
void DeletePointSet(const std::vector<uint8_t>& doomed);
