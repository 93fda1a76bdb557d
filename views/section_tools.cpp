/*
 * Draws sections on the plan, finds the section vertex or side under a position, and edits single
 * vertices. Sections and vertices are numbered from 1 throughout, and the numbers found by the hit
 * tests are what MuoviVertSez expects. New vertices arrive through AggiungiPunto while DisSez has
 * the inherited polygon input running; edits go through DragVertex, which follows the mouse with
 * an XOR band. Both ways write straight into Puntosez, and CalcSez is called only once the
 * vertices are final.
 */
#include "views/section_tools.h"

#include <algorithm>
#include <cmath>

#include "foundation/foundation_resources.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "terrain/geometry.h"
#include "terrain/profiles.h"
#include "views/selection.h"
#include "views/snapping.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

constexpr int16_t kStatusSezione = 75;  // STR# 129: drawing a section, then its letter

bool ValidSection(int32_t s) { return s >= 1 && s <= kMaxSezioni; }

SezioneT& Section(int32_t s) { return Puntosez[s - 1]; }

// The clamp keeps the loops that use this count inside the vertex array, whatever number is
// stored.
int16_t Count(int32_t s) {
    return std::clamp<int16_t>(NumVerticiSez(Section(s)), 0, kMaxVerticiSez);
}

// Starts from a converted position so that z, nome and pos hold values too, then replaces x and y.
puntotBase At(const PuntoSezT& v) {
    puntotBase p = PlanPosition(Point{0, 0});
    p.x = v.x;
    p.y = v.y;
    return p;
}

// A plan position in pixels of the plan window (its scroll offset taken off).
Point PixelOf(const puntotBase& p) {
    Point v{0, 0};
    const int16_t window = WindowCorrente;
    // realtovid2 takes no window argument, so the plan is made the current window for the call and
    // the former one put back.
    WindowCorrente = kPlanWindow;
    realtovid2(p.x, p.y, 0, v);
    WindowCorrente = window;
    return Point{int16_t(v.v - pagecorner[0].v), int16_t(v.h - pagecorner[0].h)};
}

// The rubber band of a dragged vertex: its sides to the vertices given, or a
// pen dot at the mouse for a lone vertex.
struct VertexBand {
    const Point* previous;
    const Point* next;
    // In XOR mode a second Draw at the same place erases the first, so each call has to be paired
    // with another at the same point and with the same end points.
    void Draw(Point at) const {
        PenMode(kPatXor);
        PenPat(kBlackPat);
        PenSize(1, 1);
        ForeColor(kBlackColor);
        if (!previous && !next) {
            MoveTo(at.h, at.v);
            LineTo(at.h, at.v);
        }
        for (const Point* end : {previous, next}) {
            if (!end) continue;
            MoveTo(end->h, end->v);
            LineTo(at.h, at.v);
        }
    }
};

bool DragVertex(const puntotBase* previous, puntotBase& moving, const puntotBase* next) {
    SaveRecord state;
    SaveStato(state);
    SetOrigin(0, 0);
    ClipRect(myviewrect[kPlanWindow]);
    System().SetCursor(kMoveCursor);
    const int16_t window = WindowCorrente;
    WindowCorrente = kPlanWindow;
    Point a = previous ? PixelOf(*previous) : Point{0, 0};
    Point b = next ? PixelOf(*next) : Point{0, 0};
    // The band points at a and b instead of copying them, so any change Autoscroll2 makes to them
    // shows in the next Draw.
    const VertexBand band{previous ? &a : nullptr, next ? &b : nullptr};
    TrackingSession session(thewindow[kPlanWindow]);
    Point m{0, 0};
    GetMouseQD3D(m);
    band.Draw(m);
    Point drawn = m;
    while (session.StillDown()) {
        GetMouseQD3D(m);
        ScriviSempreCoord = 0;
        DrawCoordinate();
        if (m.h == drawn.h && m.v == drawn.v) continue;
        // The old band is erased before scrolling, while the picture and the end points are still
        // those it was drawn with; erased later it would leave stray lines.
        band.Draw(drawn);
        Autoscroll2(kPlanWindow, m, a, b);
        ClipRect(myviewrect[kPlanWindow]);
        band.Draw(m);
        drawn = m;
    }
    // Takes the last band off the screen; the release position is then read afresh and may differ
    // from drawn.
    band.Draw(drawn);
    GetMouseQD3D(m);
    moving = PlanPosition(m);
    WindowCorrente = window;
    PenMode(kPatCopy);
    System().SetCursor(kArrowCursor);
    RestoreStato(state);
    return true;
}

}  // namespace

const Pattern& TFaiSezione::BandPattern() const { return kBlackPat; }

int32_t TFaiSezione::BandColour() const { return kGreenColor; }

bool TFaiSezione::Room() const { return Count(sezione) < kMaxVerticiSez; }

void TFaiSezione::AggiungiPunto(const puntotBase& p) {
    SezioneT& sez = Section(sezione);
    const int16_t n = Count(sezione);
    if (n >= kMaxVerticiSez) {
        SysBeep(40);
        finito = 1;
        return;
    }
    // Vertices fill slots 1 to n, so with 3 present the new one goes into slot 4 and the count
    // becomes 4.
    sez[n + 1] = PuntoSezT{p.x, p.y};
    NumVerticiSez(sez) = int16_t(n + 1);
}

