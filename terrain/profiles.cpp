/*
 * Computes the height profile of a survey along a section, a polyline of legs, for two surfaces at
 * once. Calc walks the legs in order: it looks for a survey point at the leg's start, then
 * intersects the leg with the terrain edges, and both kinds of hit go through PuntoInsers into one
 * buffer sorted by distance. Areas then runs once over the finished buffer to add running areas
 * and slopes. The two grids only narrow down which edges and points are tried; the exact tests
 * stay the same as in the plain scans. The legs share state: the scratch points, the line
 * coefficients and the cumulative distances must be set before the crossings of a leg are sought.
 */
#include "terrain/profiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "terrain/settings.h"
#include "terrain/geometry.h"
#include "terrain/triangulation.h"

// One past the last record, so the record count is PolSez - PuntaPolSez and equality means an
// empty profile.
PuntoProfiloT* PolSez = nullptr;
// Index of the last record, not the count: it is 0 both for an empty profile and for a single
// record, which is why ProfiloVuoto exists.
int16_t NumRecSez = 0;
// Running areas of the two surfaces; after Calc they hold the totals up to the last record.
double AreaSez[2] = {0, 0};
uint8_t ProfiloVuoto = 1;
ProfilePath gProfilePath = ProfilePath::kIndexed;

namespace {

constexpr double kBehindStart = 1e-6;  // metres behind the leg's start still taken as on it
constexpr int32_t kGridVertices = 16;  // sections with more vertices find their points by grid
constexpr int32_t kGridLegs = 3;       // sections with as many legs find their crossings by grid;
                                       // fewer legs do not pay for building it

const PuntoSezT& Vertex(int16_t s, int32_t i) { return Puntosez[s - 1][i]; }

double Length(const PuntoSezT& a, const PuntoSezT& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Number under which Crossings names the leg's end to Intersezione2; Calc writes that point
// through puntoScratch2, while the leg's start is point 0.
int32_t Scratch2() { return MaxPunti + 1; }

// The bound keeps the floor of a coordinate well inside int64_t, so the casts to cell numbers stay
// defined; NaN and infinities fail too.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < 1e15; }

}  // namespace

// Edges by the grid cells their bounding boxes cover; an edge covering many
// cells is kept in a list tried on every leg.
class EdgeGrid {
public:
    // Takes a snapshot of the edge and point tables; they must not change until the last Query is
    // done.
    void Build() {
        wide_.clear();
        start_.clear();
        items_.clear();
        stamp_.assign(size_t(numsegm) + 1, 0);
        epoch_ = 0;
        // The extent of the points; edges beyond it fall in the border cells.
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int32_t i = 1; i <= numpunti; ++i) {
            const double x = punto[i]->x, y = punto[i]->y;
            if (!Finite(x) || !Finite(y)) continue;
            // The first usable point starts the box; starting from 0, 0 would stretch the grid to
            // the origin for surveys with large coordinates.
            if (!any) {
                x0 = x1 = x;
                y0 = y1 = y;
                any = true;
            }
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        x0_ = x0;
        y0_ = y0;
        // The floor keeps the area above zero when the points lie on one line parallel to an axis.
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        const double n = std::max<double>(numsegm / kEdgesPerCell, 1);
        // Sized for about kEdgesPerCell edges a cell. A survey of 1000 x 500 m with 40,000 edges
        // wants 5000 cells, so the side is sqrt(500000 / 5000) = 10 m, giving 101 columns and 51
        // rows. The second term limits long thin surveys to about 4096 cells a side.
        cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / 4096, 1e-9});
        nx_ = int32_t(std::min(4096.0, std::floor(w / cell_) + 1));
        ny_ = int32_t(std::min(4096.0, std::floor(h / cell_) + 1));

