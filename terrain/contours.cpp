/*
 * Traces the contour lines of two surfaces over the edge table Segm and writes them into one
 * record buffer per surface. isoipse finds the elevation range, lists the levels, gathers the
 * edges each level crosses and lets a Tracer join them from edge to edge through shared triangles.
 * Each line is a header record followed by its vertices, found through Pol and counted by NumCurve
 * and NumReCPol. LocalContours borrows the same buffers during an edit: Begin cuts out the lines
 * near the moving points, Update traces them again, and End puts everything back.
 */
#include "terrain/contours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

#include "foundation/number_format.h"
#include "terrain/settings.h"
#include "platform/alerts.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/terrain_resources.h"

// The write position in each surface's buffer. It must advance together with NumReCPol, which
// counts headers and vertices alike.
unsigned char* PuntaPol[2] = {nullptr, nullptr};
int32_t NumReCPol[2] = {0, 0};
// Line k starts at Pol[s][k] with k from 1; slot 0 is unused, whereas labels in ScrittaIso are at
// k - 1.
unsigned char* Pol[2][kMaxCurve + 1] = {};
int16_t NumCurve[2] = {0, 0};
int32_t NumPuntiPol[2] = {0, 0};
// The ranges start inverted, so the first elevation replaces both ends, and Levels yields nothing
// for a range still inverted.
double MinZ[2] = {1e10, 1e10}, MaxZ[2] = {-1e10, -1e10}, MaxDeltaZ[2] = {0, 0};
float DeftestoIso[2] = {1.0f, 1.0f};
uint8_t RicalcTestiIso = 1;
ContourPath gContourPath = ContourPath::kIndexed;

namespace {

inline const puntotNew& P(int32_t i) { return *punto[i]; }

// Metres per elevation unit; 1 for a factor that is not a positive number.
double ElevationFactor() {
    const double f = UnitaMCorrente.quota.fattore;
    return f > 0.0 && std::isfinite(f) ? f : 1.0;
}

// Nearest integer, a half going away from zero, clamped to 64 bits.
int64_t RoundHalfAway(double v) {
    const double r = std::round(v);
    // The comparisons are negated so that a NaN, which fails every comparison, is caught here
    // rather than reaching the cast.
    if (!(r > -9.2e18)) return INT64_MIN / 2;
    if (!(r < 9.2e18)) return INT64_MAX / 2;
    return static_cast<int64_t>(r);
}

// The tracer of one surface: its buffer, the level's list and its indexes.
class Tracer {
public:
    Tracer(int16_t s, int64_t majorStep, bool indexed)
        : si_(s - 1), c_(majorStep), indexed_(indexed) {}
    // Traces only through the triangles that have a marked point (marks
    // indexed by point number) and gives the lines no labels: the lines of a
    // live edit. The indexed path only.
    void Within(const std::vector<uint8_t>* marks) { marks_ = marks; }

    void TraceLevel(const int32_t* crossed, int32_t count, float level);

private:
    int32_t FirstOpen();           // 1-based position of the first boundary edge left, or 0
    int32_t NextEdge(int32_t e);   // cercalinea: 1-based position or 0
    void Use(int32_t k);           // Scambia(k)
    int32_t EdgeAt(int32_t k) const { return list_[k - 1]; }
    void BeginLine(float level);
    void AddVertex(int32_t e, float level);
    void AppendVertex(const PuntoIsoT& v);
    void FinishLine(float level);
    void BuildIndex();
    // The side of g towards the apex is a triangle the tracer walks through.
    bool Side(const SegmentoT& g, int32_t apex) const {
        if (!marks_) return true;
        const std::vector<uint8_t>& m = *marks_;
        return apex >= 1 && (m[size_t(g.a)] | m[size_t(g.b)] | m[size_t(apex)]);
    }
    // A line can begin on g: a side of it is missing or not walked through.
    bool Open(const SegmentoT& g) const {
        if (!marks_) return g.sin == 0 || g.des == 0;
        return !Side(g, g.sin) || !Side(g, g.des);
    }
    uint64_t Slot(uint64_t key) const {
        // Linear probing from a multiplicative hash. It ends because the table has at least eight
        // slots per edge while an edge adds at most four keys, so empty slots always remain.
        uint64_t h = ((key * 0x9E3779B97F4A7C15ULL) >> 17) & mask_;
        while (keys_[h] != 0 && keys_[h] != key) h = (h + 1) & mask_;
        return h;
    }
    // The order of the two points does not matter: (7, 3) and (3, 7) give the same key. The added
    // 1 keeps keys away from 0, which marks an empty slot.
    static uint64_t PairKey(int32_t u, int32_t v) {
        if (u > v) std::swap(u, v);
        return ((uint64_t(uint32_t(u)) << 32) | uint32_t(v)) + 1;
    }

