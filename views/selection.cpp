/*
 * Turns a mouse press in a window into a selection, a drag or a dialog, and keeps the record of
 * what is selected. CercaSelezione sends the press on by window number, and PlanClick tries the
 * plan's objects in a fixed order in which the first hit wins. The selection lives in two places
 * that have to agree: puntoSel with its kind, index and count, and the selected flag of each
 * point. MarkPoint and UnmarkPoint change only the flag, so their callers adjust puntoSel
 * themselves. The rest asks the user for a number, shows the mouse coordinates and lets a view be
 * dragged out on the plan.
 */
#include "views/selection.h"

#include <vector>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/point_entry.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/undo.h"
#include "terrain/graphic_elements.h"
#include "views/free_texts.h"
#include "views/label_drag.h"
#include "views/pick_hooks.h"
#include "views/pick_index.h"
#include "views/point_marks.h"
#include "views/rect_selection.h"
#include "views/section_tools.h"
#include "views/sheet_drag.h"
#include "views/shell_calls.h"
#include "views/snapping.h"
#include "views/transforms.h"
#include "terrain/view_state.h"
#include "views/views_resources.h"
#include "views/zoom_scroll.h"

uint32_t Tempo = 0;
int32_t OperazCorrGraf = 0;
uint8_t ScriviSempreCoord = 0;
double XVisualPrec = 0, YVisualPrec = 0;
Point eventpoint{0, 0};