        // Each edge's cells, counted; then the cells filled in edge order
        // (each list ascending).
        std::vector<int32_t> count(size_t(nx_) * ny_ + 1, 0);
        ranges_.resize(size_t(numsegm));
        for (int32_t j = 1; j <= numsegm; ++j) {
            Range& g = ranges_[size_t(j - 1)];
            double b[4];
            if (!Box(j, b)) {
                // An edge without a usable box is still offered to every leg, so the grid drops
                // nothing the plain scan would test.
                g.wide = true;
                continue;
            }
            g = {uint16_t(Col(b[0])), uint16_t(Row(b[1])), uint16_t(Col(b[2])), uint16_t(Row(b[3])), false};
            if (int64_t(g.c1 - g.c0 + 1) * (g.r1 - g.r0 + 1) > kWideCells) {
                g.wide = true;
                continue;
            }
            // Counts go one slot past the cell's own, so that the running sum below turns them
            // into start positions.
            for (int32_t r = g.r0; r <= g.r1; ++r)
                for (int32_t c = g.c0; c <= g.c1; ++c) ++count[size_t(r) * nx_ + c + 1];
        }
        // Cells with 2, 0 and 3 edges give 0, 2, 0, 3 here and 0, 2, 2, 5 after the sum: the third
        // cell owns items 2 to 4.
        for (size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
        // Kept apart because the second pass advances count as its write positions.
        start_ = count;
        items_.resize(size_t(count.back()));
        for (int32_t j = 1; j <= numsegm; ++j) {
            const Range& g = ranges_[size_t(j - 1)];
            if (g.wide) {
                wide_.push_back(j);
                continue;
            }
            for (int32_t r = g.r0; r <= g.r1; ++r)
                for (int32_t c = g.c0; c <= g.c1; ++c) items_[size_t(count[size_t(r) * nx_ + c]++)] = j;
        }
    }

    // Edge numbers (1-based, ascending) whose boxes may meet the box.
    const std::vector<int32_t>& Query(const double q[4]) {
        // The result is a member reused by the next call, so the reference is good only until
        // then.
        std::vector<int32_t>& out = found_;
        out.clear();
        // A new epoch makes all stamps stale without clearing them. When the counter wraps to 0,
        // old stamps could match again, so they are cleared and counting restarts at 1.
        if (++epoch_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            epoch_ = 1;
        }
        if (!(Finite(q[0]) && Finite(q[1]) && Finite(q[2]) && Finite(q[3]))) {
            for (int32_t j = 1; j <= numsegm; ++j) out.push_back(j);
            return out;
        }
        // The box is clamped just as the edges were, so an edge beyond the border and a leg beyond
        // it still meet in the border cells.
        const int32_t c0 = Col(q[0]), r0 = Row(q[1]), c1 = Col(q[2]), r1 = Row(q[3]);
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                const size_t k = size_t(r) * nx_ + c;
                for (int32_t i = start_[k]; i < start_[k + 1]; ++i) {
                    const int32_t j = items_[size_t(i)];
                    // An edge listed in several of the visited cells is taken once.
                    if (stamp_[size_t(j)] != epoch_) {
                        stamp_[size_t(j)] = epoch_;
                        out.push_back(j);
                    }
                }
            }
        out.insert(out.end(), wide_.begin(), wide_.end());
        // Table order matters: PuntoInsers refuses a record too close to an existing one, so the
        // edge tried first wins, and the plain loop tries them ascending.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    static constexpr int64_t kWideCells = 64;
    static constexpr int32_t kEdgesPerCell = 8;