    int16_t si_;
    int64_t c_;
    bool indexed_;
    const std::vector<uint8_t>* marks_ = nullptr;
    bool open_ = false;  // the line begun takes vertices
    float level_ = 0;
    PuntoIsoT last_{};
    // list_[k]: edge at 0-based position k; ids_[k] its entry; pos_[id] its position.
    std::vector<int32_t> list_, ids_, pos_;
    // Positions below remaining_ hold the edges not yet used at this level; the used ones are
    // gathered behind them.
    int32_t remaining_ = 0;
    std::vector<uint64_t> keys_;
    std::vector<int32_t> heads_, chainNext_, chainId_;
    uint64_t mask_ = 0;
    // A heap of (position, id) with the smallest position on top. Entries go stale when edges move
    // and are discarded only when they surface in FirstOpen.
    std::priority_queue<std::pair<int32_t, int32_t>, std::vector<std::pair<int32_t, int32_t>>,
                        std::greater<>> boundary_;
};

void Tracer::BuildIndex() {
    const int32_t n = static_cast<int32_t>(list_.size());
    ids_.resize(n);
    pos_.resize(n);
    for (int32_t k = 0; k < n; ++k) ids_[k] = pos_[k] = k;
    if (!indexed_) return;
    uint64_t size = 16;
    while (size < static_cast<uint64_t>(n) * 8) size <<= 1;
    keys_.assign(size, 0);
    heads_.assign(size, -1);
    mask_ = size - 1;
    chainNext_.clear();
    chainId_.clear();
    while (!boundary_.empty()) boundary_.pop();
    // Files an edge under a neighbouring side of one of its triangles. In triangle 1, 2, 3 the
    // edge 1-2 has apex 3 and goes under 1-3 and 2-3, so a lookup from edge 2-3 finds it. Edges
    // with the same key form a chain through chainNext_.
    auto add = [&](int32_t u, int32_t v, int32_t id) {
        if (u < 1 || v < 1) return;
        const uint64_t key = PairKey(u, v);
        const uint64_t h = Slot(key);
        keys_[h] = key;
        chainNext_.push_back(heads_[h]);
        chainId_.push_back(id);
        heads_[h] = static_cast<int32_t>(chainId_.size()) - 1;
    };
    for (int32_t id = 0; id < n; ++id) {
        // Ids are positions in the initial list, and list_ holds indexes into Segm.
        const SegmentoT& g = Segm[list_[id]];
        const bool left = Side(g, g.sin), right = Side(g, g.des);
        if (left) add(g.a, g.sin, id);
        if (right) add(g.a, g.des, id);
        if (left) add(g.b, g.sin, id);
        if (right) add(g.b, g.des, id);
        if (Open(g)) boundary_.push({id, id});
    }
}

int32_t Tracer::FirstOpen() {
    if (!indexed_) {
        for (int32_t k = 0; k < remaining_; ++k) {
            const SegmentoT& g = Segm[list_[k]];
            if (g.sin == 0 || g.des == 0) return k + 1;
        }
        return 0;
    }
    while (!boundary_.empty()) {
        const auto [p, id] = boundary_.top();
        // An entry is valid only if its edge still stands at that position and is unused. A valid
        // one stays in the heap; Use makes it stale.
        if (pos_[id] == p && p < remaining_) return p + 1;
        boundary_.pop();
    }
    return 0;
}

int32_t Tracer::NextEdge(int32_t e) {
    const int32_t a = Segm[e].a, b = Segm[e].b;
    if (!indexed_) {
        for (int32_t k = 0; k < remaining_; ++k) {
            const SegmentoT& L = Segm[list_[k]];
            const bool endA = a == L.a || a == L.b, endB = b == L.a || b == L.b;
            const bool apexA = a == L.sin || a == L.des, apexB = b == L.sin || b == L.des;
            // L continues the line if it shares a triangle with e: one end of e is an end of L and
            // the other is an apex of L.
            if ((apexA && endB) || (apexB && endA)) return k + 1;
        }
        return 0;
    }
    if (a < 1 || b < 1) return 0;
    const uint64_t h = Slot(PairKey(a, b));
    if (keys_[h] == 0) return 0;
    // The lowest position wins, not the first in the chain, so the indexed path picks the same
    // edge as the plain scan and both trace the same lines. With no unused candidate, best stays
    // -1 and the result is 0.
    int32_t best = -1;
    for (int32_t c = heads_[h]; c >= 0; c = chainNext_[c]) {
        const int32_t p = pos_[chainId_[c]];
        if (p < remaining_ && (best < 0 || p < best)) best = p;
    }
    return best + 1;
}

// Removes an edge by swapping it with the last unused one. With five left, Use(2) exchanges
// positions 1 and 4, counted from 0, and leaves four.
void Tracer::Use(int32_t k) {
    --remaining_;
    const int32_t i = k - 1, j = remaining_;
    std::swap(list_[i], list_[j]);
    std::swap(ids_[i], ids_[j]);
    pos_[ids_[i]] = i;
    pos_[ids_[j]] = j;
    // The edge moved forward has a new position, so its old heap entry no longer matches and an
    // open edge needs another.
    if (indexed_ && i != j && Open(Segm[list_[i]])) boundary_.push({i, ids_[i]});
}

void Tracer::BeginLine(float level) {
    open_ = false;
    // When the buffer or line table is full, open_ stays false and the vertex and finishing calls
    // do nothing. The tracer still uses up its edges, so its loops end normally.
    if (NumReCPol[si_] >= maxrecpol || NumCurve[si_] >= kMaxCurve) return;
    ++NumReCPol[si_];
    NumPuntiPol[si_] = 0;
    ++NumCurve[si_];
    Pol[si_][NumCurve[si_]] = PuntaPol[si_];
    // The header is written with no vertices; FinishLine fills in the count and thickness once
    // they are known.
    TestaIsoT head;
    std::memset(&head, 0, sizeof head);
    head.quota = level;
    std::memcpy(PuntaPol[si_], &head, sizeof head);
    PuntaPol[si_] += SizeRecPol;
    open_ = true;
}

void Tracer::AppendVertex(const PuntoIsoT& v) {
    if (!open_ || NumReCPol[si_] >= maxrecpol) return;
    if (NumPuntiPol[si_] == kMaxVerticiCurva) {
        // The count would not fit the header: go on as a further line.
        FinishLine(level_);
        BeginLine(level_);
        if (!open_) return;
        // The new line repeats the last vertex of the previous one, so that the two parts meet
        // without a gap.
        AppendVertex(last_);
        if (!open_ || NumReCPol[si_] >= maxrecpol) return;
    }
    ++NumReCPol[si_];
    ++NumPuntiPol[si_];
    std::memcpy(PuntaPol[si_], &v, sizeof v);
    PuntaPol[si_] += SizeRecPol;
    last_ = v;
}

// Where the level crosses edge e on surface si (0-based).
PuntoIsoT Crossing(int si, int32_t e, float level) {
    const puntotNew &A = P(Segm[e].a), &B = P(Segm[e].b);
    const double za = A.z[si], zb = B.z[si];
    // The fraction along the edge from a to b: elevations 10 and 14 with level 11 give 0.25. A
    // level edge has no single crossing, so its end b is taken, which also avoids dividing by
    // zero.
    const double t = za != zb ? (double(level) - za) / (zb - za) : 1.0;
    PuntoIsoT v;
    v.x = A.x + (B.x - A.x) * t;
    v.y = A.y + (B.y - A.y) * t;
    return v;
}

void Tracer::AddVertex(int32_t e, float level) { AppendVertex(Crossing(si_, e, level)); }

void Tracer::FinishLine(float level) {
    if (!open_) return;
    const int32_t k = NumCurve[si_];
    TestaIsoT* head = reinterpret_cast<TestaIsoT*>(Pol[si_][k]);
    head->numvert = static_cast<int16_t>(NumPuntiPol[si_]);
    // Level number in hundredths of the elevation unit from the reference.
    const double f = ElevationFactor();
    const double d = double(level) - ZrifGlob;
    // Rounding removes the small downward shift that Levels gives each level: 24.9995 with
    // reference 0 and factor 1 gives 2499.95, hence 2500. With a major step of 2500 that line is a
    // major one.
    const int64_t n = RoundHalfAway(d / f * 100.0);
    const bool major = c_ >= 1 && n % c_ == 0;
    // During a live edit the new lines have no text, whatever RicalcTestiIso says. Otherwise, with
    // that flag zero, the existing text and offsets stay as they are.
    if (marks_) {
        ScrittaIso[si_][k - 1].testo = "";
    } else if (RicalcTestiIso) {
        TestoPolT& label = ScrittaIso[si_][k - 1];
        label.dx = DeftestoIso[0];
        label.dy = DeftestoIso[1];
        if (!major) {
            label.testo = "";
        } else {
            const double v = d / f;
            const int64_t w = RoundHalfAway(v);
            // A value within 0.01 of a whole number is printed without decimals: 24.9995 becomes
            // 25, while 22.49975 keeps the unit's decimals.
            const short decimals = std::fabs(double(w) - v) < 0.01 ? 0 : UnitaMCorrente.quota.decimali;
            label.testo = formatreal(v, 1, decimals);
        }
    }
    head->spessore = major ? 2 : 1;
}

// Every edge passed in is used exactly once as a step of some line. Open lines have to come first:
// a walk started midway along one would treat it as closed and join its ends falsely.
void Tracer::TraceLevel(const int32_t* crossed, int32_t count, float level) {
    level_ = level;
    list_.assign(crossed, crossed + count);
    remaining_ = count;
    BuildIndex();
    auto follow = [&](int32_t e) {
        for (int32_t k = NextEdge(e); k != 0; k = NextEdge(e)) {
            e = EdgeAt(k);
            AddVertex(e, level);
            Use(k);
        }
    };
    // Open lines, from the model's boundary.
    for (int32_t k = FirstOpen(); k != 0; k = FirstOpen()) {
        const int32_t e = EdgeAt(k);
        BeginLine(level);
        AddVertex(e, level);
        Use(k);
        follow(e);
        FinishLine(level);
    }
    // Closed lines: the last vertex repeats the first.
    while (remaining_ > 0) {
        const int32_t first = EdgeAt(1);
        BeginLine(level);
        AddVertex(first, level);
        // The starting edge is used before the walk, so the walk cannot step back onto it; its
        // vertex is added again afterwards to close the line.
        Use(1);
        follow(first);
        AddVertex(first, level);
        FinishLine(level);
    }
}

// The levels of surface s as the tracer walks them; empty when the interval
// cannot make progress.
void Levels(int si, std::vector<float>& out) {
    out.clear();
    const double E = Equidist;
    if (!(E > 0.0) || !std::isfinite(E) || !(MaxZ[si] >= MinZ[si])) return;
    const double q = std::trunc(MinZ[si] / E);
    // Checked before the cast, since a quotient beyond the 32-bit range could not be converted.
    if (!(std::fabs(q) < 2147483647.0)) return;
    const int32_t m = static_cast<int32_t>(q);
    // Levels lie a ten-thousandth of the interval below the round value, so they tend to miss
    // points standing exactly on it. A minimum of 12.3 with interval 5 starts at 14.9995; a
    // minimum of -12.3 starts at -15.0005, below the surface, where no edge is crossed.
    const double first = MinZ[si] >= 0 ? (double(m) + 1) * E - 0.0001 * E : (double(m) - 1) * E - 0.0001 * E;
    float level = static_cast<float>(first);
    while (MaxZ[si] > level) {
        out.push_back(level);
        const float next = static_cast<float>(double(level) + E);
        if (!(next > level)) break;  // an interval below the float step
        level = next;
    }
}

// No further line can be begun on the surface: later levels change nothing.
bool Full(int si) { return NumCurve[si] >= kMaxCurve || NumReCPol[si] >= maxrecpol; }

// The major line step in hundredths of the elevation unit.
int64_t MajorStep() {
    const double f = ElevationFactor();
    // An interval of 5, a factor of 1 and NumIsoPrinc 5 give 2500. A result that is not finite or
    // is too large becomes 0, and FinishLine then marks no line as major.
    const double cMajor = std::trunc(Equidist / f * NumIsoPrinc * 100.0 + 0.5);
    return std::isfinite(cMajor) && std::fabs(cMajor) < 9e18 ? int64_t(cMajor) : 0;
}

// The levels [lo, hi) of the sorted list that edge i crosses on surface si.
void CrossedLevels(const std::vector<float>& levels, int si, int32_t i, int32_t& lo, int32_t& hi) {
    const float za = P(Segm[i].a).z[si], zb = P(Segm[i].b).z[si];
    const float z0 = std::min(za, zb), z1 = std::max(za, zb);
    // The first level not below the edge's lower end, up to the first level above its upper end.
    // Both ends are included, exactly as in CheckZ: for levels 10, 15, 20, 25 an edge from 15 to
    // 22 gives 1 and 3, meaning 15 and 20. The list must be in ascending order.
    lo = static_cast<int32_t>(std::lower_bound(levels.begin(), levels.end(), z0) - levels.begin());
    hi = static_cast<int32_t>(std::upper_bound(levels.begin(), levels.end(), z1) - levels.begin());
}

}  // namespace

