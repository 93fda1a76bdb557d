#include "terrain/undo.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/system.h"
#include "shell/shell_services.h"
#include "terrain/triangulation.h"

UndoT undo[kUndoSlots];
int16_t indexUndo = 0;
int16_t indexRedo = 0;

namespace {

void Empty(UndoT& slot) { slot = UndoT(); }

bool Take(UndoT& slot) {
    try {
        UndoT s;
        s.kind = 1;
        s.punti.resize(numpunti + 1);
        std::memcpy(static_cast<void*>(s.punti.data()), puntoBlock, sizeof(puntotNew) * (numpunti + 1));
        s.segm.assign(Segm, Segm + numsegm);
        s.triangoli.assign(Triangolo, Triangolo + NumTriangoli);
        s.segmfissi = segmfissi;
        s.numpunti = numpunti;
        s.numsegm = numsegm;
        s.NumTriangoli = NumTriangoli;
        slot = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Restore(const UndoT& slot) {
    segmfissi = slot.segmfissi;
    numpunti = std::min(slot.numpunti, MaxPunti);
    NumTriangoli = std::min(slot.NumTriangoli, MaxTriangoli);
    numsegm = std::min(slot.numsegm, maxsegm);
    // Whole records, byte for byte (the point's assignment skips its pad byte).
    std::memcpy(static_cast<void*>(puntoBlock), slot.punti.data(), sizeof(puntotNew) * (numpunti + 1));
    if (numsegm > 0) std::memcpy(Segm, slot.segm.data(), sizeof(SegmentoT) * numsegm);
    if (NumTriangoli > 0) std::memcpy(Triangolo, slot.triangoli.data(), sizeof(TriangoloT) * NumTriangoli);
}

// Snapshot into the next slot; false when it could not be taken.
bool Push(TipoUndo kind) {
    if (indexUndo == kUndoSlots) {
        std::rotate(undo, undo + 1, undo + kUndoSlots);
        Empty(undo[kUndoSlots - 1]);
        indexUndo = kUndoSlots - 1;
    }
    bool taken = false;
    if (kind == 1) {
        taken = Take(undo[indexUndo]);
        if (taken) ++indexUndo;
    }
    if (indexRedo > 0) {
        const int last = std::min<int>(kUndoSlots, indexUndo + indexRedo);
        for (int s = indexUndo; s < last; ++s) Empty(undo[s]);
        indexRedo = 0;
    }
    EnableItem(kEditMenu, 1);
    DisableItem(kEditMenu, 2);
    return taken;
}

}  // namespace

void SetUndo(TipoUndo kind) { Push(kind); }

bool GetUndo() {
    if (indexUndo == 0) {
        platform::SysBeep(30);
        return false;
    }
    if (undo[indexUndo - 1].kind == 1) {
        if (indexRedo == 0) {
            // The current state goes just above the one restored, for Redo.
            if (Push(1)) --indexUndo;
        }
        Restore(undo[indexUndo - 1]);
        --indexUndo;
        ++indexRedo;
        ControTria();
    }
    if (indexUndo == 0) DisableItem(kEditMenu, 1);
    if (indexRedo > 0) EnableItem(kEditMenu, 2);
    invalfinestre();
    return true;
}

bool GetRedo() {
    if (indexRedo == 0) {
        platform::SysBeep(30);
        return false;
    }
    --indexRedo;
    ++indexUndo;
    if (indexUndo < kUndoSlots && undo[indexUndo].kind == 1) {
        Restore(undo[indexUndo]);
        ControTria();
    }
    if (indexUndo > 0) EnableItem(kEditMenu, 1);
    if (indexRedo == 0) DisableItem(kEditMenu, 2);
    invalfinestre();
    return true;
}

void DisposeUndo() {
    for (auto& slot : undo) Empty(slot);
    indexUndo = 0;
    indexRedo = 0;
}

void InitializeUndoRedo() { DisposeUndo(); }
