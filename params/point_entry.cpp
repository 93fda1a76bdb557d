/*
 * Runs two dialogs that page through numbered records, survey points and the vertices of one
 * section, and edit the tables in place. WalkRecords drives both: FillRecord shows a record and
 * remembers its texts, a button ends the wait, inggene stores what was edited, and then the index
 * moves or a record is inserted or deleted. The remembered texts decide whether anything is
 * stored, so they must be taken after the fields are filled and before the user types. Record
 * numbers start at 1, and the number just past the count stands for a new record. The two entry
 * functions at the ends of their sections start a run and then refresh menus and views.
 */
#include "params/point_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/params_resources.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/model_edit.h"
#include "terrain/point_deletion.h"
#include "terrain/triangulation.h"
#include "terrain/view3d_services.h"
#include "terrain/view_services.h"

namespace {

constexpr int16_t kFirstEdit = 4;  // edit items 4, 6, 8, 10, 12
constexpr int16_t kPointOk = 14, kPointRevert = 17;    // the points dialog
constexpr int16_t kVertexOk = 8, kVertexRevert = 11;   // the section vertices dialog

// Fields are two items apart: field 3 is item 4 + 2 * 3 = 10.
int16_t EditItem(int field) { return int16_t(kFirstEdit + 2 * field); }

void SetParams(int32_t index, int32_t count, int32_t section = 0) {
    // The temporary strings live until the end of this statement, so their c_str pointers stay
    // valid during the call.
    platform::ParamText(std::to_string(index).c_str(), std::to_string(count).c_str(),
                        section ? std::to_string(section).c_str() : "", "");
}

}  // namespace

// ---- the walk

void TIngresso::Remember(int16_t firstItem, int count) {
    // Reads the texts back from the dialog, the same source Unchanged compares with later.
    // shownText_ has room for five, so count must not exceed that.
    for (int f = 0; f < count; ++f) shownText_[f] = thedialog->GetItemText(int16_t(firstItem + 2 * f));
}

bool TIngresso::Unchanged(int16_t item, int field) const {
    const PStr255 now = thedialog->GetItemText(item);
    const unsigned char* a = now;
    const unsigned char* b = shownText_[field];
    // Compares the length byte together with the characters, so "12" and "123" already differ in
    // the first byte.
    return std::memcmp(a, b, size_t(now.Lengthp()) + 1) == 0;
}

bool TIngresso::Edited(int16_t firstItem, int count) const {
    for (int f = 0; f < count; ++f)
        if (!Unchanged(int16_t(firstItem + 2 * f), f)) return true;
    return false;
}

void TIngresso::SelectBad(int16_t item) {
    if (status == -3 || status == 0)
        thedialog->SelectText(item, inx, int16_t(inx + 1));
    else if (status == -1)
        thedialog->SelectText(item, inx, 255);
    else
        thedialog->SelectText(item, 0, 255);
}

void TIngresso::WalkRecords(const RecordItems& it, int32_t capacity) {
    for (;;) {
        FillRecord();
        status = 1;
        for (;;) {
            itemHit = thedialog->ModalStep(nullptr);
            const int16_t h = itemHit;
            // Other items, such as a click in a text, only resume the wait. Leaving the inner loop
            // for them would refill the fields and lose what was typed.
            if (h != it.ok && h != it.cancel && h != it.next && h != it.previous && h != it.remove &&
                h != it.insert && h != it.revert)
                continue;
            // Cancel, delete and revert skip the storing, so text typed into the shown record is
            // dropped. Revert needs no branch of its own: the next pass of the outer loop refills
            // the fields from the table.
            if (h == it.next || h == it.previous || h == it.insert || h == it.ok) {
                inggene(0);
                // Waits again without FillRecord, so the refused text stays visible and selected.
                if (status <= 0) continue;
            }
            break;
        }
        // A reference to the index of the derived dialog: changing it here is what makes the next
        // FillRecord show another record.
        int32_t& current = Current();
        const int16_t h = itemHit;
        // A new record left as prefilled was not stored: it would only
        // repeat the record before it.
        const bool unstored = current > RecordCount();
        if (h == it.previous) {
            if (current > 1) --current;
        } else if (h == it.next) {
            // With 5 records stored, next on record 5 opens the new record 6 if capacity allows.
            // Next on an untouched record 6 beeps, because nothing was stored there.
            if (unstored)
                platform::SysBeep(30);
            else if (current < RecordCount() || current < capacity)
                ++current;
            else
                platform::SysBeep(30);
        } else if (h == it.remove) {
            // A record past the last holds nothing to delete.
            if (current <= RecordCount())
                CancellaV(current);
            else
                platform::SysBeep(30);
        } else if (h == it.insert && !unstored) {
            inserisciV(current);
        }
        // Cancel ends the walk but takes nothing back: records stored by earlier moves stay
        // stored.
        if (h == it.ok || h == it.cancel) return;
    }
}