    // The edge's box; false when an end is not a usable number.
    static bool Box(int32_t j, double b[4]) {
        const SegmentoT& e = Segm[j - 1];
        // Checked before punto is indexed; 0 and MaxPunti + 1, the scratch points, are accepted.
        if (e.a < 0 || e.b < 0 || e.a > MaxPunti + 1 || e.b > MaxPunti + 1) return false;
        const puntotNew &p = *punto[e.a], &q = *punto[e.b];
        if (!Finite(p.x) || !Finite(p.y) || !Finite(q.x) || !Finite(q.y)) return false;
        const double px = p.x, py = p.y, qx = q.x, qy = q.y;  // packed records: by value
        b[0] = std::min(px, qx);
        b[1] = std::min(py, qy);
        b[2] = std::max(px, qx);
        b[3] = std::max(py, qy);
        return true;
    }
    // Monotone in the coordinate, clamped to the grid.
    int32_t Col(double x) const { return Clamp(std::floor((x - x0_) / cell_), nx_); }
    int32_t Row(double y) const { return Clamp(std::floor((y - y0_) / cell_), ny_); }
    static int32_t Clamp(double v, int32_t n) {
        // Written as a negation so that NaN also lands in cell 0 and never reaches the cast.
        if (!(v > 0)) return 0;
        return v >= n - 1 ? n - 1 : int32_t(v);
    }

    // 16 bits are enough because Build caps columns and rows at 4096.
    struct Range {
        uint16_t c0, r0, c1, r1;  // cells covered
        bool wide;                // tried on every leg
    };

    double x0_ = 0, y0_ = 0, cell_ = 1;
    std::vector<Range> ranges_;
    int32_t nx_ = 1, ny_ = 1;
    // The edges of cell k = row * nx_ + column are items_[start_[k]] up to, not including,
    // items_[start_[k + 1]].
    std::vector<int32_t> start_, items_, wide_, found_;
    std::vector<uint32_t> stamp_;
    uint32_t epoch_ = 0;
};

// Survey points by 1 m cells; points too far out for a cell are scanned.
class PointGrid {
public:
    void Build() {
        cells_.clear();
        far_.clear();
        for (int32_t i = 1; i <= numpunti; ++i) {
            const puntotNew& p = *punto[i];
            // floor rather than truncation: -0.3 belongs to cell -1, not to cell 0 together with
            // 0.3.
            if (Finite(p.x) && Finite(p.y))
                cells_.push_back({int64_t(std::floor(p.x)), int64_t(std::floor(p.y)), i});
            else
                far_.push_back(i);
        }
        // Sorting by column, row and number makes the points of one cell a contiguous run that
        // Nearest finds by binary search.
        std::sort(cells_.begin(), cells_.end());
    }

    // The lowest point number within vic of (x, y) in x and in y, 0 when none.
    int32_t Nearest(double x, double y) const {
        // Keeping the lowest number gives the same point as the plain scan, which stops at its
        // first hit.
        int32_t best = 0;
        auto take = [&](int32_t i) {
            const puntotNew& p = *punto[i];
            if (std::fabs(x - p.x) < vic && std::fabs(y - p.y) < vic && (best == 0 || i < best)) best = i;
        };
        for (int32_t i : far_) take(i);
        if (!Finite(x) || !Finite(y)) return best;
        // Twice vic, so that a point just across a cell border is not lost to rounding; the exact
        // vic test is in take.
        const int64_t c0 = int64_t(std::floor(x - 2 * vic)), c1 = int64_t(std::floor(x + 2 * vic));
        const int64_t r0 = int64_t(std::floor(y - 2 * vic)), r1 = int64_t(std::floor(y + 2 * vic));
        for (int64_t c = c0; c <= c1; ++c)
            for (int64_t r = r0; r <= r1; ++r) {
                // Point numbers start at 1, so 0 sorts ahead of every point in the cell.
                auto lo = std::lower_bound(cells_.begin(), cells_.end(), Cell{c, r, 0});
                for (auto it = lo; it != cells_.end() && it->c == c && it->r == r; ++it) take(it->n);
            }
        return best;
    }

private:
    struct Cell {
        int64_t c, r;
        int32_t n;
        bool operator<(const Cell& o) const {
            return c != o.c ? c < o.c : r != o.r ? r < o.r : n < o.n;
        }
    };
    std::vector<Cell> cells_;
    std::vector<int32_t> far_;
};

