#include "views/elevation_tools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/number_format.h"
#include "params/elevation_dialogs.h"
#include "params/roto_translation.h"
#include "params/units.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/profiles.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/plan_drawing.h"
#include "views/selection.h"
#include "views/snapping.h"
#include "views/tool_support.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

bool ContoursExist() { return NumCurve[0] > 0 || NumCurve[1] > 0; }

}  // namespace

// ---- The cut-and-fill polygon ----

bool TMuoviZPunti::Place(Point at, bool option, puntotBase& p, Point& pixel) {
    p = PlanPosition(at);
    pixel = at;
    libero = option;
    agganciato = 0;
    snapped_ = 0;
    if (libero) return true;
    int32_t n = 0;
    if (!AttaccaPunto(p, n)) return false;
    agganciato = 1;
    snapped_ = n;
    p.x = punto[n]->x;
    p.y = punto[n]->y;
    pixel = PointPixel(n);
    return true;
}

void TMuoviZPunti::primopunto(puntotBase& p) { PlaceFirstVertex(p); }

void TMuoviZPunti::AltriPunti(puntotBase& p) {
    while (!finito && !annullato) {
        FollowMouse();
        ScriviSempreCoord = 0;
        DrawCoordinate();
        EventRecord e;
        evento = NextInput(e);
        if (!evento || e.what != mouseDown) continue;
        const Point at = EventLocal(e);
        const bool closing = Closing(e);
        ultimoClic = Point{e.where.v, e.where.h};
        if (closing) {
            finito = 1;
            return;
        }
        if (!InView(at)) {
            annullato = 1;
            return;
        }
        tempoClic = e.when;
        Point pixel;
        if (!Place(at, e.modifiers & optionKey, p, pixel)) {
            SysBeep(30);
            continue;
        }
        corrente = pixel;
        return;
    }
}

void TMuoviZPunti::AggiungiPunto(const puntotBase& p) {
    if (PuntiPolc >= kMaxVerticiPol) {
        SysBeep(40);
        finito = 1;
        return;
    }
    int32_t n = snapped_;
    if (!agganciato) {
        puntotNew record;
        InitNewPoint(record, p.x, p.y, 0, 0);
        record.pos[0] = PosDefT[0];
        record.pos[1] = PosDefT[1];
        record.colore = ColorCorrente;
        record.marker = MarkerCorrente;
        switch (InsertModelPoint(record, n)) {
            case PointInsertion::kInserted:
                aggdati = 1;
                puntoSel.selected = 0;
                break;
            case PointInsertion::kDuplicate:
                // On an existing point: that point is the vertex.
                break;
            case PointInsertion::kOutside:
            case PointInsertion::kNoRoom:
                SysBeep(40);
                finito = 1;
                return;
        }
    }
    ++PuntiPolc;
    PolMuoviZ[PuntiPolc - 1] = n;
    xpolc[PuntiPolc] = punto[n]->x;
    ypolc[PuntiPolc] = punto[n]->y;
}

void TMuoviZPunti::ListaintMuovi() {
    // Only points in the polygon's band of y and not right of it can pass
    // the crossing test; the list is the plain scan's, in the same order.
    double top = -HUGE_VAL, bottom = HUGE_VAL, right = -HUGE_VAL;
    for (int32_t i = 0; i < PuntiPolc; ++i) {
        const double x = punto[PolMuoviZ[i]]->x, y = punto[PolMuoviZ[i]]->y;  // packed records
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        right = std::max(right, x);
    }
    NumPuntiInt = 0;
    for (int32_t p = 1; p <= numpunti; ++p) {
        const puntotNew& q = *punto[p];
        if (q.y > top || q.y < bottom || q.x > right) continue;
        if (InternoPolMuovi(p)) PuntoInt[NumPuntiInt++] = p;
    }
}

void TMuoviZPunti::ZetaAssoluta() {
    const int s = MovimentoZ.which - 1;
    for (int32_t k = 0; k < NumPuntiInt; ++k) punto[PuntoInt[k]]->z[s] = MovimentoZ.dZ;
}

void TMuoviZPunti::ZetaRelativa() {
    const int s = MovimentoZ.which - 1;
    const float z = float(double(MovimentoZ.dZ) + zRif[s]);
    for (int32_t k = 0; k < NumPuntiInt; ++k) punto[PuntoInt[k]]->z[s] = z;
}

void TMuoviZPunti::ZetaParallela() {
    const int s = MovimentoZ.which - 1;
    for (int32_t k = 0; k < NumPuntiInt; ++k) {
        puntotNew& q = *punto[PuntoInt[k]];
        q.z[s] = float(double(q.z[s]) + MovimentoZ.dZ);
    }
}