// ---- points

void TIngressoPunti::PoniV(int32_t n) {
    // A start past the first new point would count records never typed.
    currentIndex = std::clamp<int32_t>(n, 1, std::min(numpunti + 1, MaxPunti));
}

void TIngressoPunti::FillRecord() {
    // All five texts are blanked first because the first point of an empty table gets no values
    // below, and texts of an earlier record would remain.
    for (int f = 0; f < 5; ++f) {
        stdato[f] = "";
        ShowField(f, EditItem(f));
    }
    SetParams(currentIndex, numpunti);
    const UnitaMisuraT& u = UnitaMCorrente;
    const bool isNew = currentIndex > numpunti;
    if (isNew) {
        InitNewPoint(workPoint, 0, 0, 0, 0);
    } else {
        workPoint = *punto[currentIndex];
    }
    if (!isNew || currentIndex >= 2) {
        // A new point starts from the coordinates and elevations of the point before it, but
        // without its name.
        const puntotNew& p = *punto[isNew ? currentIndex - 1 : currentIndex];
        const int16_t zDecimals = isNew ? u.quota.decimali : 3;
        ShowReal(0, EditItem(0), p.x, u.lunghezza.fattore, u.lunghezza.decimali);
        ShowReal(1, EditItem(1), p.y, u.lunghezza.fattore, u.lunghezza.decimali);
        ShowReal(2, EditItem(2), p.z[0], u.quota.fattore, zDecimals);
        ShowReal(3, EditItem(3), p.z[1], u.quota.fattore, zDecimals);
        if (!isNew) {
            stdato[4] = PStr255(p.nome);
            ShowField(4, EditItem(4));
        }
    }
    // Must follow the last ShowField, or fields filled by the program would count as edited.
    Remember(kFirstEdit, 5);
    thedialog->SelectText(EditItem(0), 0, 255);
    thedialog->Draw();
}

void TIngressoPunti::inggene(uint8_t) {
    status = 1;
    const bool isNew = currentIndex > numpunti;
    // Paging over a record leaves it as it is (its text is rounded); a new
    // record left as prefilled is not stored either.
    if ((!isNew || currentIndex >= 2) && !Edited(kFirstEdit, 5)) return;
    FetchFields(kFirstEdit, 2, 5);
    const UnitaMisuraT& u = UnitaMCorrente;
    double v[4] = {};
    for (int f = 0; f < 4; ++f) {
        status = strtofp(-1e30, 1e30, stdato[f], v[f], inx);
        if (status != 1) {
            SelectBad(EditItem(f));
            return;
        }
    }
    // The name field holds 15 characters. A longer text is refused with inx 15, so SelectBad
    // selects the surplus from the 16th character on.
    if (stdato[4].Lengthp() >= 16) {
        status = -1;
        platform::SysBeep(30);
        inx = 15;
        SelectBad(EditItem(4));
        return;
    }
    // A field left as shown keeps the stored value, not its rounded text.
    auto changed = [&](int f) { return isNew || !Unchanged(EditItem(f), f); };
    // An x of 1234.5678 shown as 1234.57 keeps all its digits when only y was edited. A new point
    // takes all four numbers from the texts, having no stored values of its own.
    if (changed(0)) workPoint.x = v[0] * u.lunghezza.fattore;
    if (changed(1)) workPoint.y = v[1] * u.lunghezza.fattore;
    if (changed(2)) workPoint.z[0] = float(v[2] * u.quota.fattore);
    if (changed(3)) workPoint.z[1] = float(v[3] * u.quota.fattore);
    workPoint.nome = PStr15(stdato[4]);
    workPoint.selected = 0;
    workPoint.riserva1 = workPoint.riserva2 = 0;
    AssignPoint(*punto[currentIndex], workPoint);
    if (isNew) {
        // The count is raised first, so the table already includes the point when it is inserted
        // into the triangulation.
        numpunti = currentIndex;
        Ins_P_inTria(currentIndex);
    }
}

