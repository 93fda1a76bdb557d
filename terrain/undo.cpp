#include "terrain/undo.h"

#include <algorithm>
#include <new>
#include <utility>

#include "foundation/menu_items.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/triangulation.h"
#include "terrain/view3d_services.h"

UndoT undo[kUndoSlots];
int16_t indexUndo = 0;
int16_t indexRedo = 0;

namespace {

void Empty(UndoT& slot) { slot = UndoT(); }

// The used part of every section (element 0 holds the count).
void TakeSections(UndoT& slot) {
    slot.kind = 2;
    for (int n = 0; n < kMaxSezioni; ++n) {
        const int32_t count = std::clamp<int32_t>(NumVerticiSez(Puntosez[n]), 0, kMaxVerticiSez);
        slot.sezioni[n].assign(Puntosez[n], Puntosez[n] + count + 1);
    }
}

bool TakeElements(UndoT& slot) {
    try {
        UndoT s;
        s.kind = kUndoGraphicElements;
        const int32_t count = std::clamp<int32_t>(IndElemGraf, 0, MaxElementiGraf);
        s.elementi.reserve(count);
        s.pictures.resize(count);
        for (int32_t i = 0; i < count; ++i) {
            s.elementi.push_back(*ArrElemGraf[i]);
            if (ArrElemGraf[i]->tipo != kElemPict) continue;
            if (const auto* bytes = PictureBytes(ArrElemGraf[i]->pict.pict)) s.pictures[i] = *bytes;
        }
        slot = std::move(s);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The elements as taken: the pictures now held are released and each saved
// picture gets a handle of its own again.
void RestoreElements(const UndoT& slot) {
    for (int32_t i = 0; i < IndElemGraf; ++i)
        if (ArrElemGraf[i]->tipo == kElemPict) DisposePictureHandle(ArrElemGraf[i]->pict.pict);
    const int32_t count = std::min<int32_t>(int32_t(slot.elementi.size()), MaxElementiGraf);
    for (int32_t i = 0; i < count; ++i) {
        *ArrElemGraf[i] = slot.elementi[i];
        if (ArrElemGraf[i]->tipo == kElemPict)
            ArrElemGraf[i]->pict.pict = slot.pictures[i].empty() ? 0 : NewPictureHandle(slot.pictures[i]);
    }
    IndElemGraf = count;
}

bool Take(UndoT& slot, TipoUndo kind) {
    if (kind == kUndoGraphicElements) return TakeElements(slot);
    try {
        UndoT s;
        s.kind = 1;
        if (kind == 2) TakeSections(s);
        s.punti.assign(puntoBlock, puntoBlock + numpunti + 1);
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

// Puts the snapshot's tables back exactly as they were taken, then rebuilds
// only what derives from them (slopes, contours, the 3D scene): the check is
// not run, for it would complete the apexes of a state that was saved without
// them (a removed triangulation's lines) and Redo would not give back the
// state that Undo left.
void Restore(const UndoT& slot) {
    if (slot.kind == kUndoGraphicElements) {
        RestoreElements(slot);
        return;
    }
    segmfissi = slot.segmfissi;
    numpunti = std::min(slot.numpunti, MaxPunti);
    NumTriangoli = std::min(slot.NumTriangoli, MaxTriangoli);
    numsegm = std::min(slot.numsegm, maxsegm);
    std::copy_n(slot.punti.begin(), numpunti + 1, puntoBlock);
    std::copy_n(slot.segm.begin(), numsegm, Segm);
    std::copy_n(slot.triangoli.begin(), NumTriangoli, Triangolo);
    if (slot.kind == 2)
        for (int n = 0; n < kMaxSezioni; ++n) std::copy(slot.sezioni[n].begin(), slot.sezioni[n].end(), Puntosez[n]);
    CalcPendenza();
    if (NumCurve[0] > 0 || NumCurve[1] > 0) isoipse();
    RicreaModello3D();
}

// Snapshot into the next slot; false when it could not be taken.
bool Push(TipoUndo kind) {
    if (indexUndo == kUndoSlots) {
        std::rotate(undo, undo + 1, undo + kUndoSlots);
        Empty(undo[kUndoSlots - 1]);
        indexUndo = kUndoSlots - 1;
    }
    bool taken = false;
    if (kind == 1 || kind == 2 || kind == kUndoGraphicElements) {
        taken = Take(undo[indexUndo], kind);
        if (taken) ++indexUndo;
    }
    if (indexRedo > 0) {
        const int last = std::min<int>(kUndoSlots, indexUndo + indexRedo);
        for (int s = indexUndo; s < last; ++s) Empty(undo[s]);
        indexRedo = 0;
    }
    EnableItem(kEditMenu, kItemEditUndo);
    DisableItem(kEditMenu, kItemEditRedo);
    return taken;
}

}  // namespace

void SetUndo(TipoUndo kind) { Push(kind); }

bool GetUndo() {
    if (indexUndo == 0) {
        platform::SysBeep(30);
        return false;
    }
    if (const TipoUndo kind = undo[indexUndo - 1].kind; kind != 0) {
        if (indexRedo == 0) {
            // The current state goes just above the one restored, for Redo.
            if (Push(kind)) --indexUndo;
        } else if (kind == 2 && indexUndo < kUndoSlots && undo[indexUndo].kind == 1) {
            // The sections go back too: Redo must move them again.
            TakeSections(undo[indexUndo]);
        }
        Restore(undo[indexUndo - 1]);
        --indexUndo;
        ++indexRedo;
    }
    if (indexUndo == 0) DisableItem(kEditMenu, kItemEditUndo);
    if (indexRedo > 0) EnableItem(kEditMenu, kItemEditRedo);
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
    if (indexUndo < kUndoSlots && undo[indexUndo].kind != 0) Restore(undo[indexUndo]);
    if (indexUndo > 0) EnableItem(kEditMenu, kItemEditUndo);
    if (indexRedo == 0) DisableItem(kEditMenu, kItemEditRedo);
    invalfinestre();
    return true;
}

void DisposeUndo() {
    for (auto& slot : undo) Empty(slot);
    indexUndo = 0;
    indexRedo = 0;
}

void InitializeUndoRedo() { DisposeUndo(); }