void TMuoviZPunti::AggPendenza() {
    if (MovimentoZ.slope == 0) return;
    const int s = MovimentoZ.which - 1;
    const double x0 = xpolc[1], y0 = ypolc[1];
    const double c = std::cos(MovimentoZ.direction), sn = std::sin(MovimentoZ.direction);
    for (int32_t k = 0; k < NumPuntiInt; ++k) {
        puntotNew& q = *punto[PuntoInt[k]];
        const double dx = q.x - x0, dy = q.y - y0;
        const double d = orientcorrente == 0 ? dx * c + dy * sn : dx * sn + dy * c;
        q.z[s] = float(double(q.z[s]) + MovimentoZ.slope * d / 100);
    }
}

void TMuoviZPunti::ScavoRiporto() {
    if (MovimentoZ.which != 1 && MovimentoZ.which != 2) return;
    SetUndo(1);
    System().SetCursor(kClockCursor);
    {
        StatusText status(kStrCutFillApplying);
        zRif[0] = punto[PolMuoviZ[0]]->z[0];
        zRif[1] = punto[PolMuoviZ[0]]->z[1];
        TagliaTerreno();
        status.Show(GetIndString(129, kStrCutFillApplying));
        ListaintMuovi();
        switch (MovimentoZ.mode) {
            case 0: ZetaAssoluta(); break;
            case 1: ZetaRelativa(); break;
            case 2: ZetaParallela(); break;
            default: break;
        }
        AggPendenza();
        for (int32_t t = 0; t < NumTriangoli; ++t) CalcPend(t);
        if (!nowindow[kSectionWindow]) CalcSez(SezCorrente);
    }
    System().SetCursor(kArrowCursor);
}

int16_t TMuoviZPunti::ToolCursor() const { return kCutFillCursor; }

void TMuoviZPunti::MuoviZ() {
    StatusText status(kStrCutFillPolygon);
    PuntiPolc = 0;
    PolMuoviZValido = 0;
    WindowCorrente = kPlanWindow;
    finito = annullato = libero = agganciato = 0;
    ultimoClic = Point{0, 0};
    Run();
    if (PuntiPolc < 2 || annullato) {
        SysBeep(30);
    } else {
        PolMuoviZValido = 1;
        if (ScegliMovimento()) ScavoRiporto();
    }
    if (ContoursExist()) isoipse();
    invalfinestre();
    Views().AggiornaFinestraQD3D();
}

void MuoviZpunti() {
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) {
        SysBeep(30);
        return;
    }
    TMuoviZPunti tool;
    tool.MuoviZ();
}

void MuoviZprecedente() {
    bool sound = PolMuoviZValido && PuntiPolc >= 2;
    for (int32_t i = 0; i < PuntiPolc && sound; ++i) sound = PolMuoviZ[i] >= 1 && PolMuoviZ[i] <= numpunti;
    if (!sound) {
        SysBeep(30);
    } else if (ScegliMovimento()) {
        TMuoviZPunti tool;
        tool.ScavoRiporto();
        if (ContoursExist()) isoipse();
        Views().AggiornaFinestraQD3D();
    }
    invalfinestre();
}

// ---- The live drags ----

std::vector<int32_t> TrianglesAt(const std::vector<int32_t>& points) {
    std::vector<char> moving(size_t(numpunti) + 1, 0);
    for (int32_t p : points) moving[size_t(p)] = 1;
    std::vector<int32_t> out;
    for (int32_t t = 0; t < NumTriangoli; ++t) {
        const int32_t* v = Triangolo[t].v;
        if (moving[size_t(v[0])] || moving[size_t(v[1])] || moving[size_t(v[2])]) out.push_back(t);
    }
    return out;
}

void RefreshSlopes(const std::vector<int32_t>& triangles) {
    for (int32_t t : triangles) CalcPend(t);
    if (!nowindow[kAxonWindow]) OrdinaTria();
}