namespace {

// A box holding every crossing risolvi can accept on the leg p->q of
// cumulative distances D..E: within the reach of its float32 distance test
// and not behind its start, with room for rounding. The half disc of that
// reach, widened, bounds it.
void LegReach(const PuntoSezT& p, const PuntoSezT& q, double D, double E, double box[4]) {
    // Grows with the coordinates, as their rounding does: at (500000, 4500000) it is 0.001 + 0.005
    // = 0.006 m.
    const double slack = 1e-3 + 1e-9 * (std::fabs(p.x) + std::fabs(p.y));
    const double dx = q.x - p.x, dy = q.y - p.y, L = std::sqrt(dx * dx + dy * dy);
    // The middle term covers the rounding of a distance near E to float32. For a leg from 900 to
    // 1000 m it adds 0.00024 m to the 100 m.
    double R = std::fabs(E - D) + std::fabs(E) * 2.4e-7 + slack;
    double cx = p.x, cy = p.y, ux = 0, uy = 0;
    if (L > 0 && std::isfinite(L)) {
        // The centre moves back by slack and the radius grows by as much, so the far side of the
        // disc is not shortened.
        ux = dx / L;
        uy = dy / L;
        cx -= slack * ux;
        cy -= slack * uy;
        R += slack;
    }
    // Against the leg's direction the half disc reaches only as far as the ends of its diameter.
    // For a leg due east the left side is just slack behind the centre, while the other three
    // reach the full R. A leg of zero length gets the box of the whole disc.
    box[0] = cx - (ux > 0 ? R * std::fabs(uy) : R) - slack;
    box[2] = cx + (ux < 0 ? R * std::fabs(uy) : R) + slack;
    box[1] = cy - (uy > 0 ? R * std::fabs(ux) : R) - slack;
    box[3] = cy + (uy < 0 ? R * std::fabs(ux) : R) + slack;
}

}  // namespace

// Intersects edge j with the line of leg i, whose coefficients a1, b1, c1 Calc has set, and
// interpolates both surfaces there. A leg (0,0) to (10,0) and an edge (4,-2) to (4,2) give det 40
// and the point (4, 0); edge heights 10 and 20 give 15.
bool TCalcSez::risolvi(int32_t j, int32_t i, float& dist, float& z1, float& z2) {
    const SegmentoT& e = Segm[j - 1];
    const puntotNew &P1 = *punto[e.a], &P2 = *punto[e.b];
    const double xmax = P1.x > P2.x ? P1.x : P2.x, xmin = P1.x > P2.x ? P2.x : P1.x;
    const double ymax = P1.y > P2.y ? P1.y : P2.y, ymin = P1.y > P2.y ? P2.y : P1.y;
    a2 = P1.y - P2.y;
    b2 = P2.x - P1.x;
    c2 = P1.x * P2.y - P2.x * P1.y;
    const double det = a1 * b2 - b1 * a2;
    const double x = (b1 * c2 - b2 * c1) / det;
    const double y = (c1 * a2 - c2 * a1) / det;
    // Inclusive limits: a crossing exactly at an edge's end counts.
    if (x > xmax || x < xmin || y > ymax || y < ymin) return false;
    // The dot product below is the distance along the leg times its length, hence the tolerance is
    // multiplied by lungTratto.
    const PuntoSezT &V = Vertex(sezione, i), &W = Vertex(sezione, i + 1);
    // An edge end lying exactly on the leg's line behind its start would
    // otherwise come out at a mirrored distance ahead.
    if ((x - V.x) * (W.x - V.x) + (y - V.y) * (W.y - V.y) < -kBehindStart * lungTratto) return false;
    // Interpolates along y unless the edge has equal y at both ends, where the divisor would be
    // zero; then x is used.
    float* out[2] = {&z1, &z2};
    for (int s = 0; s < 2; ++s) {
        const float dz = P2.z[s] - P1.z[s];
        const double z = a2 == 0 ? P1.z[s] + double(dz) * (x - P1.x) / b2
                                 : P1.z[s] + double(dz) * (y - P1.y) / (P2.y - P1.y);
        *out[s] = float(z);
    }
    // Rounded to float32 before the comparison, so a crossing a rounding step past the end can
    // still pass; LegReach leaves room for that.
    dist = float(std::sqrt((x - V.x) * (x - V.x) + (y - V.y) * (y - V.y)) + distIniz);
    return dist <= distFine;
}