namespace {

// The points marked since the list was last known whole: a superset of the
// marked points while the tables have not changed.
std::vector<int32_t> gMarked;
// Starts at a value meant to match no table generation, so the first use scans the points instead
// of relying on the empty list.
uint32_t gMarkedGeneration = ~0u;

bool MarkedListHolds() { return gMarkedGeneration == gTablesGeneration; }

// Left and top edges count as inside, right and bottom do not.
bool Inside(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// The range test comes first because gMarked may hold numbers that are no longer marked and
// callers may pass 0.
bool Marked(int32_t n) { return n >= 1 && n <= numpunti && punto[n]->selected; }

// The lowest-numbered marked point, 0 when none.
int32_t LowestMarked() {
    int32_t lowest = 0;
    if (MarkedListHolds()) {
        // The list is in marking order and may hold unmarked points, so each entry's flag is
        // checked and the minimum taken; the table scan below can stop at its first hit.
        for (int32_t n : gMarked)
            if (Marked(n) && (lowest == 0 || n < lowest)) lowest = n;
        return lowest;
    }
    for (int32_t n = 1; n <= numpunti; ++n)
        if (punto[n]->selected) return n;
    return 0;
}

// Step 7 of the plan's picking: a click on point n.
void PickPoint(int32_t n, bool extend, bool doubleClick) {
    // Tested before extend, so a double click on a marked point opens the dialog even with Shift
    // down.
    if (Marked(n) && doubleClick) {
        // The dialog opens on the point clicked, made the one selection.
        DeselezionaTutto();
        MarkPoint(n);
        puntoSel = SelezioneT{.selected = 1, .count = 1, .kind = 0, .index = n};
        modificaPunto();
    } else if (extend) {
        // Shift toggles the point. Going from 3 marked to 2 keeps several set; from 2 to 1 the
        // remaining point becomes the index; from 1 to 0 selected is cleared.
        if (Marked(n)) {
            UnmarkPoint(n);
            --puntoSel.count;
            puntoSel.several = puntoSel.count > 1;
            puntoSel.selected = puntoSel.count > 0;
            if (puntoSel.count == 1) {
                puntoSel.kind = 0;
                puntoSel.index = LowestMarked();
                puntoSel.several = 0;
            }
        } else {
            MarkPoint(n);
            ++puntoSel.count;
            puntoSel.selected = 1;
            // A count of 1 here means no point was marked before, so kind and index may still
            // describe a line or a section and are set to this point.
            if (puntoSel.count == 1) {
                puntoSel.kind = 0;
                puntoSel.index = n;
                puntoSel.several = 0;
            } else {
                puntoSel.several = 1;
            }
        }
    } else {
        DeselezionaTutto();
        puntoSel.kind = 0;
        puntoSel.index = n;
        puntoSel.selected = 1;
        MarkPoint(n);
        puntoSel.count = 1;
    }
}

// Step 4 onward: a click in the plan in normal picking.
void PlanClick(const platform::EventRecord& event) {
    const puntotBase P = PlanPosition(eventpoint);
    // The unsigned difference survives a wrap of the tick counter: Tempo 0xFFFFFFF0 and when 5
    // give 21. Only branches that call stamp can start a double click; picking a line or a whole
    // section leaves Tempo alone.
    const bool doubleClick = uint32_t(event.when - Tempo) < platform::GetDblTime();
    const bool command = event.modifiers & platform::cmdKey;
    const bool option = event.modifiers & platform::optionKey;
    const bool extend = event.modifiers & platform::shiftKey;
    auto stamp = [&] { Tempo = event.when; };

    if (AttaccaCamera(P) || AttaccaYon(P) || AttaccaMax(P)) {
        if (doubleClick) paramCamera();
        stamp();
        return;
    }
    // Remembered before the tests below change puntoSel. With a whole section selected, Command is
    // left to MuoviVertSez for inserting a vertex; otherwise it moves the texture.
    const bool wholeSection = puntoSel.selected && puntoSel.kind == 4;
    if (command && !wholeSection) {
        MoveTexture();
        return;
    }
    if (const int16_t model = AttaccaModelli(P); model >= 0) {
        if (doubleClick) FaiTrasformaModello(model);
        stamp();
        return;
    }
    // Takes the old highlight off while puntoSel still describes it; once the record changes, the
    // same shape could no longer be erased.
    if (puntoSel.selected) MarkSelect2(kPlanWindow);
    if (wholeSection) {
        int16_t section = 0, vertex = 0;
        // Only a vertex of the selected section is edited. A press anywhere else drops the
        // selection and goes on to the ordinary tests with the same click.
        if (AttaccaSez(P, section, vertex) && section == int16_t(puntoSel.index))
            MuoviVertSez(event, section, vertex);
        else
            puntoSel.selected = 0;
        if (puntoSel.selected && puntoSel.kind == 4) return;
    }
    if (int32_t n = 0; AttaccaPunto(P, n)) {
        PickPoint(n, extend, doubleClick);
        MarkSelect2(kPlanWindow);
        stamp();
        return;
    }
    // A line or a section becomes the whole selection: the point marks go,
    // or every reader (which tests several first) would act on them.
    if (const int32_t n = PickFirstEdge(P); n != 0) {
        DeselezionaTutto();
        puntoSel.kind = 2;
        puntoSel.index = n;
        puntoSel.selected = 1;
        MarkSelect2(kPlanWindow);
        return;
    }
    // Sides are tried before vertices, so a click that hits both selects the whole section.
    if (int16_t s = 0; AttaccaSezione(P, s)) {
        DeselezionaTutto();
        puntoSel.kind = 4;
        puntoSel.index = s;
        puntoSel.selected = 1;
        MarkSelect2(kPlanWindow);
        if (ShellCalls().scegliSezione) ShellCalls().scegliSezione(s);
        return;
    }
    // Clears the point marks but leaves puntoSel.selected, kind and index, which the double click
    // tests for a vertex and a graphic element still read.
    if (!extend) DeselezionaTutto();
    if (int16_t section = 0, vertex = 0; AttaccaSez(P, section, vertex)) {
        // Runs before puntoSel is overwritten, so the dialog opens on what the earlier click
        // selected.
        if (puntoSel.selected && doubleClick) modificaPunto();
        puntoSel.kind = 1;
        puntoSel.index = section;
        puntoSel.vertex = vertex;
        puntoSel.selected = 1;
        MarkSelect2(kPlanWindow);
        stamp();
        return;
    }
    if (int32_t e = 0; AttaccaGraf(P, e)) {
        // Element numbers count from 1 while ArrElemGraf counts from 0, hence the range check and
        // the e - 1 in the next condition.
        const bool wasElement = puntoSel.selected && puntoSel.kind == 3;
        if (wasElement && doubleClick && e >= 1 && e <= IndElemGraf &&
            ArrElemGraf[e - 1]->tipo == kElemTesto) PoniTesti(1, 0, 0);
        puntoSel.kind = 3;
        puntoSel.index = e;
        puntoSel.selected = 1;
        MarkSelect2(kPlanWindow);
        stamp();
        return;
    }
    if (SpostaTesto(P, !option)) {
        // The highlight erased above comes back for what is still selected.
        if (puntoSel.selected) MarkSelect2(kPlanWindow);
        return;
    }
    if (SpostaFoglio(event, eventpoint, !option)) return;
    // Nothing was hit. Without Shift the rectangle starts from an empty selection; with Shift the
    // marks already set stay.
    if (!extend) {
        DeselezionaTutto();
        puntoSel.selected = 0;
        puntoSel.count = 0;
    }
    SelezionaRettangolo(eventpoint);
}

}  // namespace

// Gives the fields fixed values first, so the result does not depend on vidToReal filling all of
// them.
puntotBase PlanPosition(Point local) {
    puntotBase p;
    p.x = p.y = 0;
    p.z[0] = p.z[1] = 0;
    p.nome = "";
    p.pos[0] = p.pos[1] = 0;
    vidToReal(1, local, p);
    return p;
}

// Adds to the list without looking for duplicates: a point marked, unmarked and marked again
// appears twice, which does no harm because readers only test or clear flags. Counting is left to
// the caller.
void MarkPoint(int32_t n) {
    if (n < 1 || n > numpunti) return;
    // A list from an older table generation may miss marked points, so it is rebuilt from the
    // flags before n is added.
    if (!MarkedListHolds()) {
        gMarked.clear();
        for (int32_t i = 1; i <= numpunti; ++i)
            if (punto[i]->selected) gMarked.push_back(i);
        gMarkedGeneration = gTablesGeneration;
    }
    punto[n]->selected = 1;
    gMarked.push_back(n);
}

// The number stays in gMarked, which is why that list is only a superset of the marked points.
void UnmarkPoint(int32_t n) {
    if (n >= 1 && n <= numpunti) punto[n]->selected = 0;
}

// Visits only the listed points when the list is current, otherwise the whole table. Afterwards
// nothing is marked, so the empty list is exact and may take the current generation.
void DeselezionaTutto() {
    if (MarkedListHolds()) {
        for (int32_t n : gMarked)
            if (n >= 1 && n <= numpunti) punto[n]->selected = 0;
    } else {
        for (int32_t n = 1; n <= numpunti; ++n) punto[n]->selected = 0;
    }
    gMarked.clear();
    gMarkedGeneration = gTablesGeneration;
    puntoSel.several = 0;
    puntoSel.count = 0;
}

// The rules between flags and record: count equals the number of marked points, several is set
// from 2 upward, and a single marked point of kind 0 is the index. Three marks with count 3 and
// several 0 fail.
bool SelectionInvariantHolds() {
    int32_t marked = 0, last = 0;
    for (int32_t n = 1; n <= numpunti; ++n)
        if (punto[n]->selected) ++marked, last = n;
    if (marked != puntoSel.count) return false;
    if (bool(puntoSel.several) != (marked > 1)) return false;
    if (marked == 1 && puntoSel.kind == 0 && puntoSel.index != last) return false;
    return true;
}

void CercaSelezione(int16_t window, const platform::EventRecord& event) {
    if (window < 1 || window > 5) return;
    if (!Inside(eventpoint, myviewrect[window])) return;  // the window's controls take their own clicks
    if (window >= 2 && window <= 4) {
        MyDoStartDrag(event, window);
        return;
    }
    if (window == 5) {
        if (event.modifiers & platform::optionKey)
            MyDoStartDrag(event, window);
        else
            PremutoMouseSu3D(eventpoint);
        return;
    }
    if (OperazCorrGraf == 1) {
        platform::Port* plan = WindowPort(kPlanWindow);
        if (plan) platform::SetPort(plan);
        // The text position is passed relative to the sheet's corner and scaled: with P.x 150,
        // xfoglio[0] 100 and a factor of 0.1, x becomes 5.
        const puntotBase P = PlanPosition(eventpoint);
        PoniTesti(0, float((P.x - xfoglio[0]) * CentoDivScalaDis), float((P.y - yfoglio[0]) * CentoDivScalaDis));
        return;
    }
    PlanClick(event);
}

void modificaPunto() {
    if (puntoSel.kind == 0) {
        if (puntoSel.index >= 1 && puntoSel.index <= numpunti) {
            // Comes before the dialog so that the undo state is taken before the point can change.
            // Section vertices, handled below, take none.
            SetUndo(1);
            IngressoPunti(puntoSel.index);
        }
    } else if (puntoSel.kind == 1) {
        SezCorrente = int16_t(puntoSel.index);
        IngressoSezioni(puntoSel.vertex);
    }
    invalfinestre();
}

// A current value of 0 leaves the dialog's number field as the resource has it.
int32_t sceglinum(int32_t largest) { return ChooseNumber(2014, largest, 0); }

// Returns 0 for Cancel and for a dialog that cannot be loaded; since the lower limit is 1, 0
// cannot be mistaken for a choice. Input that is refused keeps the dialog open with text selected
// for retyping.
int32_t ChooseNumber(int16_t dialogId, int32_t largest, int32_t current) {
    const PStr255 text = formatint(largest, 0);
    platform::ParamText(text, PStr255(""), PStr255(""), PStr255(""));
    std::unique_ptr<platform::Dialog> dialog = platform::GetNewDialog(dialogId);
    if (!dialog) return 0;
    dialog->SetDefaultItem(1);
    if (current > 0) dialog->SetItemText(4, formatint(current, 0));
    dialog->SelectText(4, 0, 100);
    for (;;) {
        int16_t item = 0;
        do item = dialog->ModalStep(nullptr);
        while (item != 1 && item != 2);
        if (item == 2) return 0;
        PStr255 typed = dialog->GetItemText(4);
        long value = 0;
        short errpos = 0;
        const short status = strtoint(1L, long(largest), typed, value, errpos);
        if (status == 1) return int32_t(value);
        // For these two results only the character at errpos is selected; for other failures the
        // whole entry is.
        if (status == -3 || status == 0)
            dialog->SelectText(4, errpos, int16_t(errpos + 1));
        else
            dialog->SelectText(4, 0, 100);
    }
}

void DrawCoordinate() {
    if (nowindow[kPlanWindow]) return;
    SaveRecord state;
    SaveStato(state);
    const platform::MouseState m = platform::Tracking().Mouse();
    const puntotBase P = PlanPosition(platform::GlobalToLocal(Point{m.where.v, m.where.h}));
    // An unmoved mouse gives the same plan position, so the status line is redrawn only on a
    // change, unless ScriviSempreCoord forces it.
    if (!ScriviSempreCoord && P.x == XVisualPrec && P.y == YVisualPrec) {
        RestoreStato(state);
        return;
    }
    const UnitaT& l = UnitaMCorrente.lunghezza;
    // Dividing by fattore turns metres into the display unit: with fattore 0.3048, 30.48 is shown
    // as 100.
    StrOperCorr = ConCat2(formatreal(P.x / l.fattore, 11, l.decimali), formatreal(P.y / l.fattore, 13, l.decimali));
    DrawOperazCorr();
    XVisualPrec = P.x;
    YVisualPrec = P.y;
    RestoreStato(state);
}

// Works in two steps: a press fixes the centre, then dragging to the release fixes the eye. Giving
// up is possible only before the press and leaves centre and eye unchanged.
bool ScegliVista(puntotBase& centre, puntotBase& eye) {
    using namespace platform;
    System().SetCursor(kCentreCursor);
    StrOperCorr = GetIndString(kStrTexts, kStrClickViewCentre);
    DrawOperazCorr();
    WindowCorrente = 1;
    SaveRecord state;
    SaveStato(state);
    TrackingSession session(thewindow[kPlanWindow]);
    // Escape, Z or Ctrl-Z gives up, as the other tools cancel.
    for (EventRecord e;;) {
        const bool taken = session.NextEvent(e);
        const char c = taken ? char(e.message & 0xFF) : 0;
        const bool key = taken && (e.what == keyDown || e.what == autoKey);
        // Running out of events also counts as giving up, otherwise the loop would wait for a
        // press that cannot come.
        if ((!taken && Tracking().Exhausted()) || (key && (c == 'Z' || c == 'z' || c == 27))) {
            System().SetCursor(kArrowCursor);
            RestoreStato(state);
            return false;
        }
        if (taken && e.what == mouseDown) break;
    }
    System().SetCursor(kEyeCursor);
    StrOperCorr = GetIndString(kStrTexts, kStrDragEyePoint);
    DrawOperazCorr();
    PenMode(kPatXor);
    PenPat(kGrayPat);
    PenSize(2, 2);
    Point mouse{0, 0};
    GetMouseQD3D(mouse);
    centre = PlanPosition(mouse);
    Point anchor{0, 0};
    // The anchor is computed back from the plan position and the scroll offset taken off, giving
    // window pixels like those of the mouse.
    realtovid(1, centre, anchor);
    anchor = Point{int16_t(anchor.v - pagecorner[0].v), int16_t(anchor.h - pagecorner[0].h)};
    Point last = anchor;
    auto line = [&](Point to) {
        MoveTo(anchor.h, anchor.v);
        LineTo(to.h, to.v);
    };
    line(last);
    while (session.StillDown()) {
        GetMouseQD3D(mouse);
        if (mouse.h == last.h && mouse.v == last.v) continue;
        // Erased before Autoscroll gets the anchor, because the line can be removed only with the
        // same two ends it was drawn with.
        line(last);
        Autoscroll(1, mouse, anchor);
        line(mouse);
        last = mouse;
    }
    line(last);
    // Uses the last point drawn, so the eye is where the line was seen to end.
    eye = PlanPosition(last);
    PenNormal();
    System().SetCursor(kArrowCursor);
    RestoreStato(state);
    return true;
}

// All four edges count as inside; with a minimum above its maximum nothing is hit.
bool SelPict(const puntotBase& p, double xmin, double ymin, double xmax, double ymax) {
    return xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax;
}

// Moves both corners in place by to - from, so repeated calls add up. From h 10, v 10 to h 15, v
// 7, a corner at h 30, v 20 goes to h 35, v 17. The rectangle takes corner1 as its top left.
void muoverect(Point& corner1, Point& corner2, Point from, Point to, Rect& rect) {
    const int32_t dh = to.h - from.h, dv = to.v - from.v;
    corner1 = Point{int16_t(corner1.v + dv), int16_t(corner1.h + dh)};
    corner2 = Point{int16_t(corner2.v + dv), int16_t(corner2.h + dh)};
    rect = Rect{corner1.v, corner1.h, corner2.v, corner2.h};
}