namespace {

// A drag of the selected points: their records kept to be put back before
// each preview and at the end.
class PointDrag {
public:
    // False (beep 30) when no point is selected, (beep 40) without memory.
    bool Begin() {
        points_ = PuntiSelezionati();
        if (points_.empty()) {
            SysBeep(30);
            return false;
        }
        try {
            saved_.reserve(points_.size());
            for (int32_t p : points_) saved_.push_back(*punto[p]);
            triangles_ = TrianglesAt(points_);
            contours_.Begin(points_);
            last_ = Covered();
        } catch (const std::bad_alloc&) {
            SysBeep(40);
            return false;
        }
        return true;
    }
    const std::vector<int32_t>& Points() const { return points_; }
    void Restore() {
        for (size_t k = 0; k < points_.size(); ++k) *punto[points_[k]] = saved_[k];
    }
    // The preview after the points were shifted: the slopes of their
    // triangles, the contours in them, the plan and the other open views
    // drawn now. Contours that could not be cut are traced in full when the
    // mouse rests (resting).
    void Preview(bool resting) {
        RefreshSlopes(triangles_);
        contours_.Update();
        const bool contours = resting && TracesAtRest();
        if (contours) {
            isoipse();
            traced_ = true;
        }
        Views().RicreaModello3D();
        Port* plan = GetPort();
        const Region clip = GetClip();
        DrawPlan(contours);
        SetClip(clip);
        if (!nowindow[k3DWindow]) Views().UpdateVistaQD3D();
        for (int16_t w : {kAxonWindow, kSectionWindow}) {
            Port* port = nowindow[w] ? nullptr : WindowPort(w);
            if (!port) continue;
            if (w == kSectionWindow) CalcSez(SezCorrente);
            SetPort(port);
            Views().drawdisplay(w);
            SetPort(plan);
        }
    }
    // The contours are traced in full when the mouse rests: they exist but
    // could not be cut.
    bool TracesAtRest() const { return !contours_.Active() && ContoursExist(); }
    // Puts the points back and the model as it was before the drag.
    void End() {
        Restore();
        RefreshSlopes(triangles_);
        contours_.End();
        if (traced_) isoipse();
    }

private:
    // The window pixels the moved triangles and points cover, and the
    // contours' changes beside them, with room for their labels.
    Rect Covered() const {
        int32_t top = 32767, left = 32767, bottom = -32767, right = -32767;
        auto add = [&](Point p) {
            top = std::min<int32_t>(top, p.v), bottom = std::max<int32_t>(bottom, p.v);
            left = std::min<int32_t>(left, p.h), right = std::max<int32_t>(right, p.h);
        };
        for (int32_t t : triangles_)
            for (int k = 0; k < 3; ++k) add(PointPixel(Triangolo[t].v[k]));
        for (int32_t p : points_) add(PointPixel(p));
        for (const PuntoIsoT& v : contours_.Near()) {
            puntotBase at{};
            at.x = v.x;
            at.y = v.y;
            add(PlanPixel(at));
        }
        auto clamp = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32000, 32000)); };
        return Rect{clamp(top - kLabelRoom), clamp(left - kLabelRoom), clamp(bottom + kLabelRoom),
                    clamp(right + kLabelRoom)};
    }
    // The plan drawn again where the moved points were and are (all of it
    // when the contours were traced again), erased first.
    void DrawPlan(bool whole) {
        const Rect now = Covered();
        const Rect& view = myviewrect[kPlanWindow];
        Rect r = view;
        if (!whole) {
            r = Rect{std::max(view.top, std::min(now.top, last_.top)), std::max(view.left, std::min(now.left, last_.left)),
                     std::min(view.bottom, std::max(now.bottom, last_.bottom)),
                     std::min(view.right, std::max(now.right, last_.right))};
        }
        last_ = now;
        if (r.bottom <= r.top || r.right <= r.left) return;
        SetOrigin(0, 0);
        ClipRect(r);
        EraseRect(r);
        const Point pc = pagecorner[0];
        SetOrigin(pc.h, pc.v);
        ClipRect(Rect{int16_t(r.top + pc.v), int16_t(r.left + pc.h), int16_t(r.bottom + pc.v), int16_t(r.right + pc.h)});
        gCullSlack = whole ? 0 : kLabelRoom;
        drawdisp(kPlanWindow);
        gCullSlack = 0;
        SetOrigin(0, 0);
        ClipRect(view);
    }

    static constexpr int32_t kLabelRoom = 120;  // pixels: a marker with its label
    Rect last_{0, 0, 0, 0};
    std::vector<int32_t> points_;
    std::vector<puntotNew> saved_;
    std::vector<int32_t> triangles_;
    LocalContours contours_;  // the lines in the moved triangles
    bool traced_ = false;     // contours traced in full on a moved model
};

// The mouse rests this long before the contours follow a drag.
constexpr uint32_t kContourPauseTicks = 9;  // 150 ms