// The surface s is 1 or 2 here, not 0-based, and a level equal to either end counts as crossed.
bool CheckZ(int16_t s, int32_t a, int32_t b, float level) {
    const float za = P(a).z[s - 1], zb = P(b).z[s - 1];
    return (za <= level && level <= zb) || (zb <= level && level <= za);
}

// A hidden surface is left with the inverted range, while its MaxDeltaZ keeps its previous value.
void MinMax() {
    for (int s = 0; s < 2; ++s) {
        MinZ[s] = 1e10;
        MaxZ[s] = -1e10;
    }
    for (int32_t i = 1; i <= numpunti; ++i)
        for (int s = 0; s < 2; ++s) {
            if (!VediSup[s]) continue;
            const double z = P(i).z[s];
            if (MinZ[s] > z) MinZ[s] = z;
            if (z > MaxZ[s]) MaxZ[s] = z;
        }
    for (int s = 0; s < 2; ++s)
        if (VediSup[s]) MaxDeltaZ[s] = MaxZ[s] - MinZ[s];
}

// The pointers lead straight into the buffer and are valid only as long as that line is not traced
// over. The vertices are counted from 0 and begin one record after the header.
ContourLine LineOf(int16_t s, int32_t k) {
    const unsigned char* h = Pol[s - 1][k];
    return {reinterpret_cast<const TestaIsoT*>(h), reinterpret_cast<const PuntoIsoT*>(h + SizeRecPol)};
}

