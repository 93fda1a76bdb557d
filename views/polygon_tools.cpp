/*
 * Takes polygons, polylines and rectangles from the mouse on the plan and hands them to the
 * calculation. Run sets up the pen and the session, then Protocol alternates between storing the
 * vertex it holds and waiting for the next, through virtuals that let TDisArea snap its vertices
 * and fill other tables. The waits report through finito, which ends the input, and annullato,
 * which cancels it. ancora and ultimoDisegnato record the XOR band on screen, which must be drawn
 * again unchanged to vanish. DisPolCalc and SelRettCalc set the global calculation flags and then
 * call Triangoli.
 */
#include "views/polygon_tools.h"

#include <cstdlib>

#include "foundation/foundation_resources.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/terrain_resources.h"
#include "terrain/triangulation.h"
#include "views/rect_selection.h"
#include "views/selection.h"
#include "views/shell_calls.h"
#include "views/snapping.h"
#include "views/tool_support.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/views_resources.h"
#include "views/zoom_scroll.h"

using namespace platform;


const Pattern& TDisPolCalc::BandPattern() const { return kDkGrayPat; }

int32_t TDisPolCalc::BandColour() const { return kBlackColor; }

int16_t TDisPolCalc::ToolCursor() const { return kCrossCursor; }

bool TDisPolCalc::CancelKey(const EventRecord& e) { return IsCancelKey(e); }

bool TDisPolCalc::InView(Point p) const { return InPlanView(p); }

void TDisPolCalc::Band(Point to) {
    MoveTo(ancora.h, ancora.v);
    LineTo(to.h, to.v);
}

// False does not by itself mean the end: callers go round again and test the flags. annullato is
// set once the tracking input is exhausted, so that a wait cannot go on without a source of
// events.
bool TDisPolCalc::NextInput(EventRecord& e) {
    if (!session_->NextEvent(e)) {
        if (Tracking().Exhausted()) annullato = 1;
        return false;
    }
    if (CancelKey(e)) {
        annullato = 1;
        return false;
    }
    return true;
}

void TDisPolCalc::FollowMouse() {
    session_->Poll();
    Point m{0, 0};
    GetMouseQD3D(m);
    if (m.h != ultimoDisegnato.h || m.v != ultimoDisegnato.v) {
        // Erased before Autoscroll, while ancora and ultimoDisegnato still match the pixels on
        // screen; after a scroll the second stroke could miss the first.
        Band(ultimoDisegnato);
        Autoscroll(kPlanWindow, m, ancora);
        // Clip, mode, pattern and size are set again here so that the new band does not depend on
        // the state Autoscroll leaves.
        ClipRect(myviewrect[kPlanWindow]);
        PenMode(kPatXor);
        PenPat(BandPattern());
        PenSize(2, 2);
        Band(m);
        ultimoDisegnato = m;
    }
    corrente = m;
}

bool TDisPolCalc::Closing(const EventRecord& e) const {
    // The unsigned difference stays right when the clock wraps. With tempoClic 1000 and a
    // double-click time of 30, a press at 1029 can close and one at 1030 cannot.
    return uint32_t(e.when - tempoClic) < GetDblTime() && std::abs(e.where.h - ultimoClic.h) <= 2 &&
           std::abs(e.where.v - ultimoClic.v) <= 2;
}

void TDisPolCalc::AggiungiPunto(const puntotBase& p) {
    if (PuntiPolc >= kMaxVerticiPol) {
        SysBeep(40);
        finito = 1;
        return;
    }
    // The tables are filled from index 1, so PuntiPolc is both the count and the last index used.
    ++PuntiPolc;
    xpolc[PuntiPolc] = p.x;
    ypolc[PuntiPolc] = p.y;
}

void TDisPolCalc::primopunto(puntotBase& p) {
    for (EventRecord e; !annullato;) {
        if (!NextInput(e) || e.what != mouseDown) continue;
        const Point at = EventLocal(e);
        if (!InView(at)) {
            annullato = 1;
            return;
        }
        ancora = corrente = at;
        tempoClic = e.when;
        // Kept in global coordinates because Closing compares it with e.where, while ancora is
        // local for drawing.
        ultimoClic = Point{e.where.v, e.where.h};
        p = PlanPosition(at);
        return;
    }
}

bool TDisPolCalc::Place(Point at, bool, puntotBase& p, Point& pixel) {
    p = PlanPosition(at);
    pixel = at;
    return true;
}

bool TDisPolCalc::Ended() { return annullato != 0; }