// Inserts a record in distance order unless one already lies within RisolSez; the record that came
// first stays. Areas and slopes are left at zero for Areas to fill.
void TCalcSez::PuntoInsers(float d, float z1, float z2) {
    const int32_t count = int32_t(PolSez - PuntaPolSez);
    const PuntoProfiloT rec{d, {z1, z2}, {0, 0}, {0, 0}};
    if (count == 0) {
        PuntaPolSez[0] = rec;
        PolSez = PuntaPolSez + 1;
        NumRecSez = 0;
        return;
    }
    // When the buffer is full, further records are dropped.
    if (count >= kMaxRecSez) return;
    int32_t r = 0;
    // Stands for "no record before", far enough from any real distance to pass the spacing test.
    float p = -1e20f;
    // Both searches stop at the first record strictly beyond d. With records at 0, 5 and 9 and d =
    // 5, r is 2 and p is 5, so an equal distance is compared with its twin on the left.
    if (gProfilePath == ProfilePath::kPlainRule) {
        while (r < count && !(PuntaPolSez[r].dist > d)) p = PuntaPolSez[r++].dist;
    } else {
        // The records are in distance order: the first greater is the upper bound.
        cur1 = std::upper_bound(PuntaPolSez, PolSez, d,
                                [](float v, const PuntoProfiloT& q) { return v < q.dist; });
        r = int32_t(cur1 - PuntaPolSez);
        if (r > 0) p = PuntaPolSez[r - 1].dist;
    }
    if (std::fabs(p - d) < RisolSez) return;
    if (r < count) {
        if (std::fabs(PuntaPolSez[r].dist - d) < RisolSez) return;
        std::memmove(static_cast<void*>(PuntaPolSez + r + 1), PuntaPolSez + r,
                     sizeof(PuntoProfiloT) * size_t(count - r));
    }
    PuntaPolSez[r] = rec;
    ++PolSez;
    ++NumRecSez;
}

// On failure z1 and z2 keep their old values, so callers use them only after true.
bool TCalcSez::Vicinissimo(double x, double y, float& z1, float& z2) {
    int32_t found = 0;
    if (points_) {
        found = points_->Nearest(x, y);
    } else {
        for (int32_t i = 1; i <= numpunti && !found; ++i)
            if (std::fabs(x - punto[i]->x) < vic && std::fabs(y - punto[i]->y) < vic) found = i;
    }
    if (!found) return false;
    z1 = punto[found]->z[0];
    z2 = punto[found]->z[1];
    return true;
}

// Needs the leg's ends already in the two scratch points, its line in a1, b1, c1 and its distances
// in distIniz and distFine. Intersezione2 screens an edge before risolvi computes the crossing.
void TCalcSez::Crossings(int32_t leg) {
    auto test = [&](int32_t j) {
        const SegmentoT& e = Segm[j - 1];
        if (!Intersezione2(e.a, e.b, 0, Scratch2())) return;
        float d = 0, z1 = 0, z2 = 0;
        if (risolvi(j, leg, d, z1, z2)) PuntoInsers(d, z1, z2);
    };
    if (!edges_) {
        for (int32_t j = 1; j <= numsegm; ++j) test(j);
        return;
    }
    double box[4];
    LegReach(Vertex(sezione, leg), Vertex(sezione, leg + 1), distIniz, distFine, box);
    for (int32_t j : edges_->Query(box)) test(j);
}

