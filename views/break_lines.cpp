#include "views/break_lines.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/field_codec.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/undo.h"
#include "views/plan_drawing.h"
#include "views/point_marks.h"
#include "views/selection.h"
#include "views/snapping.h"
#include "views/tool_support.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

// The session of the tool running, so that DisSeg and DisSeg2 share it.
TrackingSession* gSession = nullptr;

// A session for one call when no tool opened one.
class LineSession {
public:
    LineSession() {
        if (!gSession) own_.emplace(thewindow[kPlanWindow]);
    }
    TrackingSession& operator*() { return gSession ? *gSession : *own_; }

private:
    std::optional<TrackingSession> own_;
};

void LinePen() {
    PenMode(kPatXor);
    PenPat(kBlackPat);
    PenSize(1, 1);
    ForeColor(kBlackColor);
}

void Line(Point from, Point to) {
    MoveTo(from.h, from.v);
    LineTo(to.h, to.v);
}

// The next press; false when the input is used up.
bool NextPress(TrackingSession& session, EventRecord& press) {
    for (;;) {
        if (session.NextEvent(press)) {
            if (press.what == mouseDown) return true;
            continue;
        }
        if (Tracking().Exhausted()) return false;
        session.Poll();
    }
}

// The survey point under a window position of the plan into n; beep 50
// and false when there is none.
bool EndAt(Point local, int32_t& n) {
    n = 0;
    if (AttaccaPunto(PlanPosition(local), n)) return true;
    SysBeep(50);
    return false;
}

// The new line drawn for good: copy mode, dark grey, red.
void DrawNewLine(int32_t a, int32_t b) {
    PenMode(kPatCopy);
    PenPat(kDkGrayPat);
    ForeColor(kRedColor);
    Line(PointPixel(a), PointPixel(b));
    LinePen();
}

// The band from the start pixel to the mouse while moving (the plan
// scrolled past the view's edge); ends when more is true no longer.
template <typename More>
Point Follow(TrackingSession& session, Point& start, More more) {
    Point last{0, 0};
    GetMouseQD3D(last);
    Line(start, last);
    while (more()) {
        Point m{0, 0};
        GetMouseQD3D(m);
        if (m.h == last.h && m.v == last.v) continue;
        Line(start, last);
        Autoscroll(kPlanWindow, m, start);
        ClipRect(myviewrect[kPlanWindow]);
        LinePen();
        Line(start, m);
        last = m;
    }
    Line(start, last);
    return last;
}

// The contours traced once when a drawing tool ends, when they exist.
void TraceContoursAtEnd(DeferredContours& deferred) {
    if (NumCurve[0] > 0 || NumCurve[1] > 0) {
        isoipse();
        deferred.Traced();
    }
}

// The ends of the pieces of the line a-b: a, the survey points it runs
// through by their distance from a, then b.
std::vector<int32_t> PiecesOf(int32_t a, int32_t b) {
    std::vector<std::pair<double, int32_t>> on;
    const double dx = punto[b]->x - punto[a]->x, dy = punto[b]->y - punto[a]->y;
    for (int32_t v = 1; v <= numpunti; ++v)
        if (PointOnJoin(a, b, v)) on.emplace_back((punto[v]->x - punto[a]->x) * dx + (punto[v]->y - punto[a]->y) * dy, v);
    std::sort(on.begin(), on.end());
    std::vector<int32_t> ends{a};
    for (const auto& [along, v] : on) ends.push_back(v);
    ends.push_back(b);
    return ends;
}

// Room for every piece and the two triangles beside it, whatever the line
// crosses: a full table then changes nothing.
bool RoomFor(const std::vector<int32_t>& ends) {
    const int32_t pieces = int32_t(ends.size()) - 1;
    return numsegm + pieces <= maxsegm && NumTriangoli + 2 * pieces <= MaxTriangoli;
}

// A new fixed line: the edges each piece crosses deleted, then the piece
// inserted (a piece along a triangulation edge makes that edge fixed).
void NewFixedLine(const std::vector<int32_t>& ends) {
    for (size_t k = 1; k < ends.size(); ++k) {
        CancellaIntersecati(ends[k - 1], ends[k]);
        FixedLinePiece(ends[k - 1], ends[k]);
    }
}

}  // namespace

bool DisSeg(int32_t& a, int32_t& b) {
    a = b = 0;
    WindowCorrente = kPlanWindow;
    Tracking().FlushEvents();
    LinePen();
    LineSession session;
    EventRecord press;
    if (!NextPress(*session, press)) return false;
    const Point at = EventLocal(press);
    if (!InPlanView(at)) return false;
    if (!EndAt(at, a)) return false;
    Point start = PointPixel(a);
    const Point end = Follow(*session, start, [&] { return (*session).StillDown(); });
    if (!EndAt(end, b)) return false;
    DrawNewLine(a, b);
    return true;
}