bool TDisPolCalc::PlaceFirstVertex(puntotBase& p) {
    for (EventRecord e; !Ended();) {
        ScriviSempreCoord = 0;
        DrawCoordinate();
        if (!NextInput(e) || e.what != mouseDown) continue;
        const Point at = EventLocal(e);
        if (!InView(at)) {
            annullato = 1;
            // Called for its effect, not its result: the override in TDisArea turns the cancel
            // into a normal end.
            Ended();
            return false;
        }
        Point pixel;
        if (!Place(at, e.modifiers & optionKey, p, pixel)) {
            SysBeep(30);
            continue;
        }
        ancora = corrente = pixel;
        tempoClic = e.when;
        ultimoClic = Point{e.where.v, e.where.h};
        return true;
    }
    return false;
}

void TDisPolCalc::AltriPunti(puntotBase& p) {
    while (!finito && !annullato) {
        FollowMouse();
        EventRecord e;
        evento = NextInput(e);
        if (!evento || e.what != mouseDown) continue;
        const Point at = EventLocal(e);
        const Point global{e.where.v, e.where.h};
        // Tested before ultimoClic is overwritten, otherwise the distance would be measured from
        // the press to itself.
        const bool closing = Closing(e);
        ultimoClic = global;
        if (closing) {
            finito = 1;
        } else if (!InView(at)) {
            annullato = 1;
        } else {
            tempoClic = e.when;
            corrente = at;
            p = PlanPosition(at);
        }
        return;
    }
}

void TDisPolCalc::Protocol() {
    puntotBase p = PlanPosition(Point{0, 0});
    primopunto(p);
    if (annullato || finito) return;
    // Cleared after primopunto so that a quick second press near the first vertex is taken as a
    // vertex and not as the closing click.
    tempoClic = 0;
    while (!finito && !annullato && Room()) {
        ForeColor(BandColour());
        // Stores the vertex accepted on the previous turn. The press that closes leaves the loop
        // below before reaching this line, so clicks at A, B, C and again C give three vertices.
        AggiungiPunto(p);
        corrente = ancora;
        ultimoDisegnato = ancora;
        // A zero-length band comes first, so that the next erase, in FollowMouse or after the
        // wait, has a stroke to cancel.
        Band(ancora);
        AltriPunti(p);
        // Erases at ultimoDisegnato and not at corrente, which AltriPunti may have moved to the
        // press.
        Band(ultimoDisegnato);
        if (finito || annullato) break;
        PenMode(kPatOr);
        ForeColor(kGreenColor);
        Band(corrente);
        ancora = ultimoDisegnato = corrente;
        PenMode(kPatXor);
        ForeColor(BandColour());
    }
}

void TDisPolCalc::Run() {
    ToolPen pen(BandPattern(), 2, ToolCursor());
    ultimoDisegnato = Point{-1000, -1000};
    finito = libero = agganciato = 0;
    ultimoClic = Point{0, 0};
    TrackingSession session(thewindow[kPlanWindow]);
    // Presses queued before the tool started would otherwise be taken as vertices.
    Tracking().FlushEvents();
    // The session is a local of Run, so the pointer is good only while Protocol runs; NextInput
    // and FollowMouse rely on it.
    session_ = &session;
    Protocol();
    session_ = nullptr;
}

void TDisPolCalc::DisPol(uint8_t) {
    PuntiPolc = 0;
    PolMuoviZValido = 0;
    annullato = 0;
    Run();
}

const Pattern& TDisArea::BandPattern() const { return kGrayPat; }

double ElevationShown(const puntotBase& p) {
    // With both surfaces shown the result is the first less the second, 105.5 and 103 giving 2.5;
    // with neither it is 0.
    if (VediSup[0] && VediSup[1]) return double(p.z[0]) - p.z[1];
    if (VediSup[0]) return p.z[0];
    if (VediSup[1]) return p.z[1];
    return 0;
}

// Turns a cancel into an end that keeps the vertices placed. The call changes state: once it has
// run, annullato no longer tells that there was a cancel, and Protocol stops on finito.
bool TDisArea::Ended() {
    if (!annullato) return finito;
    annullato = 0;
    finito = 1;
    return true;
}

bool TDisArea::Place(Point at, bool option, puntotBase& p, Point& pixel) {
    // A fresh position per press: no elevation left from an earlier snap.
    p = PlanPosition(at);
    pixel = at;
    libero = option;
    if (libero) return true;
    agganciato = AttaccaPunto2(p);
    if (!agganciato) return false;
    // The band must run to the snapped point, not to where the button went down.
    pixel = PlanPixel(p);
    return true;
}