// Trapezoids between neighbouring records, with heights measured from Zrifsez, so ground below it
// counts negative. Heights 2 and 4 over 10 m add 30 to the area and give a slope of 20 percent.
void TCalcSez::Areas() {
    const int32_t count = int32_t(PolSez - PuntaPolSez);
    if (count == 0) return;
    PuntoProfiloT& first = PuntaPolSez[0];
    double dp = first.dist;
    for (int s = 0; s < 2; ++s) {
        first.area[s] = float(AreaSez[s]);
        first.pend[s] = 0;
        hPrec[s] = double(first.z[s]) - Zrifsez;
    }
    for (int32_t r = 1; r < count; ++r) {
        PuntoProfiloT& rec = PuntaPolSez[r];
        const double dr = rec.dist;
        for (int s = 0; s < 2; ++s) {
            const double h = double(rec.z[s]) - Zrifsez;
            // Summed in double and narrowed only for the record, so rounding does not build up
            // along the profile.
            AreaSez[s] += (dr - dp) * (hPrec[s] + h) / 2;
            rec.area[s] = float(AreaSez[s]);
            rec.pend[s] = dr != dp ? float((h - hPrec[s]) / (dr - dp) * 100) : 0.0f;
            hPrec[s] = h;
        }
        dp = dr;
    }
}

void TCalcSez::Calc(int32_t n) {
    sezione = int16_t(n);
    // An empty profile is marked and zeroed, so that no reader shows the
    // records of the section computed before.
    PolSez = PuntaPolSez;
    NumRecSez = 0;
    std::memset(static_cast<void*>(PuntaPolSez), 0, sizeof(PuntoProfiloT));
    ProfiloVuoto = 1;
    AreaSez[0] = AreaSez[1] = 0;
    distIniz = distFine = 0;
    // From here on, an early return leaves the profile marked empty.
    if (n < 1 || n > kMaxSezioni) return;
    const int32_t c = std::min<int32_t>(NumVerticiSez(Puntosez[n - 1]), kMaxVerticiSez);
    if (c < 2) return;

    // The grids live only during this call; edges_ and points_ refer to them and are cleared
    // before it returns.
    EdgeGrid edgeGrid;
    PointGrid pointGrid;
    if (gProfilePath == ProfilePath::kIndexed) {
        // c vertices make c - 1 legs, so the edge grid starts at 4 vertices and the point grid at
        // 17.
        if (c - 1 >= kGridLegs) {
            edgeGrid.Build();
            edges_ = &edgeGrid;
        }
        if (c > kGridVertices) {
            pointGrid.Build();
            points_ = &pointGrid;
        }
    }
    float z1 = 0, z2 = 0;
    for (int32_t i = 1; i < c; ++i) {
        const PuntoSezT &V = Vertex(sezione, i), &W = Vertex(sezione, i + 1);
        lungTratto = Length(V, W);
        distFine = distIniz + lungTratto;
        punto[0]->x = V.x;
        punto[0]->y = V.y;
        puntoScratch2->x = W.x;
        puntoScratch2->y = W.y;
        a1 = V.y - W.y;
        b1 = W.x - V.x;
        c1 = V.x * W.y - W.x * V.y;
        // Before this leg's crossings, so that at the vertex the heights of a survey point take
        // precedence over those interpolated on the edges meeting there.
        if (Vicinissimo(V.x, V.y, z1, z2)) PuntoInsers(float(distIniz), z1, z2);
        Crossings(i);
        // Moved on only after the crossings, since risolvi adds distIniz to the distance within
        // the leg.
        distIniz += lungTratto;
    }
    const PuntoSezT& last = Vertex(sezione, c);
    // The last vertex starts no leg, so the loop has not looked for a point there.
    if (Vicinissimo(last.x, last.y, z1, z2)) PuntoInsers(float(distIniz), z1, z2);
    Areas();
    edges_ = nullptr;
    points_ = nullptr;
    ProfiloVuoto = PolSez == PuntaPolSez ? 1 : 0;
}

void CalcSez(int16_t n) {
    // Without a record buffer there is nowhere to write, and Calc clears the first record
    // unconditionally.
    if (!PuntaPolSez) return;
    TCalcSez calc;
    calc.Calc(n);
}

namespace {
// The triangulation recomputes the current profile through its hook.
const bool kHooked = (CalcSezHook = CalcSez, true);
}  // namespace