void TIngressoPunti::inserisciV(int32_t n) {
    status = 1;
    if (numpunti >= MaxPunti) {
        platform::SysBeep(30);
        return;
    }
    ++numpunti;
    // Copies from the top down, so no record is overwritten before it has moved. Inserting at 3
    // among 5 points copies 5 to 6, 4 to 5 and 3 to 4; slot 3 keeps its values as the start of the
    // new point.
    for (int32_t i = numpunti; i > n; --i) AssignPoint(*punto[i], *punto[i - 1]);
    currentIndex = n;
    auto raise = [n](int32_t& ref) {
        // Keeps segments and triangles on the same survey points after the shift. Inserting at 3
        // turns reference 3 into 4, while 2 and 0 stay; the new point 3 is referenced by nothing
        // yet.
        if (ref >= n) ++ref;
    };
    for (int32_t e = 0; e < numsegm; ++e) {
        SegmentoT& s = Segm[e];
        raise(s.a);
        raise(s.b);
        raise(s.sin);
        raise(s.des);
    }
    for (int32_t t = 0; t < NumTriangoli; ++t)
        for (int32_t& v : Triangolo[t].v) raise(v);
    NumCurve[0] = NumCurve[1] = 0;
}

void TIngressoPunti::CancellaV(int32_t n) {
    if (platform::CautionAlert(kAlertDeleteRecord) != kAnswerDelete) return;
    CancellaPunto(n);
    currentIndex = n;
    // Contours are computed again only if some existed before the deletion.
    if (NumCurve[0] > 0 || NumCurve[1] > 0) isoipse();
    invalfinestre();
}

void TIngressoPunti::Dialogo() {
    if (!OpenDialog()) return;
    // Item 1, the default button, is next rather than OK here, so confirming a record moves on to
    // the following one; OK is item 14.
    WalkRecords({1, 13, 14, 2, 15, 16, 17}, MaxPunti);
    CloseDialog();
}

void IngressoPunti(int32_t n) {
    TIngressoPunti d;
    d.poni(kPointOk, kItemCancel, 0, kPointRevert, kDialogPoints);
    d.PoniV(n);
    d.Dialogo();
    if (numpunti <= 0) return;
    EnableItem(kMenu6, 0);
    if (!gQuickDraw3DOk) DisableItem(kMenu6, kItemCompute3DView);
    EnableItem(kMenu5, kItemDataEditPoint);
    for (int16_t item : {kItemFileSave, kItemFileSaveAs, kItemFilePrint}) EnableItem(kFileMenu, item);
    for (int16_t item = 1; item <= 8; ++item) EnableItem(kExportMenu, item);
    aggdati = 1;
    invalfinestre();
    if (!nowindow[kSectionWindow] && CalcSezHook) CalcSezHook(SezCorrente);
    // Insertion and deletion can renumber points, so an earlier selection could now mean a
    // different one.
    puntoSel.selected = 0;
    AggiornaFinestraQD3D();
}

// ---- section vertices

int32_t TIngressoSezioni::RecordCount() { return NumVerticiSez(Puntosez[sectionIndex - 1]); }

void TIngressoSezioni::PoniVcorrenti(int32_t section, int32_t vertex) {
    // The section is set first because RecordCount on the next line reads it. With 5 vertices, a
    // request for vertex 9 becomes 6, the new one.
    sectionIndex = int16_t(std::clamp<int32_t>(section, 1, kMaxSezioni));
    currentIndex = std::clamp<int32_t>(vertex, 1, std::min(RecordCount() + 1, kMaxVerticiSez));
}

void TIngressoSezioni::Display() {
    ShowField(0, EditItem(0));
    ShowField(1, EditItem(1));
}