bool DisSeg2(int32_t& a, int32_t& b, uint8_t waitClick) {
    a = b = 0;
    WindowCorrente = kPlanWindow;
    LinePen();
    LineSession session;
    if (waitClick) {
        EventRecord press;
        if (!NextPress(*session, press)) return false;
        while ((*session).StillDown()) {
        }
    }
    Tracking().FlushEvents();
    Point at{0, 0};
    GetMouseQD3D(at);
    if (!InPlanView(at)) return false;
    if (!EndAt(at, a)) return false;
    // The line ends at the next press event (never at the button's state,
    // so a button still held from the last press ends nothing).
    Point start = PointPixel(a);
    EventRecord press{};
    bool pressed = false, ended = false;
    Follow(*session, start, [&] {
        if ((*session).NextEvent(press)) {
            pressed = press.what == mouseDown;
        } else if (Tracking().Exhausted()) {
            ended = true;
        } else {
            (*session).Poll();
        }
        return !pressed && !ended;
    });
    if (!pressed) return false;
    const Point stop = EventLocal(press);
    if (!InPlanView(stop)) return false;
    if (!EndAt(stop, b)) return false;
    DrawNewLine(a, b);
    return true;
}

namespace {

// Runs a drawing tool: line(a, b, first) draws each line until it fails;
// every line with two ends goes into the model, after an undo snapshot for
// each line or for the first one only.
template <typename Line>
void RunLineTool(Line line, bool snapshotEach) {
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) return;
    StatusText status(kStrBreakLines);
    uscita = 0;
    DeferredContours deferred;
    {
        ToolPen pen(kBlackPat, 1, kCrossCursor);
        TrackingSession session(thewindow[kPlanWindow]);
        gSession = &session;
        bool snapshot = false;
        for (int32_t a = 0, b = 0, first = 1;; first = 0) {
            System().SetCursor(kCrossCursor);
            if (!line(a, b, first != 0)) break;
            if (a == b) continue;
            const std::vector<int32_t> ends = PiecesOf(a, b);
            if (!RoomFor(ends)) {
                SysBeep(40);
                continue;
            }
            if (snapshotEach || !snapshot) SetUndo(1);
            snapshot = true;
            NewFixedLine(ends);
            invalfinestre();
        }
        gSession = nullptr;
    }
    TraceContoursAtEnd(deferred);
}

}  // namespace

void DisSegmento() {
    RunLineTool([](int32_t& a, int32_t& b, bool) { return DisSeg(a, b); }, true);
}

void DisPoligono() {
    RunLineTool([](int32_t& a, int32_t& b, bool first) { return DisSeg2(a, b, first ? 1 : 0); }, false);
}

void ModifLinea() {
    if (!puntoSel.selected || puntoSel.several || puntoSel.kind != 2 || puntoSel.index < 1 ||
        puntoSel.index > numsegm) {
        SysBeep(30);
        return;
    }
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) return;
    const int32_t edge = puntoSel.index - 1;
    int32_t a = 0, b = 0;
    {
        ToolPen pen(kBlackPat, 1, kCrossCursor);
        if (!DisSeg(a, b)) return;
    }
    // Never a line from a point to itself, nor a second fixed line on the same two points.
    bool doubled = false;
    for (int32_t k = 0; k < segmfissi && !doubled; ++k)
        doubled = k != edge && ((Segm[k].a == a && Segm[k].b == b) || (Segm[k].a == b && Segm[k].b == a));
    if (a == b || doubled) {
        SysBeep(30);
        invalfinestre();
        return;
    }
    SetUndo(1);
    Segm[edge] = SegmentoT{a, b, 0, 0};
    // The triangles went with their edges: none is shown until the next triangulation.
    DropTriangulation();
    puntoSel.selected = 0;
    if (NumCurve[0] > 0 || NumCurve[1] > 0) isoipse();
    invalfinestre();
}

namespace views {

void CancFissa() {
    SaveRecord state;
    SaveStato(state);
    if (numsegm <= 0 || puntoSel.kind != 2 || puntoSel.index < 1 || puntoSel.index > numsegm) {
        SysBeep(30);
    } else {
        ViewServiceCalls().push_back("CancFissa " + std::to_string(puntoSel.index));
        const SegmentoT& e = Segm[puntoSel.index - 1];
        if (!nowindow[kPlanWindow]) {
            ScrolledPlanDrawing scrolled;
            markselezionato();
            faisegmento(1, *punto[e.a], *punto[e.b], 12);
        }
        CancellaLinea(puntoSel.index);
        invalfinestre();
    }
    RestoreStato(state);
}

}  // namespace views
