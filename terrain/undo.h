// Undo and redo over whole snapshots of the model (points, edges, triangles
// and their counts), or of the plan's graphic elements, ten slots.
#pragma once

#include <cstdint>
#include <vector>

#include "terrain/graphic_elements.h"
#include "terrain/survey_tables.h"

// 0 empty slot, 1 points, edges and triangles, 2 those and the sections (a
// command that moves the sections with the points), 3 the graphic elements
// with their pictures' bytes (the picture dialogs).
using TipoUndo = int32_t;
constexpr TipoUndo kUndoGraphicElements = 3;

struct UndoT {
    TipoUndo kind = 0;
    std::vector<puntotNew> punti;  // records 0..numpunti
    std::vector<SegmentoT> segm;
    std::vector<TriangoloT> triangoli;
    std::vector<PuntoSezT> sezioni[kMaxSezioni];  // kind 2: records 0..count of each section
    int32_t segmfissi = 0, numpunti = 0, numsegm = 0, NumTriangoli = 0;
    // Kind 3: elements 1..count and the bytes of each one's picture (empty
    // for a text or a picture without data).
    std::vector<ElemGrafT> elementi;
    std::vector<std::vector<unsigned char>> pictures;
};

constexpr int kUndoSlots = 10;
extern UndoT undo[kUndoSlots];
extern int16_t indexUndo;  // slots Undo can go back to; slot indexUndo - 1 the latest
extern int16_t indexRedo;  // slots from indexUndo on that Redo can restore

// Snapshot of the current model before a change; discards the redo states.
// A snapshot that cannot be allocated is skipped.
void SetUndo(TipoUndo kind);
// Undo and Redo commands: false after beep 30 when there is nothing to do.
// A restore puts the tables back byte for byte, then recomputes the slopes,
// retraces existing contours and rebuilds the 3D scene.
bool GetUndo();
bool GetRedo();
// Releases every snapshot and sets both counts to 0.
void DisposeUndo();
// Start-up: every slot empty, both counts 0.
void InitializeUndoRedo();