void TFaiSezione::DisSez(int32_t section) {
    if (!ValidSection(section)) return;
    // Set before Run, because Room and AggiungiPunto read the section number from this member.
    sezione = int16_t(section);
    // Started from the palette with another window in front the tool still
    // draws on the plan; with the plan closed there is nothing to draw on.
    if (nowindow[kPlanWindow] || !WindowPort(kPlanWindow)) {
        SysBeep(30);
        return;
    }
    PStr255 status = GetIndString(kStrTexts, kStatusSezione);
    // A Pascal string of length 1: section 1 gives character 65, A, and section 20 gives 84, T.
    const unsigned char letter[2] = {1, (unsigned char)(64 + section)};
    status += PStr255(letter);
    {
        StatusText shown(status);
        const int16_t window = WindowCorrente;
        WindowCorrente = kPlanWindow;
        // AggiungiPunto appends after the stored count, so the count has to be 0 before the input
        // starts.
        NumVerticiSez(Section(section)) = 0;
        Run();
        WindowCorrente = window;
        if (!nowindow[kSectionWindow]) CalcSez(sezione);
    }
}

void FaiSezione(int16_t section) {
    TFaiSezione tool;
    tool.DisSez(section);
}

// The search area is a square, not a circle: with intcerca 2, a vertex 1.9 away on both axes is
// hit although it lies about 2.7 away. The lowest section number wins, then the lowest vertex.
bool AttaccaSez(const puntotBase& p, int16_t& section, int16_t& vertex) {
    section = vertex = 0;
    if (!oklineasez) return false;
    for (int16_t s = 1; s <= kMaxSezioni; ++s) {
        SezioneT& sez = Section(s);
        const int16_t n = Count(s);
        for (int16_t i = 1; i <= n; ++i)
            if (std::fabs(sez[i].x - p.x) < intcerca && std::fabs(sez[i].y - p.y) < intcerca) {
                section = s;
                vertex = i;
                return true;
            }
    }
    return false;
}

bool SellLatoSez(const puntotBase& p, int32_t section, int32_t j) {
    if (!ValidSection(section) || j < 1 || j >= Count(section)) return false;
    const PuntoSezT& a = Section(section)[j];
    const PuntoSezT& b = Section(section)[j + 1];
    const double t = intcerca;
    const double dx = p.x - a.x, dy = p.y - a.y, ex = b.x - a.x, ey = b.y - a.y;
    if (!(std::fabs(ey) > std::fabs(dy) - t)) return false;
    if ((dx >= 0) != (ex >= 0)) return false;
    if (!(std::fabs(ex) > std::fabs(dx) - t)) return false;
    if ((dy >= 0) != (ey >= 0)) return false;
    // With A (0,0), B (10,10) and t 1, the point (5,4.5) is a hit because (6,4.5) and (4,4.5) lie
    // on different sides of the line. For (5,3) both pairs of arm ends stay on one side, so it is
    // a miss.
    auto side = [&](double x, double y) { return Destra2(x, y, a.x, a.y, b.x, b.y); };
    return side(p.x + t, p.y) != side(p.x - t, p.y) || side(p.x, p.y + t) != side(p.x, p.y - t);
}

bool AttaccaSezione(const puntotBase& p, int16_t& section) {
    section = 0;
    if (!oklineasez) return false;
    for (int16_t s = 1; s <= kMaxSezioni; ++s)
        for (int32_t j = 1; j < Count(s); ++j)
            if (SellLatoSez(p, s, j)) {
                section = s;
                return true;
            }
    return false;
}

bool Sposta2Vertice(const puntotBase& fixed, puntotBase& moving) {
    return DragVertex(&fixed, moving, nullptr);
}

bool Sposta3Vertice(const puntotBase& previous, puntotBase& moving, const puntotBase& next) {
    return DragVertex(&previous, moving, &next);
}

void MuoviVertSez(const EventRecord& event, int16_t section, int16_t vertex) {
    if (!ValidSection(section)) return;
    SezioneT& sez = Section(section);
    int16_t n = Count(section);
    if (vertex < 1 || vertex > n) return;
    const bool command = event.modifiers & cmdKey;
    const bool option = event.modifiers & optionKey;
    bool drag = true;
    if (command) {
        // A full section takes no copy: the press only drags.
        if (n < kMaxVerticiSez) {
            // Runs from the end down so that no vertex is overwritten before it is copied. With n
            // 3 and vertex 2, slot 3 moves to 4 and 2 to 3; slot 2 is then dragged while its copy
            // in slot 3 stays put.
            for (int16_t i = n; i >= vertex; --i) sez[i + 1] = sez[i];
            NumVerticiSez(sez) = ++n;
        }
    } else if (option) {
        drag = false;
        // The last remaining vertex is not deleted, so an edit never empties a section.
        if (n >= 2) {
            for (int16_t i = vertex; i < n; ++i) sez[i] = sez[i + 1];
            NumVerticiSez(sez) = --n;
        }
    }
    if (drag) {
        puntotBase moving = At(sez[vertex]);
        // Chosen after the insertion, so n already counts the copy: a lone vertex pressed with
        // Command is dragged with a side to its copy.
        if (n == 1) {
            DragVertex(nullptr, moving, nullptr);
        } else if (vertex == 1) {
            Sposta2Vertice(At(sez[2]), moving);
        } else if (vertex == n) {
            Sposta2Vertice(At(sez[n - 1]), moving);
        } else {
            Sposta3Vertice(At(sez[vertex - 1]), moving, At(sez[vertex + 1]));
        }
        // Snapping happens only after the release; the band itself follows the bare mouse.
        if (int32_t k = 0; AttaccaPunto(moving, k)) {
            moving.x = punto[k]->x;
            moving.y = punto[k]->y;
        }
        sez[vertex] = PuntoSezT{moving.x, moving.y};
    }
    PenMode(kPatCopy);
    // The sheet shows the current section, which need not be the one edited.
    CalcSez(SezCorrente);
    invalfinestre();
}
