#include "views/pick_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "params/drawing_settings.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/view_state.h"

PickPath gPickPath = PickPath::kIndexed;

namespace {

// A uniform grid over boxes of entries numbered 0..n-1. Each entry is listed
// once, in the cell of its box's centre, in ascending number; a query is
// widened by the largest half-size listed. Boxes wider than four cells are
// kept apart and tested on every query.
class BoxGrid {
public:
    struct Box {
        double x0, y0, x1, y1;
    };

    template <class BoxOf>
    void Build(int32_t n, BoxOf boxOf) {
        cellStart_.clear();
        ids_.clear();
        oversize_.clear();
        halfW_ = halfH_ = 0;
        minX_ = minY_ = HUGE_VAL;
        double maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        int32_t finite = 0;
        for (int32_t i = 0; i < n; ++i) {
            const Box b = boxOf(i);
            if (!Finite(b)) continue;
            ++finite;
            const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
            minX_ = std::min(minX_, cx), minY_ = std::min(minY_, cy);
            maxX = std::max(maxX, cx), maxY = std::max(maxY, cy);
        }
        if (finite == 0) {
            nx_ = ny_ = 0;
            return;
        }
        const double w = maxX - minX_, h = maxY - minY_;
        const double cells = std::clamp(double(finite) / 2, 1.0, 4e6);
        double cell = w > 0 && h > 0 ? std::sqrt(w * h / cells) : std::max(w, h) / cells;
        if (!(cell > 0)) cell = 1;
        nx_ = int32_t(std::clamp(std::floor(w / cell) + 1, 1.0, 4096.0));
        ny_ = int32_t(std::clamp(std::floor(h / cell) + 1, 1.0, 4096.0));
        cellX_ = w > 0 ? w / nx_ * (1 + 1e-9) : 1;
        cellY_ = h > 0 ? h / ny_ * (1 + 1e-9) : 1;
        std::vector<int32_t> cellOf(size_t(n), -1);
        cellStart_.assign(size_t(nx_) * ny_ + 1, 0);
        for (int32_t i = 0; i < n; ++i) {
            const Box b = boxOf(i);
            if (!Finite(b)) continue;
            const double hw = (b.x1 - b.x0) / 2, hh = (b.y1 - b.y0) / 2;
            if (hw > 2 * cellX_ || hh > 2 * cellY_) {
                oversize_.push_back(i);
                continue;
            }
            halfW_ = std::max(halfW_, hw), halfH_ = std::max(halfH_, hh);
            cellOf[i] = int32_t(size_t(Cy((b.y0 + b.y1) / 2)) * nx_ + Cx((b.x0 + b.x1) / 2));
            ++cellStart_[cellOf[i] + 1];
        }
        for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        ids_.resize(cellStart_.back());
        std::vector<int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
        for (int32_t i = 0; i < n; ++i)
            if (cellOf[i] >= 0) ids_[fill[cellOf[i]]++] = i;
    }

    // Calls f(i) for every entry whose box may meet the query box.
    template <class F>
    void Visit(const Box& q, F f) const {
        for (int32_t i : oversize_) f(i);
        if (nx_ == 0 || !Finite(q)) return;
        const int32_t cx0 = Cx(q.x0 - halfW_), cx1 = Cx(q.x1 + halfW_);
        const int32_t cy0 = Cy(q.y0 - halfH_), cy1 = Cy(q.y1 + halfH_);
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx) {
                const size_t c = size_t(cy) * nx_ + cx;
                for (int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) f(ids_[k]);
            }
    }

private:
    static bool Finite(const Box& b) {
        return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
    }
    int32_t Cx(double x) const { return int32_t(std::clamp(std::floor((x - minX_) / cellX_), 0.0, double(nx_ - 1))); }
    int32_t Cy(double y) const { return int32_t(std::clamp(std::floor((y - minY_) / cellY_), 0.0, double(ny_ - 1))); }

    double minX_ = 0, minY_ = 0, cellX_ = 1, cellY_ = 1, halfW_ = 0, halfH_ = 0;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> cellStart_, ids_, oversize_;
};

// What an index was built from: it is stale when any of it moved.
struct Key {
    uint32_t generation = ~0u;
    const void* table = nullptr;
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
    const Key key{gTablesGeneration, Segm, numsegm, int64_t(segmfissi) << 32 | uint32_t(numpunti)};
    if (!(gEdges.key == key)) {
        gEdges.grid.Build(numsegm, [](int32_t e) {
            const SegmentoT& s = Segm[e];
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
        const bool shown = e < segmfissi ? OKFisse != 0 : oktriangoli != 0;
        return shown && Sellinea(P, Segm[e].a, Segm[e].b);
    };
    if (gPickPath == PickPath::kPlainRule) {
        for (int32_t e = 0; e < numsegm; ++e)
            if (hit(e)) return e + 1;
        return 0;
    }
    const double t = intcerca;
    int32_t best = -1;
    Edges().Visit({P.x - t, P.y - t, P.x + t, P.y + t}, [&](int32_t e) {
        if ((best < 0 || e < best) && hit(e)) best = e;
    });
    return best + 1;
}

int32_t PickFirstContourLine(int16_t s, double px, double py, double t) {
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
