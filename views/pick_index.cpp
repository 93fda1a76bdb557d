/*
 * Finds the lowest-numbered point, edge or contour line at a plan position without testing the
 * whole table. Points, Edges and Contours each compare a stored Key with the present tables and
 * rebuild their grid when it differs. Visit then offers the candidates around the position, the
 * exact test decides, and the smallest number is kept, so the order of visiting does not matter.
 * Coordinates changed in place go unnoticed unless gTablesGeneration changes too.
 */
#include "views/pick_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "params/drawing_settings.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/view_state.h"
#include "views/box_grid.h"

PickPath gPickPath = PickPath::kIndexed;

namespace {

// What an index was built from: it is stale when any of it moved.
struct Key {
    uint32_t generation = ~0u;
    const void* table = nullptr;
    // A count of -1 matches no real table, so the first use builds the index. extra holds whatever
    // else that index depends on.
    int64_t count = -1, extra = -1;
    bool operator==(const Key&) const = default;
};

struct PointIndex {
    Key key;
    BoxGrid grid;
} gPoints;

struct EdgeIndex {
    Key key;
    BoxGrid grid;
} gEdges;

struct ContourIndex {
    Key key;
    BoxGrid grid;
    std::vector<int32_t> lineOf;        // entry (a vertex) to its line
    // These point into the contour buffers, so they may be followed only after Contours has
    // checked the key.
    std::vector<const PuntoIsoT*> at;  // entry to its vertex
} gContours[2];

const BoxGrid& Points() {
    const Key key{gTablesGeneration, puntoBlock, numpunti, MaxPunti};
    if (!(gPoints.key == key)) {
        gPoints.grid.Build(numpunti, [](int32_t i) {
            const puntotNew& p = puntoBlock[i + 1];
            return BoxGrid::Box{p.x, p.y, p.x, p.y};
        });
        gPoints.key = key;
    }
    return gPoints.grid;
}

const BoxGrid& Edges() {
    // Two counts share one value, segmfissi in the upper 32 bits and numpunti in the lower: 2 and
    // 5 give 2 * 2^32 + 5.
    const Key key{gTablesGeneration, Segm, numsegm, int64_t(segmfissi) << 32 | uint32_t(numpunti)};
    if (!(gEdges.key == key)) {
        gEdges.grid.Build(numsegm, [](int32_t e) {
            const SegmentoT& s = Segm[e];
            // An edge with an end outside the table keeps its entry, so entry numbers still equal
            // edge numbers, but its points are not looked up.
            if (s.a < 1 || s.a > numpunti || s.b < 1 || s.b > numpunti) return BoxGrid::Box{NAN, NAN, NAN, NAN};
            // Packed fields: copies, not references.
            const double ax = punto[s.a]->x, ay = punto[s.a]->y, bx = punto[s.b]->x, by = punto[s.b]->y;
            return BoxGrid::Box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
        });
        gEdges.key = key;
    }
    return gEdges.grid;
}

const ContourIndex& Contours(int16_t s) {
    ContourIndex& c = gContours[s - 1];
    const Key key{gTablesGeneration, PuntaInizPol[s - 1], NumCurve[s - 1], NumReCPol[s - 1]};
    if (!(c.key == key)) {
        std::vector<const PuntoIsoT*>& at = c.at;
        at.clear();
        c.lineOf.clear();
        for (int32_t k = 1; k <= NumCurve[s - 1]; ++k) {
            const ContourLine line = LineOf(s, k);
            if (line.header->numvert < 2) continue;
            for (int v = 0; v < line.header->numvert; ++v) {
                // Both lists grow together, so entry i means the same vertex in each. Lines of 3,
                // 1 and 2 vertices give lineOf 1, 1, 1, 3, 3.
                at.push_back(line.vertices + v);
                c.lineOf.push_back(k);
            }
        }
        c.grid.Build(int32_t(at.size()), [&](int32_t i) { return BoxGrid::Box{at[i]->x, at[i]->y, at[i]->x, at[i]->y}; });
        c.key = key;
    }
    return c;
}

bool Near(double x, double y, double px, double py, double t) {
    // The area is a square without its border: with t 2, differences of 1.9 and 1.9 pass, while 2
    // in either direction fails.
    return std::fabs(x - px) < t && std::fabs(y - py) < t;
}

}  // namespace

int32_t PickFirstPoint(double px, double py, double t) {
    if (gPickPath == PickPath::kPlainRule) {
        for (int32_t i = 1; i <= numpunti; ++i)
            if (Near(punto[i]->x, punto[i]->y, px, py, t)) return i;
        return 0;
    }
    int32_t best = 0;
    Points().Visit({px - t, py - t, px + t, py + t}, [&](int32_t i) {
        const int32_t n = i + 1;
        if ((best == 0 || n < best) && Near(punto[n]->x, punto[n]->y, px, py, t)) best = n;
    });
    return best;
}

int32_t PickFirstEdge(const puntotBase& P) {
    if (!oktriangoli && !OKFisse) return 0;
    auto hit = [&](int32_t e) {
        // Edges numbered below segmfissi follow OKFisse, the rest oktriangoli: with segmfissi 4,
        // edges 0 to 3 are the fixed ones.
        const bool shown = e < segmfissi ? OKFisse != 0 : oktriangoli != 0;
        return shown && Sellinea(P, Segm[e].a, Segm[e].b);
    };
    if (gPickPath == PickPath::kPlainRule) {
        for (int32_t e = 0; e < numsegm; ++e)
            if (hit(e)) return e + 1;
        return 0;
    }
    // The square must reach as far as Sellinea accepts a position, or the index would miss an edge
    // that the plain scan finds.
    const double t = intcerca;
    int32_t best = -1;
    Edges().Visit({P.x - t, P.y - t, P.x + t, P.y + t}, [&](int32_t e) {
        if ((best < 0 || e < best) && hit(e)) best = e;
    });
    // Edge 0 is a valid hit, so -1 stands for none; adding 1 turns that into 0 and edge 6 into 7.
    return best + 1;
}

int32_t PickFirstContourLine(int16_t s, double px, double py, double t) {
    // Also keeps s - 1 within the two-element arrays.
    if (s < 1 || s > 2) return 0;
    if (gPickPath == PickPath::kPlainRule) {
        for (int32_t k = 1; k <= NumCurve[s - 1]; ++k) {
            const ContourLine line = LineOf(s, k);
            if (line.header->numvert < 2) continue;
            for (int v = 0; v < line.header->numvert; ++v)
                if (Near(line.vertices[v].x, line.vertices[v].y, px, py, t)) return k;
        }
        return 0;
    }
    const ContourIndex& c = Contours(s);
    int32_t best = 0;
    c.grid.Visit({px - t, py - t, px + t, py + t}, [&](int32_t i) {
        const int32_t k = c.lineOf[i];
        // Once a line is found, its other vertices and those of later lines are passed over
        // without the distance test.
        if ((best == 0 || k < best) && Near(c.at[i]->x, c.at[i]->y, px, py, t)) best = k;
    });
    return best;
}

void ResetPickIndexes() {
    gPoints = PointIndex();
    gEdges = EdgeIndex();
    gContours[0] = ContourIndex();
    gContours[1] = ContourIndex();
}