void TIngressoSezioni::FillRecord() {
    stdato[0] = stdato[1] = "";
    SetParams(currentIndex, RecordCount(), sectionIndex);
    const SezioneT& s = Puntosez[sectionIndex - 1];
    const bool isNew = currentIndex > RecordCount();
    if (!isNew || currentIndex >= 2) {
        // Vertices are numbered from 1 within a section, while the sections themselves are stored
        // from 0.
        const PuntoSezT& v = s[isNew ? currentIndex - 1 : currentIndex];
        const UnitaT& l = UnitaMCorrente.lunghezza;
        rtostr(v.x / l.fattore, l.decimali, stdato[0]);
        rtostr(v.y / l.fattore, l.decimali, stdato[1]);
    }
    Display();
    Remember(kFirstEdit, 2);
    thedialog->SelectText(EditItem(0), 0, 255);
    thedialog->Draw();
}

void TIngressoSezioni::inggene(uint8_t) {
    status = 1;
    const bool isNew = currentIndex > RecordCount();
    if ((!isNew || currentIndex >= 2) && !Edited(kFirstEdit, 2)) return;
    FetchFields(kFirstEdit, 2, 2);
    double v[2] = {};
    for (int f = 0; f < 2; ++f) {
        status = strtofp(-1e30, 1e30, stdato[f], v[f], inx);
        if (status != 1) {
            SelectBad(EditItem(f));
            return;
        }
    }
    const double k = UnitaMCorrente.lunghezza.fattore;
    SezioneT& s = Puntosez[sectionIndex - 1];
    workVertex = isNew ? PuntoSezT{0, 0} : s[currentIndex];
    if (isNew || !Unchanged(EditItem(0), 0)) workVertex.x = v[0] * k;
    if (isNew || !Unchanged(EditItem(1), 1)) workVertex.y = v[1] * k;
    s[currentIndex] = workVertex;
    // WalkRecords compares the index with this count to learn whether the new vertex was stored.
    if (isNew) NumVerticiSez(s) = int16_t(currentIndex);
}

void TIngressoSezioni::inserisciV(int32_t k) {
    status = 1;
    SezioneT& s = Puntosez[sectionIndex - 1];
    const int32_t count = NumVerticiSez(s);
    if (count >= kMaxVerticiSez) {
        platform::SysBeep(30);
        return;
    }
    // With 4 vertices and k = 2 this copies 4 to 5, 3 to 4 and 2 to 3. The new vertex 2 starts as
    // a copy of the old one until it is edited.
    for (int32_t i = count + 1; i > k; --i) s[i] = s[i - 1];
    NumVerticiSez(s) = int16_t(count + 1);
    currentIndex = k;
}

void TIngressoSezioni::CancellaV(int32_t k) {
    if (platform::CautionAlert(kAlertDeleteRecord) != kAnswerDelete) return;
    SezioneT& s = Puntosez[sectionIndex - 1];
    const int32_t count = NumVerticiSez(s);
    // Closes the gap upwards: deleting 2 of 4 copies 3 to 2 and 4 to 3. Deleting the last one
    // leaves the index one past the count, so a new record is shown next.
    for (int32_t i = k; i < count; ++i) s[i] = s[i + 1];
    NumVerticiSez(s) = int16_t(count - 1);
    currentIndex = k;
}

void TIngressoSezioni::Dialogo() {
    if (!OpenDialog()) return;
    // The order is that of RecordItems, with remove before insert: here remove is item 10 and
    // insert item 9.
    WalkRecords({1, 7, 8, 2, 10, 9, 11}, kMaxVerticiSez);
    CloseDialog();
}

void IngressoSezioni(int16_t k) {
    if (SezCorrente < 1 || SezCorrente > kMaxSezioni) return;  // no section chosen
    TIngressoSezioni d;
    d.poni(kVertexOk, kItemCancel, 0, kVertexRevert, kDialogSectionVertices);
    d.PoniVcorrenti(SezCorrente, k);
    d.Dialogo();
    if (NumVerticiSez(Puntosez[d.sectionIndex - 1]) <= 0) return;
    for (int16_t item : {kItemFileSave, kItemFileSaveAs, kItemFilePrint}) EnableItem(kFileMenu, item);
    for (int16_t item = 1; item <= 8; ++item) EnableItem(kExportMenu, item);
    aggdati = 1;
    invalfinestre();
    puntoSel.selected = 0;
    // Uses the section that was edited, as clamped by PoniVcorrenti.
    if (!nowindow[kSectionWindow] && CalcSezHook) CalcSezHook(d.sectionIndex);
}
