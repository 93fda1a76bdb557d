// A uniform grid over the boxes of entries numbered 0..n-1, for the plan's
// indexes. Each entry is listed once, in the cell of its box's centre, in
// ascending number; a query is widened by the largest half-size listed and
// one cell more (rounding). Boxes wider than four cells, and boxes with a
// coordinate that is not finite, are kept apart and met by every query.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class BoxGrid {
public:
    struct Box {
        double x0, y0, x1, y1;
    };

    // The grid spans the centres of the finite boxes, or the extent given
    // (any box: a centre outside it counts in the nearest cell).
    template <class BoxOf>
    void Build(int32_t n, BoxOf boxOf, const Box* extent = nullptr) {
        n = std::max(n, 0);
        cellStart_.clear();
        ids_.clear();
        apart_.clear();
        halfW_ = halfH_ = 0;
        minX_ = minY_ = HUGE_VAL;
        double maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        int32_t finite = 0;
        if (extent && Finite(*extent) && extent->x1 >= extent->x0 && extent->y1 >= extent->y0) {
            minX_ = extent->x0, minY_ = extent->y0, maxX = extent->x1, maxY = extent->y1;
            finite = n;
        } else {
            for (int32_t i = 0; i < n; ++i) {
                const Box b = boxOf(i);
                if (!Finite(b)) continue;
                ++finite;
                const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
                minX_ = std::min(minX_, cx), minY_ = std::min(minY_, cy);
                maxX = std::max(maxX, cx), maxY = std::max(maxY, cy);
            }
        }
        if (finite == 0) {
            nx_ = ny_ = 0;
            for (int32_t i = 0; i < n; ++i) apart_.push_back(i);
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
        cellOf_.assign(size_t(n), -1);
        cellStart_.assign(size_t(nx_) * ny_ + 1, 0);
        for (int32_t i = 0; i < n; ++i) {
            const Box b = boxOf(i);
            const double hw = (b.x1 - b.x0) / 2, hh = (b.y1 - b.y0) / 2;
            if (!Finite(b) || hw > 2 * cellX_ || hh > 2 * cellY_) {
                apart_.push_back(i);
                continue;
            }
            halfW_ = std::max(halfW_, hw), halfH_ = std::max(halfH_, hh);
            cellOf_[size_t(i)] = int32_t(size_t(Cy((b.y0 + b.y1) / 2)) * nx_ + Cx((b.x0 + b.x1) / 2));
            ++cellStart_[size_t(cellOf_[size_t(i)]) + 1];
        }
        for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        ids_.resize(size_t(cellStart_.back()));
        // Each cell's entries in ascending number: cellStart_ moves up as they are placed, then back.
        for (int32_t i = 0; i < n; ++i)
            if (cellOf_[size_t(i)] >= 0) ids_[size_t(cellStart_[size_t(cellOf_[size_t(i)])]++)] = i;
        for (size_t c = cellStart_.size() - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
        cellStart_[0] = 0;
    }

    // The share of the cells a query of q reads (0..1); 1 when q is not finite.
    double Share(const Box& q) const {
        if (nx_ == 0) return 0;
        if (!Finite(q)) return 1;
        const Range r = RangeOf(q);
        return double(r.cx1 - r.cx0 + 1) * double(r.cy1 - r.cy0 + 1) / (double(nx_) * ny_);
    }
    // Entries kept apart (met by every query).
    size_t Apart() const { return apart_.size(); }

    // Calls f(i) for every entry whose box may meet the query box.
    template <class F>
    void Visit(const Box& q, F f) const {
        for (int32_t i : apart_) f(i);
        if (nx_ == 0 || !Finite(q)) return;
        const Range r = RangeOf(q);
        for (int32_t cy = r.cy0; cy <= r.cy1; ++cy) {
            const size_t row = size_t(cy) * nx_;
            for (int32_t k = cellStart_[row + r.cx0]; k < cellStart_[row + r.cx1 + 1]; ++k) f(ids_[size_t(k)]);
        }
    }

private:
    struct Range {
        int32_t cx0, cx1, cy0, cy1;
    };
    Range RangeOf(const Box& q) const {
        return Range{std::max(Cx(q.x0 - halfW_) - 1, 0), std::min(Cx(q.x1 + halfW_) + 1, nx_ - 1),
                     std::max(Cy(q.y0 - halfH_) - 1, 0), std::min(Cy(q.y1 + halfH_) + 1, ny_ - 1)};
    }
    static bool Finite(const Box& b) {
        return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
    }
    int32_t Cx(double x) const {
        return int32_t(std::clamp(std::floor((x - minX_) / cellX_), 0.0, double(nx_ - 1)));
    }
    int32_t Cy(double y) const {
        return int32_t(std::clamp(std::floor((y - minY_) / cellY_), 0.0, double(ny_ - 1)));
    }

    double minX_ = 0, minY_ = 0, cellX_ = 1, cellY_ = 1, halfW_ = 0, halfH_ = 0;
    int32_t nx_ = 0, ny_ = 0;
    std::vector<int32_t> cellStart_, ids_, apart_;
    std::vector<int32_t> cellOf_;  // build scratch, kept for the next build
};