void isoipse() {
    platform::System().SetCursor(platform::kClockCursor);
    {
        StatusText status(kStrTracingContours);
        MinMax();
        const int64_t c = MajorStep();
        const bool indexed = gContourPath == ContourPath::kIndexed;
        std::vector<float> levels;
        std::vector<int32_t> start, crossed;
        for (int16_t s = 1; s <= 2; ++s) {
            const int si = s - 1;
            // The counters are reset before the surface can be skipped, so a hidden surface or one
            // without a buffer ends with no lines.
            NumCurve[si] = 0;
            NumReCPol[si] = 0;
            PuntaPol[si] = PuntaInizPol[si];
            if (!VediSup[si] || numpunti == 0 || !PuntaInizPol[si]) continue;
            Levels(si, levels);
            const int32_t nl = static_cast<int32_t>(levels.size());
            if (nl == 0) continue;
            Tracer tracer(s, c, indexed);
            if (!indexed) {
                for (int32_t l = 0; l < nl && !Full(si); ++l) {
                    crossed.clear();
                    for (int32_t i = 0; i < numsegm; ++i)
                        if (CheckZ(s, Segm[i].a, Segm[i].b, levels[l])) crossed.push_back(i);
                    tracer.TraceLevel(crossed.data(), static_cast<int32_t>(crossed.size()), levels[l]);
                }
                continue;
            }
            // Each edge crosses a run of levels: count them by level, then fill
            // the levels' lists in table order, a block of levels at a time.
            auto range = [&](int32_t i, int32_t& lo, int32_t& hi) { CrossedLevels(levels, si, i, lo, hi); };
            // Built as differences: an edge crossing levels 1 and 2 adds 1 at index 1 and takes 1
            // off at index 3, and the running sum gives 1 for both. The extra entry receives the
            // subtraction when an edge reaches the last level.
            std::vector<int64_t> count(nl + 1, 0);
            for (int32_t i = 0; i < numsegm; ++i) {
                int32_t lo, hi;
                range(i, lo, hi);
                if (lo < hi) ++count[lo], --count[hi];
            }
            for (int32_t l = 1; l <= nl; ++l) count[l] += count[l - 1];
            // Limits how many crossings are listed at once, about 8.4 million. A block always
            // takes at least one level, even one above the limit, so the loop moves on.
            constexpr int64_t kBlock = 1 << 23;
            for (int32_t l0 = 0; l0 < nl && !Full(si);) {
                int32_t l1 = l0;
                int64_t total = 0;
                while (l1 < nl && (l1 == l0 || total + count[l1] <= kBlock)) total += count[l1++];
                start.assign(l1 - l0 + 1, 0);
                // Offsets of each level's stretch of crossed: counts of 3 and 2 give 0, 3, 5.
                for (int32_t l = l0; l < l1; ++l) start[l - l0 + 1] = start[l - l0] + static_cast<int32_t>(count[l]);
                crossed.assign(start.back(), 0);
                std::vector<int32_t> fill(start.begin(), start.end() - 1);
                // Going through the edges in table order gives every level the same list as the
                // plain path. The order matters because the tracer chooses edges by position.
                for (int32_t i = 0; i < numsegm; ++i) {
                    int32_t lo, hi;
                    range(i, lo, hi);
                    for (int32_t l = std::max(lo, l0); l < std::min(hi, l1); ++l) crossed[fill[l - l0]++] = i;
                }
                for (int32_t l = l0; l < l1 && !Full(si); ++l)
                    tracer.TraceLevel(crossed.data() + start[l - l0], start[l - l0 + 1] - start[l - l0], levels[l]);
                l0 = l1;
            }
        }
    }
    platform::System().SetCursor(platform::kArrowCursor);
    // A full buffer drops the remaining lines: say how many were traced, and
    // offer more records only while the memory settings can still give them.
    for (int si = 0; si < 2; ++si) {
        if (!VediSup[si] || !Full(si)) continue;
        platform::ParamText(formatint(NumCurve[si], 0), formatint(si + 1, 0), PStr255(""), PStr255(""));
        const bool moreRecords = NumCurve[si] < kMaxCurve && maxrecpol < kMaxRecPolLimit;
        platform::CautionAlert(moreRecords ? kAlertContoursFull : kAlertContoursFullAtMost);
    }
}