void TDisArea::AggiungiPunto(const puntotBase& p) {
    if (RisCalc.numVertici >= kMaxVerticiPol) {
        SysBeep(40);
        finito = 1;
        return;
    }
    // The count is not reset by this class, so a run continues from the value it finds in RisCalc.
    ++RisCalc.numVertici;
    xspezz[RisCalc.numVertici] = p.x;
    yspezz[RisCalc.numVertici] = p.y;
}

void TDisArea::primopunto(puntotBase& p) {
    const PStr255 status = StrOperCorr;
    if (PlaceFirstVertex(p) && !libero) RisCalc.registro[kRegFirstElevation] = ElevationShown(p);
    StrOperCorr = status;
    DrawOperazCorr();
}

void TDisArea::AltriPunti(puntotBase& p) {
    const PStr255 status = StrOperCorr;
    while (!Ended()) {
        FollowMouse();
        if (libero) RisCalc.registro[kRegLastElevation] = 0;
        ScriviSempreCoord = 0;
        DrawCoordinate();
        EventRecord e;
        evento = NextInput(e);
        if (!evento || e.what != mouseDown) continue;
        const Point at = EventLocal(e);
        const Point global{e.where.v, e.where.h};
        const bool closing = Closing(e);
        if (closing || !InView(at)) {
            // The ending press is tried for snapping too, adding no vertex.
            finito = 1;
            // libero still holds the choice made at the last placing press, since Place is not
            // called for this one; after a free vertex the ending press is not snapped.
            if (!libero) {
                puntotBase q = PlanPosition(at);
                if (AttaccaPunto2(q))
                    RisCalc.registro[kRegLastElevation] = ElevationShown(q);
                else
                    SysBeep(30);
            }
            break;
        }
        // Recorded before Place, so a press that snaps to nothing still counts for Closing: a
        // double click on empty ground beeps and then ends the line.
        tempoClic = e.when;
        ultimoClic = global;
        Point pixel;
        if (!Place(at, e.modifiers & optionKey, p, pixel)) {
            SysBeep(30);
            continue;
        }
        RisCalc.registro[kRegLastElevation] = libero ? 0 : ElevationShown(p);
        corrente = pixel;
        break;
    }
    StrOperCorr = status;
    DrawOperazCorr();
}

void TDisArea::DisPol(uint8_t) {
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) {
        SysBeep(30);
        System().SetCursor(kArrowCursor);
        return;
    }
    Run();
}

namespace views {

void DisArea() {
    TDisArea tool;
    tool.DisPol(1);
}

}  // namespace views

void DisPolCalc(uint8_t restart) {
    // Started from a palette with another window current, the tool still
    // draws on the plan; with the plan closed there is nothing to draw on.
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) {
        SysBeep(30);
        return;
    }
    {
        StatusText status(restart ? kStrPolygonFromScratch : kStrPolygonAdding);
        TDisPolCalc tool;
        tool.DisPol(restart);
        if (PuntiPolc < 2 || tool.annullato) {
            SysBeep(30);
        } else {
            // Triangoli takes no arguments, so these globals are set before the call, and only
            // when the input was accepted.
            PartiDaCapo = restart;
            CalcoloParz = 1;
            TriangPol = 1;
            Triangoli();
        }
        // Done after a cancel too: the green sides were laid with Or, and no second stroke would
        // remove them.
        if (ShellCalls().Ridisegna) ShellCalls().Ridisegna();
        System().SetCursor(kArrowCursor);
    }
}

void SelRettCalc(uint8_t restart) {
    if (CercaWindowFront() != kPlanWindow) return;
    StrOperCorr = GetIndString(kStrTexts, restart ? kStrRectangleFromScratch : kStrRectangleAdding);
    DrawOperazCorr();
    Rect r;
    if (SelRect2(kPlanWindow, r)) {
        // Bottom left comes first and top right second, the same order SelezionaRettangolo uses to
        // fill RettCalcolo.
        const puntotBase a = PlanPosition(Point{r.bottom, r.left});
        const puntotBase b = PlanPosition(Point{r.top, r.right});
        RettCalcolo = RettCalcoloT{a.x, a.y, b.x, b.y};
        PartiDaCapo = restart;
        CalcoloParz = 1;
        Triangoli();
    } else {
        SysBeep(30);
    }
    invalfinestre();
    StrOperCorr = "";
    DrawOperazCorr();
}