// Runs a drag: at each new mouse position (local, relative to the press)
// move(m) shifts the points and gives the status text; with vertical, only a
// new height is a new position. True when a press came.
template <typename Move>
bool Drag(PointDrag& drag, Point& pressAt, bool vertical, Move move) {
    TrackingSession session(thewindow[kPlanWindow]);
    EventRecord press{};
    bool pressed = session.StillDown();
    if (pressed) GetMouseQD3D(pressAt);
    while (!pressed) {
        if (session.NextEvent(press)) {
            if (press.what == mouseDown) {
                pressed = true;
                pressAt = EventLocal(press);
            }
        } else if (Tracking().Exhausted()) {
            return false;
        } else {
            session.Poll();
        }
    }
    Point last = pressAt;
    uint32_t movedAt = TickCount();
    bool traced = true;
    while (session.StillDown()) {
        Point m{0, 0};
        GetMouseQD3D(m);
        if (m.v == last.v && (vertical || m.h == last.h)) {
            // Resting: the contours once, after the pause.
            if (!traced && drag.TracesAtRest() && TickCount() - movedAt >= kContourPauseTicks) {
                drag.Restore();
                StrOperCorr = move(last);
                drag.Preview(true);
                DrawOperazCorr();
                traced = true;
            }
            continue;
        }
        drag.Restore();
        StrOperCorr = move(m);
        drag.Preview(false);
        DrawOperazCorr();
        last = m;
        movedAt = TickCount();
        traced = false;
    }
    return true;
}

PStr255 ShiftText(double dx, double dy) {
    const UnitaT& l = UnitaMCorrente.lunghezza;
    const int16_t d = UnitaMCorrente.quota.decimali;
    return ConCat2(ConCat2(PStr255("dX "), formatreal(dx / l.fattore, 10, d)),
                   ConCat2(PStr255("dY "), formatreal(dy / l.fattore, 10, d)));
}

PStr255 HeightText(double dz) {
    const UnitaT& q = UnitaMCorrente.quota;
    return ConCat2(PStr255("Ht. "), formatreal(dz / q.fattore, 13, q.decimali));
}

// Pixels per metre of the vertical drag: the sections window's scale, at
// least its smallest, at most 20.
double HeightDragScale() {
    const double k = std::max(scalavid[1], MinScalaVid(1));
    return std::min(k > 0 ? k : 1.0, 20.0);
}

// After the dialog: the check of the model, the views, the 3D scene.
void AfterDrag(const PStr255& text) {
    ControTria();
    invalfinestre();
    Views().AggiornaFinestraQD3D();
    StrOperCorr = text;
    DrawOperazCorr();
}

// The live drag of the selection: shift(pressAt, m, points) moves the
// selected points for the mouse at m and gives the status text (with vertical, only a new height of the
// mouse moves them again); confirm() opens the dialog with the last shift
// and gives the text shown after it.
template <typename Shift, typename Confirm>
void LiveDrag(bool vertical, Shift shift, Confirm confirm) {
    PointDrag drag;
    if (!drag.Begin()) return;
    SaveRecord state;
    SaveStato(state);
    ScriviSempreCoord = 1;
    System().SetCursor(kMoveCursor);
    Point pressAt{0, 0};
    const bool dragged = Drag(drag, pressAt, vertical, [&](Point m) { return shift(pressAt, m, drag.Points()); });
    drag.End();
    System().SetCursor(kArrowCursor);
    if (dragged) AfterDrag(confirm());
    RestoreStato(state);
}

}  // namespace

void SpostaPunti() {
    double dx = 0, dy = 0;
    LiveDrag(false,
        [&](Point pressAt, Point m, const std::vector<int32_t>& points) {
            const puntotBase P0 = PlanPosition(pressAt), P = PlanPosition(m);
            dx = P.x - P0.x;
            dy = P.y - P0.y;
            ShiftPoints(points, dx, dy);  // the selection, listed once for the drag
            return ShiftText(dx, dy);
        },
        [&] {
            RoTraAng = 0;
            SpostaPuntiDialog(dx, dy);
            return ShiftText(dx, dy);
        });
}

void SpostaZpunti() {
    const double k = HeightDragScale();
    float dz = 0;
    LiveDrag(true,  // only the vertical motion changes the elevations
        [&](Point pressAt, Point m, const std::vector<int32_t>& points) {
            dz = float((pressAt.v - m.v) / k);
            deltaZ = dz;
            RaisePoints(points, deltaZ, 1);
            return HeightText(dz);
        },
        [&] {
            deltaZ = dz;
            CambiaZetaDialog();
            return HeightText(dz);
        });
}