// ---- The contours of a live edit ----

namespace {

// A traced vertex as bits: its level and place.
struct VertexKey {
    uint32_t level;
    uint64_t x, y;
    bool operator<(const VertexKey& o) const {
        return level != o.level ? level < o.level : x != o.x ? x < o.x : y < o.y;
    }
    bool operator==(const VertexKey& o) const { return level == o.level && x == o.x && y == o.y; }
};

VertexKey KeyOf(float level, const PuntoIsoT& v) {
    VertexKey k{};
    const double x = v.x, y = v.y;  // packed records
    std::memcpy(&k.level, &level, sizeof k.level);
    std::memcpy(&k.x, &x, sizeof k.x);
    std::memcpy(&k.y, &y, sizeof k.y);
    return k;
}

TestaIsoT* HeadOf(int si, int32_t k) { return reinterpret_cast<TestaIsoT*>(Pol[si][k]); }

}  // namespace

bool LocalContours::Begin(const std::vector<int32_t>& points) {
    // An edit still in progress is undone first, so the snapshot below is taken from the full
    // lines.
    End();
    if (!(NumCurve[0] > 0 || NumCurve[1] > 0) || !ScrittaIso || points.empty()) return false;
    marks_.assign(size_t(numpunti) + 1, 0);
    for (int32_t p : points)
        if (p >= 1 && p <= numpunti) marks_[size_t(p)] = 1;
    // The edges of the triangles at the points; the interior ones have every
    // side in such a triangle, so no line through them is kept.
    const std::vector<uint8_t>& m = marks_;
    auto walked = [&](const SegmentoT& g, int32_t apex) {
        return apex >= 1 && (m[size_t(g.a)] | m[size_t(g.b)] | m[size_t(apex)]);
    };
    local_.clear();
    std::vector<int32_t> interior;
    for (int32_t i = 0; i < numsegm; ++i) {
        const SegmentoT& g = Segm[i];
        const bool left = walked(g, g.sin), right = walked(g, g.des);
        if (!(m[size_t(g.a)] | m[size_t(g.b)]) && !left && !right) continue;
        local_.push_back(i);
        // An edge on the rim has a triangle outside the region and is not interior. Its ends are
        // unmarked, so while only marked points move its crossings stay put, and the kept lines
        // still meet the new ones there.
        if ((g.sin < 1 || left) && (g.des < 1 || right)) interior.push_back(i);
    }
    // MinMax overwrites these ranges, so they are saved first and End restores them.
    for (int s = 0; s < 2; ++s) minZ_[s] = MinZ[s], maxZ_[s] = MaxZ[s], maxDeltaZ_[s] = MaxDeltaZ[s];
    MinMax();  // the levels of the lines as traced
    near_.clear();
    // From here End puts back whatever was changed, also after a failure.
    active_ = true;
    try {
        for (int si = 0; si < 2; ++si) {
            Surface& S = s_[si];
            S = Surface{};
            if (!VediSup[si] || NumCurve[si] <= 0 || !PuntaInizPol[si]) continue;
            S.on = true;
            S.curves = NumCurve[si];
            S.records = NumReCPol[si];
            S.vertices = NumPuntiPol[si];
            S.cursor = PuntaPol[si];
            Levels(si, S.levels);
            // The whole line table is copied, but only the labels past the present lines: Cut and
            // the tracer write labels in those slots alone.
            S.heads.assign(Pol[si], Pol[si] + kMaxCurve + 1);
            const auto* labels = reinterpret_cast<const unsigned char*>(ScrittaIso[si] + S.curves);
            S.labels.assign(labels, labels + sizeof(TestoPolT) * size_t(kMaxCurve - S.curves));
            Cut(si, interior);
            // The state just after cutting is the base to which each Trace returns before it adds
            // the lines of the moved points.
            S.baseCurves = NumCurve[si];
            S.baseRecords = NumReCPol[si];
            S.baseCursor = PuntaPol[si];
        }
    } catch (const std::bad_alloc&) {
        End();
        return false;
    }
    if (!s_[0].on && !s_[1].on) End();
    return active_;
}

// Drops from the lines of surface si the vertices on the interior edges: a
// line keeps its first run of vertices in place, its further runs become
// lines after the others.
void LocalContours::Cut(int si, const std::vector<int32_t>& interior) {
    Surface& S = s_[si];
    std::vector<VertexKey> keys;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int32_t e : interior) {
        int32_t lo, hi;
        CrossedLevels(S.levels, si, e, lo, hi);
        for (int32_t l = lo; l < hi; ++l) {
            // Crossing is run on the same inputs as when the lines were traced, so the result
            // matches the stored vertex bit for bit. This holds only before the points move.
            const PuntoIsoT v = Crossing(si, e, S.levels[size_t(l)]);
            keys.push_back(KeyOf(S.levels[size_t(l)], v));
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
    }
    if (keys.empty()) return;
    std::sort(keys.begin(), keys.end());
    auto cut = [&](float level, const PuntoIsoT& v) {
        const double x = v.x, y = v.y;
        // The bounding box rejects most distant vertices cheaply before the binary search.
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && std::binary_search(keys.begin(), keys.end(), KeyOf(level, v));
    };
    struct Run {
        int32_t line, from, to;
    };
    std::vector<Run> runs;
    std::vector<uint8_t> dropped;
    for (int32_t k = 1; k <= S.curves; ++k) {
        const ContourLine line = LineOf(int16_t(si + 1), k);
        const int32_t n = line.header->numvert;
        const float level = line.header->quota;
        int32_t first = 0;
        while (first < n && !cut(level, line.vertices[first])) ++first;
        if (first == n) continue;
        dropped.assign(size_t(n), 0);
        for (int32_t i = first; i < n; ++i) dropped[size_t(i)] = cut(level, line.vertices[i]);
        S.counts.push_back({k, int16_t(n)});  // before the line changes: End reads it
        int32_t kept = 0;
        // Splits the line into runs of kept vertices. With ten vertices and numbers 4 and 5
        // dropped, the run 0 to 3 stays in place with a count of 4, and 6 to 9 becomes a further
        // line.
        for (int32_t i = 0; i < n;) {
            if (dropped[size_t(i)]) {
                ++i;
                continue;
            }
            int32_t j = i;
            while (j < n && !dropped[size_t(j)]) ++j;
            // near_ collects up to two vertices on each side of a cut.
            if (i > 0) near_.insert(near_.end(), line.vertices + i, line.vertices + std::min(i + 2, j));
            if (j < n) near_.insert(near_.end(), line.vertices + std::max(i, j - 2), line.vertices + j);
            // A single vertex makes no line, so such a run is left out.
            if (j - i >= 2) {
                if (i == 0) kept = j;
                else runs.push_back({k, i, j});
            }
            i = j;
        }
        const TestoPolT& label = ScrittaIso[si][k - 1];
        // The line's first run is gone and its label with it, so the place of the label, the first
        // vertex plus its offsets, is recorded as well.
        if (kept < 2 && label.testo.Lengthp() > 0) {
            PuntoIsoT at;
            at.x = line.vertices[0].x + label.dx;
            at.y = line.vertices[0].y + label.dy;
            near_.push_back(at);
        }
        // Only the count changes. The vertex records are not overwritten, which lets End bring the
        // line back by restoring the count.
        HeadOf(si, k)->numvert = int16_t(kept);
    }
    for (const Run& r : runs) {
        const int32_t n = r.to - r.from;
        // A run needs its vertices plus one header record. Runs that no longer fit are absent
        // during the edit, and End restores them with their original line.
        if (NumCurve[si] >= kMaxCurve || NumReCPol[si] + 1 + n > maxrecpol) break;
        const ContourLine line = LineOf(int16_t(si + 1), r.line);
        // Copying the header gives the run the elevation and thickness of its line; its label
        // stays empty so the text is not repeated.
        TestaIsoT head = *line.header;
        head.numvert = int16_t(n);
        ++NumCurve[si];
        Pol[si][NumCurve[si]] = PuntaPol[si];
        std::memcpy(PuntaPol[si], &head, sizeof head);
        std::memcpy(PuntaPol[si] + SizeRecPol, line.vertices + r.from, size_t(n) * SizeRecPol);
        PuntaPol[si] += size_t(n + 1) * SizeRecPol;
        NumReCPol[si] += n + 1;
        ScrittaIso[si][NumCurve[si] - 1].testo = "";
    }
}

void LocalContours::Update() {
    if (!active_) return;
    try {
        Trace();
    } catch (const std::bad_alloc&) {
        // The lines as cut: the drag goes on without them.
        for (int si = 0; si < 2; ++si) {
            if (!s_[si].on) continue;
            // Rewinding to the base discards whatever the failed trace had already written.
            NumCurve[si] = s_[si].baseCurves;
            NumReCPol[si] = s_[si].baseRecords;
            PuntaPol[si] = s_[si].baseCursor;
        }
    }
}

void LocalContours::Trace() {
    const int64_t c = MajorStep();
    const double E = Equidist;
    std::vector<float> levels;
    std::vector<int32_t> count, start, crossed;
    for (int si = 0; si < 2; ++si) {
        const Surface& S = s_[si];
        if (!S.on) continue;
        // Each call starts again from the cut lines, so the lines of the previous call are
        // overwritten rather than added to.
        NumCurve[si] = S.baseCurves;
        NumReCPol[si] = S.baseRecords;
        PuntaPol[si] = S.baseCursor;
        if (S.levels.empty() || local_.empty()) continue;
        // The levels as traced, and beyond them as far as the points now reach.
        float z0 = HUGE_VALF, z1 = -HUGE_VALF;
        for (int32_t e : local_)
            for (int32_t p : {Segm[e].a, Segm[e].b}) {
                const float z = P(p).z[si];
                z0 = std::min(z0, z), z1 = std::max(z1, z);
            }
        constexpr size_t kMostLevels = 1 << 16;
        std::vector<float> below;
        // The original level values are kept and only extended, so new lines lie at exactly the
        // elevations of the cut ones. With levels 10, 15, 20 and a point pulled down to 3, it adds
        // 5 and 0, the last being one step beyond the point.
        for (float l = S.levels.front(); l > z0 && below.size() < kMostLevels;) {
            const float next = static_cast<float>(double(l) - E);
            if (!(next < l)) break;
            below.push_back(l = next);
        }
        levels.assign(below.rbegin(), below.rend());
        levels.insert(levels.end(), S.levels.begin(), S.levels.end());
        // The caps on both extensions keep a far-off point with a small interval from producing an
        // endless list.
        for (float l = S.levels.back(); l < z1 && levels.size() < 2 * kMostLevels;) {
            const float next = static_cast<float>(double(l) + E);
            if (!(next > l)) break;
            levels.push_back(l = next);
        }
        // The crossed edges by level, in table order.
        const int32_t nl = static_cast<int32_t>(levels.size());
        count.assign(size_t(nl) + 1, 0);
        for (int32_t e : local_) {
            int32_t lo, hi;
            CrossedLevels(levels, si, e, lo, hi);
            // Counts are stored one place up, so that the next loop can turn them into starting
            // offsets.
            for (int32_t l = lo; l < hi; ++l) ++count[size_t(l) + 1];
        }
        start.assign(size_t(nl) + 1, 0);
        for (int32_t l = 0; l < nl; ++l) start[size_t(l) + 1] = start[size_t(l)] + count[size_t(l) + 1];
        crossed.assign(size_t(start.back()), 0);
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (int32_t e : local_) {
            int32_t lo, hi;
            CrossedLevels(levels, si, e, lo, hi);
            for (int32_t l = lo; l < hi; ++l) crossed[size_t(fill[size_t(l)]++)] = e;
        }
        Tracer tracer(int16_t(si + 1), c, true);
        // Confines the walk to triangles with a marked point, so lines begin and end on the rim
        // edges where the kept lines stop.
        tracer.Within(&marks_);
        for (int32_t l = 0; l < nl && !Full(si); ++l) {
            const int32_t n = start[size_t(l) + 1] - start[size_t(l)];
            if (n > 0) tracer.TraceLevel(crossed.data() + start[size_t(l)], n, levels[size_t(l)]);
        }
    }
}

void LocalContours::End() {
    // Calling this with no edit active does nothing, so Begin can call it freely.
    if (!active_) return;
    active_ = false;
    for (int si = 0; si < 2; ++si) {
        Surface& S = s_[si];
        if (!S.on) continue;
        std::copy(S.heads.begin(), S.heads.end(), Pol[si]);
        // Restoring the counts makes the dropped vertices part of their lines again. Records
        // written past the old cursor stay in the buffer but no longer belong to any line.
        for (const auto& [k, n] : S.counts) HeadOf(si, k)->numvert = n;
        std::memcpy(static_cast<void*>(ScrittaIso[si] + S.curves), S.labels.data(), S.labels.size());
        NumCurve[si] = S.curves;
        NumReCPol[si] = S.records;
        NumPuntiPol[si] = S.vertices;
        PuntaPol[si] = S.cursor;
        S = Surface{};
    }
    // The saved ranges are those from before Begin, not those of the points as they now stand.
    for (int s = 0; s < 2; ++s) MinZ[s] = minZ_[s], MaxZ[s] = maxZ_[s], MaxDeltaZ[s] = maxDeltaZ_[s];
    marks_.clear();
    local_.clear();
    near_.clear();
}
