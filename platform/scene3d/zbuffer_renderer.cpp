#include "platform/scene3d/zbuffer_renderer.h"

#include "platform/scene3d/frame_tables.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <thread>
#include <type_traits>
#include <utility>

#include <immintrin.h>

namespace scene3d {

namespace {

constexpr int kSubBits = 8;  // sub-pixel bits of the fixed-point vertices
constexpr int kSub = 1 << kSubBits;
constexpr int kBandRows = 16;
constexpr double kGuard = 8.0;  // guard band: x and y clipped at 8 frames
constexpr float kSpecularControl = 4.0f;
constexpr float kSpecularColor = 0.5f;

struct V3 {
    double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalized(V3 v) {
    const double l = std::sqrt(Dot(v, v));
    return l > 0 && std::isfinite(l) ? V3{v.x / l, v.y / l, v.z / l} : V3{0, 0, 0};
}

// A vertex after the vertex stage, in the frame's pixels and eye space: the
// part every triangle reads. What the coverage tests read comes first.
struct SVert {
    int32_t fx, fy;   // pixels x 256
    float z;          // depth 0..1 at the pixel
    uint8_t out;      // outside the clip planes: one bit each
    float ib, ig, ir; // light at the vertex: diffuse factor, in pixel byte order (read as four lanes)
    float ex, ey, ez; // eye position
};

// The rest of a vertex, each part written only for the items that read it
// (Item::cold, Item::normals); zero where not written.
struct SCold {
    float invw;       // 1 / w
    float sb, sg, sr; // specular light at the vertex (read as four lanes)
    float u, v;
};
struct SNorm {
    float nx, ny, nz;  // eye normal (0 when the set has none)
};

// A triangle to raster: its corners' pixel positions and depths copied in
// raster order (counter-clockwise on the screen), so that the coverage and
// depth tests read nothing else; the vertices themselves only for shading.
struct STri {
    int32_t fx[3], fy[3];
    float z[3];
    uint32_t v[3];  // as submitted
    float diffuse[3];
    uint32_t item;
    int8_t back;      // 1 back, 0 front, -1 not known yet: worked out at the first pixel centre inside
    uint8_t swapped;  // raster order is v[0], v[2], v[1]
};

// The pixels whose centre (x + 0.5, y + 0.5) lies within a triangle's box,
// cut to the frame.
struct PixelBox {
    int xs, xe, ys, ye;
    bool Empty() const { return xs > xe || ys > ye; }
};

// The edges of a triangle in raster order: edge k runs opposite corner k,
// from corner k + 1 to corner k + 2. A pixel centre is inside when every
// edge value plus its bias is at least 0 (the top-left rule).
struct Edges {
    int64_t dx[3], dy[3], bias[3];
    Edges(const int32_t fx[3], const int32_t fy[3]) {
        dx[0] = int64_t(fx[2]) - fx[1], dy[0] = int64_t(fy[2]) - fy[1];
        dx[1] = int64_t(fx[0]) - fx[2], dy[1] = int64_t(fy[0]) - fy[2];
        dx[2] = int64_t(fx[1]) - fx[0], dy[2] = int64_t(fy[1]) - fy[0];
        // Without branches: the edges' directions follow no pattern.
        for (int k = 0; k < 3; ++k) bias[k] = -int64_t(!((dy[k] < 0) | ((dy[k] == 0) & (dx[k] > 0))));
    }
    // The edge values plus bias at a point (pixels x 256).
    void At(const int32_t fx[3], const int32_t fy[3], int64_t px, int64_t py, int64_t e[3]) const {
        e[0] = dx[0] * (py - fy[1]) - dy[0] * (px - fx[1]) + bias[0];
        e[1] = dx[1] * (py - fy[2]) - dy[1] * (px - fx[2]) + bias[1];
        e[2] = dx[2] * (py - fy[0]) - dy[2] * (px - fx[0]) + bias[2];
    }
    bool Inside(const int32_t fx[3], const int32_t fy[3], int64_t px, int64_t py) const {
        int64_t e[3];
        At(fx, fy, px, py, e);
        return (e[0] | e[1] | e[2]) >= 0;
    }
};

struct SLine {
    int32_t fx0, fy0, fx1, fy1;
    float z0, z1;
    uint32_t pixel;
};

struct SPoint {
    int32_t x, y;
    float z;
    uint32_t pixel;
};

constexpr uint32_t kExtra = 0x80000000u;  // a vertex made by clipping, in its chunk
constexpr int32_t kNoScreen = std::numeric_limits<int32_t>::min();  // screenX of a vertex outside a clip plane

// A run of one item's triangles, set up by one thread: what it draws and the
// bands it reaches. The chunks are drawn in order, so the triangles of a band
// keep their submission order whatever the thread count.
struct Chunk {
    uint32_t item = 0;
    size_t begin = 0, end = 0;
    std::vector<SVert> extra;
    std::vector<SCold> extraCold;  // beside extra, always written
    std::vector<SNorm> extraNorm;
    std::vector<STri> tris;
    std::vector<SLine> lines;
    std::vector<SPoint> points;
    std::vector<std::vector<uint32_t>> triBins, lineBins, pointBins;
};

// Set by ShadeCorners; the light of the corners only with flat or per-vertex shading.
struct CornerShading {
    // Set by VertexLight (p) or Corners (all three) before they are read.
    const SVert* p[3];  // the corners in raster order
    const SCold* c[3];  // and their other parts (ShadeCorners, per-pixel shading)
    const SNorm* n[3];
    float irr[3][3], spec[3][3];
    __m128 irrLanes[3], specLanes[3];  // the same in packed lanes, for per-vertex shading
    __m128 diffuseLanes;
    V3 faceN{0, 0, 0};
    uint32_t flatPixel = 0;
    bool specular = false;  // false: every corner's specular light is 0, which adds nothing
};

// The corners' light for RasterLanes: per corner, three floats in pixel
// byte order (blue, green, red), where the vertex stage left them or in own.
struct LaneShading {
    const float* light[3];
    const float* spec[3];  // read only when specular
    alignas(16) float diffuse[4];
    alignas(16) float own[6][4];
    uint32_t flatPixel;
    bool specular;
};

struct Item {
    std::shared_ptr<const TriangleSet> set;
    DrawState state;
    const platform::Bitmap* texture = nullptr;
    bool hasNormals = false, hasUV = false, vertexLit = false;
    bool centreAlone = false;  // flat or per vertex without texture: RasterCentre draws a one-centre box
    // Reads the vertices' SCold: 1/w and UV in perspective shading, the
    // specular light when lit per vertex with Phong (0 otherwise).
    bool cold = true;
    // Reads the vertices' normals: per pixel, or per vertex when a flipped
    // back face is lit again.
    bool normals = true;
};

struct ClipVert {
    double cx, cy, cz, cw;
    double ex, ey, ez, nx, ny, nz;
    double ir, ig, ib, sr, sg, sb, u, v;
};

ClipVert Lerp(const ClipVert& a, const ClipVert& b, double t) {
    ClipVert r;
    const double* pa = &a.cx;
    const double* pb = &b.cx;
    double* pr = &r.cx;
    for (int i = 0; i < 18; ++i) pr[i] = pa[i] + (pb[i] - pa[i]) * t;
    return r;
}

double PlaneDistance(const ClipVert& v, int plane) {
    switch (plane) {
        case 0: return v.cx + kGuard * v.cw;
        case 1: return kGuard * v.cw - v.cx;
        case 2: return v.cy + kGuard * v.cw;
        case 3: return kGuard * v.cw - v.cy;
        case 4: return v.cz;
        default: return v.cw - v.cz;
    }
}

uint8_t OutCode(double cx, double cy, double cz, double cw) {
    uint8_t o = 0;
    if (cx + kGuard * cw < 0) o |= 1;
    if (kGuard * cw - cx < 0) o |= 2;
    if (cy + kGuard * cw < 0) o |= 4;
    if (kGuard * cw - cy < 0) o |= 8;
    if (cz < 0) o |= 16;
    if (cw - cz < 0) o |= 32;
    return o;
}

// The clip bits of lane l from the planes' lane masks, as OutCode sets them.
uint8_t OutBits(int o1, int o2, int o4, int o8, int o16, int o32, int l) {
    return static_cast<uint8_t>((o1 >> l & 1) | (o2 >> l & 1) << 1 | (o4 >> l & 1) << 2 | (o8 >> l & 1) << 3 |
                                (o16 >> l & 1) << 4 | (o32 >> l & 1) << 5);
}

// std::llround for the guard band's values, without the library call: the
// fraction x - trunc(x) is exact, so the halves round away from zero alike.
// Beyond 64 bits (a clipped corner of a point at 1e30, a NaN) it gives
// what the processor's conversion gave before this was checked.
int64_t RoundHalfAway(double x) {
    if (!(x >= -0x1p63 && x < 0x1p63)) {
        if (x != x) return std::numeric_limits<int64_t>::min();
        return x > 0 ? std::numeric_limits<int64_t>::min() + 1 : std::numeric_limits<int64_t>::max();
    }
    int64_t t = static_cast<int64_t>(x);
    const double f = x - static_cast<double>(t);
    if (f >= 0.5) ++t;
    else if (f <= -0.5) --t;
    return t;
}

uint8_t ToByte(float c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

template <typename Fn>
void ParallelFor(int threads, int count, Fn fn) {
    if (count <= 0) return;
    threads = std::max(1, std::min(threads, count));
    if (threads == 1) {
        fn(0, count);
        return;
    }
    std::vector<std::thread> pool;
    const int per = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int b = t * per, e = std::min(count, b + per);
        if (b < e) pool.emplace_back([&fn, b, e] { fn(b, e); });
    }
    fn(0, std::min(count, per));
    for (auto& th : pool) th.join();
}

[[gnu::always_inline]] inline uint32_t Pack(float r, float g, float b) {
    return 0xFF000000u | (uint32_t(ToByte(r)) << 16) | (uint32_t(ToByte(g)) << 8) | ToByte(b);
}

// A colour in packed lanes (blue, green, red, unused), so that the lanes
// become the pixel's bytes in order.
[[gnu::always_inline]] inline __m128 Lanes(float r, float g, float b) { return _mm_set_ps(0, r, g, b); }

// Pack for packed lanes: max(c, 0) is 0 for NaN, and min(c, 1) * 255 + 0.5
// truncates to 255 for c >= 1, so each byte is ToByte's.
[[gnu::always_inline]] inline uint32_t PackLanes(__m128 c) {
    const __m128 t = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    return 0xFF000000u | static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
}

// A pixel lit per vertex: the sums of products b0 l0 + b1 l1 + b2 l2 of
// the corners' light in packed lanes, times the diffuse colour, plus the
// specular sums when there are any.
[[gnu::always_inline]] inline uint32_t GouraudPixel(const CornerShading& sh, __m128 diffuse, float b0, float b1, float b2) {
    const __m128 v0 = _mm_set1_ps(b0), v1 = _mm_set1_ps(b1), v2 = _mm_set1_ps(b2);
    const __m128 light =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(v0, sh.irrLanes[0]), _mm_mul_ps(v1, sh.irrLanes[1])), _mm_mul_ps(v2, sh.irrLanes[2]));
    __m128 c = _mm_mul_ps(diffuse, light);
    if (sh.specular)
        c = _mm_add_ps(c, _mm_add_ps(_mm_add_ps(_mm_mul_ps(v0, sh.specLanes[0]), _mm_mul_ps(v1, sh.specLanes[1])),
                                     _mm_mul_ps(v2, sh.specLanes[2])));
    return PackLanes(c);
}

}  // namespace

uint32_t PackColor(float r, float g, float b) { return Pack(r, g, b); }

struct FrameRenderer::Impl {
    // Frame.
    int width = 0, height = 0;
    bool edgesOnly = false;
    bool hasCamera = false;
    bool ortho = false;
    Matrix4 viewRot;  // scene to eye, rotation and translation
    double sx = 1, sy = 1;  // perspective scales, or ortho frame
    double ol = -1, orr = 1, ot = 1, ob = -1;
    double hither = 0.1, yon = 1000;
    double depthScale = 0, depthOffset = 0;  // perspective depth: yon / (yon - hither), yon hither / (yon - hither)

    // Lights in eye space.
    float ambient[3] = {0, 0, 0};
    struct ELight {
        bool point;
        V3 dir;  // toward the light (directional)
        V3 pos;  // eye position (point)
        float col[3];
    };
    std::vector<ELight> lights;
    bool pointLights = false;  // any: then the light depends on the position

    std::vector<Item> items;
    Table<SVert> verts;
    Table<SCold> coldVerts;  // beside verts, for the items with SCold
    Table<SNorm> normVerts;  // and for the items with normals
    // Beside verts: the pixel position (x 256) of each vertex, or kNoScreen
    // in x for one outside a clip plane; read eight triangles at a time.
    Table<int32_t> screenX, screenY;
    std::vector<Chunk> chunks;
    size_t chunkCount = 0;
    Table<float> depth;  // each band's rows cleared before it is drawn
    // One thread draws each triangle as soon as it is set up, into these
    // (null: set up, bin, then draw in bands).
    uint32_t* drawNow = nullptr;
    int drawNowStride = 0;
    uint32_t clearPixel = 0xFFFFFFFFu;

    const SVert& Vert(const Chunk& c, uint32_t i) const { return i & kExtra ? c.extra[i & ~kExtra] : verts[i]; }
    const SCold& Cold(const Chunk& c, uint32_t i) const {
        return i & kExtra ? c.extraCold[i & ~kExtra] : items[c.item].cold ? coldVerts[i] : kNoCold;
    }
    static constexpr SCold kNoCold{};
    const SNorm& Norm(const Chunk& c, uint32_t i) const {
        return i & kExtra ? c.extraNorm[i & ~kExtra] : items[c.item].normals ? normVerts[i] : kNoNorm;
    }
    static constexpr SNorm kNoNorm{};

    void Project(double ex, double ey, double ez, double& cx, double& cy, double& cz, double& cw) const {
        if (ortho) {
            cx = (2 * ex - (orr + ol)) / (orr - ol);
            cy = (2 * ey - (ot + ob)) / (ot - ob);
            cz = (-ez - hither) / (yon - hither);
            cw = 1;
        } else {
            cx = sx * ex;
            cy = sy * ey;
            cw = -ez;
            cz = depthScale * (-ez) - depthOffset;
        }
    }

    // The pixel position (x 256) and depth of a clip-space point inside the guard band.
    void ToScreen(double cx, double cy, double cz, double cw, SVert& s, float& invw) const {
        const double iw = 1.0 / cw;
        const double px = (cx * iw * 0.5 + 0.5) * width;
        const double py = (0.5 - cy * iw * 0.5) * height;
        s.fx = static_cast<int32_t>(RoundHalfAway(px * kSub));
        s.fy = static_cast<int32_t>(RoundHalfAway(py * kSub));
        s.z = static_cast<float>(cz * iw);
        invw = static_cast<float>(iw);
    }

    [[gnu::always_inline]] void Shade(const V3& n, const V3& p, int model, float irr[3], float spec[3]) const {
        if (model == int(IlluminationModel::kNull)) {
            irr[0] = irr[1] = irr[2] = 1;
            spec[0] = spec[1] = spec[2] = 0;
            return;
        }
        for (int i = 0; i < 3; ++i) irr[i] = ambient[i], spec[i] = 0;
        const bool phong = model == int(IlluminationModel::kPhong);
        const V3 eye = ortho || !phong ? V3{0, 0, 1} : Normalized(V3{-p.x, -p.y, -p.z});
        for (const ELight& l : lights) {
            const V3 L = l.point ? Normalized(Sub(l.pos, p)) : l.dir;
            const double d = Dot(n, L);
            if (!(d > 0)) continue;
            for (int i = 0; i < 3; ++i) irr[i] += static_cast<float>(l.col[i] * d);
            if (phong) {
                const V3 h = Normalized(V3{L.x + eye.x, L.y + eye.y, L.z + eye.z});
                const double s = Dot(n, h);
                if (s > 0) {
                    const float k = std::pow(static_cast<float>(s), kSpecularControl) * kSpecularColor;
                    for (int i = 0; i < 3; ++i) spec[i] += l.col[i] * k;
                }
            }
        }
    }

    // Runs the vertex stage of an item through drive(range, n): range(b, e)
    // works out the item's vertices b..e-1 (any part of its n, on any thread).
    template <class Drive>
    void VertexStage(Item& it, size_t base, Drive&& drive);
    template <class Lane, class Done, class Four>
    [[gnu::target("avx")]] int FourAtATime(const TriangleSet& s, bool corners, bool pairLight, bool shadeEach, const Matrix4& m,
                                           const double (&nm)[3][3], int b, int e, Lane& lane, Done& done, Four* four) const;
    // ready(n): the item's first n vertices are to be worked out before use.
    template <class Ready>
    void TriangleStage(Chunk& c, size_t base, Ready& ready);
    // The pixel centres s..e along one axis of n pixels that lie between the
    // least and the greatest of three corners (pixels x 256).
    static void CentreSpan(int32_t v0, int32_t v1, int32_t v2, int n, int& s, int& e) {
        const int32_t lo = std::min(v0, std::min(v1, v2)), hi = std::max(v0, std::max(v1, v2));
        s = std::max(0, static_cast<int>((int64_t(lo) - kSub / 2 + kSub - 1) >> kSubBits));
        e = std::min(n - 1, static_cast<int>((int64_t(hi) - kSub / 2) >> kSubBits));
    }
    PixelBox Box(int32_t x0, int32_t x1, int32_t x2, int32_t y0, int32_t y1, int32_t y2) const {
        PixelBox b;
        CentreSpan(x0, x1, x2, width, b.xs, b.xe);
        CentreSpan(y0, y1, y2, height, b.ys, b.ye);
        return b;
    }
    [[gnu::always_inline]] inline bool BackFacing(const SVert& a, const SVert& b, const SVert& c) const;
    [[gnu::target("avx2")]] inline bool BackFacingLanes(const SVert& a, const SVert& b, const SVert& c) const;
    [[gnu::always_inline]] inline void EmitTriangle(Chunk& c, const uint32_t v[3], const SVert& a, const SVert& b,
                                                    const SVert& cc, const float diffuse[3], int8_t back);
    [[gnu::always_inline]] inline void EmitBoxed(Chunk& c, const uint32_t v[3], const SVert& a, const SVert& b,
                                                 const SVert& cc, const float diffuse[3], int8_t back, const PixelBox& box);
    [[gnu::always_inline]] inline void EmitSorted(Chunk& c, const uint32_t v[3], const SVert& a, const SVert& b,
                                                  const SVert& cc, const float diffuse[3], int8_t back, const PixelBox& box,
                                                  bool swapped);
    template <class One, class Boxed, class Ready>
    [[gnu::target("avx2")]] size_t EightAtATime(const TriangleSet& s, uint32_t base, bool corners, size_t t, size_t end,
                                                One& one, Boxed& boxed, Ready& ready) const;
    void ClipTriangle(Chunk& c, const uint32_t v[3], const float diffuse[3], bool back);
    void EmitEdges(Chunk& c, const uint32_t v[3], uint32_t pixel);
    uint32_t FlatPixel(const Item& it, const uint32_t v[3], const float diffuse[3], bool flipped) const;
    void DrawBand(int band, uint32_t* out, int stride);
    void DrawPoint(const SPoint& p, uint32_t* out, int stride);
    void ClearRows(int y0, int y1, uint32_t* out, int stride);
    [[gnu::always_inline]] inline void Corners(const Chunk& ch, const STri& t, CornerShading& sh) const;
    void ShadeCorners(const Chunk& ch, const STri& t, const Item& it, bool flip, CornerShading& sh) const;
    void RasterTriangle(const Chunk& c, const STri& t, const PixelBox& box, uint32_t* out, int stride);
    void RasterCentre(const Chunk& c, const STri& t, int x, int y, uint32_t* out, int stride);
    [[gnu::noinline]] void RasterCentreNarrow(const Chunk& c, const STri& t, int x, int y, uint32_t* out, int stride);
    [[gnu::target("avx2")]] void RasterCentreWide(const Chunk& c, const STri& t, int x, int y, uint32_t* out, int stride);
    [[gnu::target("avx2"), gnu::noinline]] void CentreDraw(const Chunk& c, const STri& t, int x, int y, uint32_t* out, int stride,
                                                          __m128i e);
    [[gnu::noinline]] void RasterNarrow(const Chunk& c, const STri& t, const PixelBox& box, uint32_t* out, int stride);
    [[gnu::noinline]] void RasterRows(const Chunk& c, const STri& t, const PixelBox& box, uint32_t* out, int stride);
    template <int kRows>
    bool RasterSmall(const Chunk& c, const STri& t, const PixelBox& box, uint32_t* out, int stride);
    template <int kColumns>
    [[gnu::target("avx2")]] void RasterLanes(const Chunk& c, const STri& t, const PixelBox& box, uint32_t* out, int stride);
    [[gnu::always_inline]] inline void VertexLight(const Chunk& ch, const STri& t, int model, const SVert* const (&v)[3],
                                                   CornerShading& sh) const;
    [[gnu::always_inline]] inline void VertexLight(const Chunk& ch, const STri& t, int model, const SVert* const (&p)[3],
                                                   LaneShading& ls) const;
    void ShadeLanes(const Chunk& ch, const STri& t, const Item& it, bool flip, LaneShading& ls) const;
    bool CornerLight(const Chunk& ch, const STri& t, const Item& it, CornerShading& sh) const;
    [[gnu::target("avx2"), gnu::always_inline]] inline bool LaneLight(const Chunk& ch, const STri& t, const Item& it, LaneShading& ls) const;
    void RasterLine(const SLine& l, int y0, int y1, uint32_t* out, int stride);
    void Bin(std::vector<std::vector<uint32_t>>& bins, uint32_t index, int32_t fy0, int32_t fy1) const;
};

FrameRenderer::FrameRenderer() : impl_(std::make_unique<Impl>()) {}
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::Begin(const Camera* camera, const LightGroup* lightGroup, int width, int height,
                          bool edgesOnly) {
    Impl& f = *impl_;
    {
        // A new frame keeps the buffers of the last one.
        Table<SVert> verts = std::move(f.verts);
        Table<SCold> coldVerts = std::move(f.coldVerts);
        Table<SNorm> normVerts = std::move(f.normVerts);
        Table<int32_t> screenX = std::move(f.screenX), screenY = std::move(f.screenY);
        std::vector<Chunk> chunks = std::move(f.chunks);
        Table<float> depth = std::move(f.depth);
        f = Impl();
        f.verts = std::move(verts);
        f.coldVerts = std::move(coldVerts);
        f.normVerts = std::move(normVerts);
        f.screenX = std::move(screenX), f.screenY = std::move(screenY);
        f.chunks = std::move(chunks);
        f.depth = std::move(depth);
    }
    f.width = std::max(0, width);
    f.height = std::max(0, height);
    f.edgesOnly = edgesOnly;
    if (!camera || f.width == 0 || f.height == 0) return;
    const V3 eye{camera->location.x, camera->location.y, camera->location.z};
    const V3 poi{camera->pointOfInterest.x, camera->pointOfInterest.y, camera->pointOfInterest.z};
    const V3 fwd = Normalized(Sub(poi, eye));
    V3 up = Normalized(V3{camera->upVector.x, camera->upVector.y, camera->upVector.z});
    if (Dot(fwd, fwd) == 0) return;
    // A line of sight along the up vector (a camera straight above its
    // target) takes up the plan (+y) as its up, or +z when it looks along y.
    const V3 side = Cross(fwd, up);
    V3 right = Normalized(side);
    if (!(Dot(side, side) >= 1e-18))
        right = Normalized(Cross(fwd, std::fabs(fwd.y) < 0.9 ? V3{0, 1, 0} : V3{0, 0, 1}));
    up = Cross(right, fwd);
    const V3 rows[3] = {right, up, {-fwd.x, -fwd.y, -fwd.z}};
    for (int r = 0; r < 3; ++r) {
        const double* row = &rows[r].x;
        for (int c = 0; c < 3; ++c) f.viewRot.m[r][c] = row[c];
        f.viewRot.m[r][3] = -Dot(rows[r], eye);
    }
    f.hither = camera->hither;
    f.yon = camera->yon;
    if (!(f.hither > 0) || !(f.yon > f.hither)) return;
    f.depthScale = f.yon / (f.yon - f.hither);
    f.depthOffset = f.yon * f.hither / (f.yon - f.hither);
    if (camera->kind == CameraKind::kOrthographic) {
        f.ortho = true;
        f.ol = camera->left, f.orr = camera->right, f.ot = camera->top, f.ob = camera->bottom;
        if (!(f.orr != f.ol) || !(f.ot != f.ob)) return;
    } else {
        const double t = std::tan(camera->fieldOfView * 0.5);
        const double a = camera->aspectRatioXToY;
        if (!(t > 0) || !std::isfinite(t) || !(a > 0) || !std::isfinite(a)) return;
        if (a >= 1) {
            f.sx = 1 / t;
            f.sy = f.sx * a;
        } else {
            f.sy = 1 / t;
            f.sx = f.sy / a;
        }
    }
    if (lightGroup) {
        for (const ObjectRef& o : lightGroup->Objects()) {
            auto* l = dynamic_cast<const Light*>(o.get());
            if (!l || !l->on) continue;
            const float col[3] = {l->color.r * l->brightness, l->color.g * l->brightness, l->color.b * l->brightness};
            if (l->kind == LightKind::kAmbient) {
                for (int i = 0; i < 3; ++i) f.ambient[i] += col[i];
                continue;
            }
            Impl::ELight e{};
            e.point = l->kind == LightKind::kPoint;
            for (int i = 0; i < 3; ++i) e.col[i] = col[i];
            if (e.point) {
                const Vec3 p = f.viewRot.Apply(l->location);
                e.pos = {p.x, p.y, p.z};
            } else {
                const Vec3 d = f.viewRot.ApplyVector(l->direction);
                e.dir = Normalized(V3{-d.x, -d.y, -d.z});
                if (Dot(e.dir, e.dir) == 0) continue;  // no direction: no light
            }
            f.lights.push_back(e);
            f.pointLights = f.pointLights || e.point;
        }
    }
    f.hasCamera = true;
}

void FrameRenderer::Add(std::shared_ptr<const TriangleSet> set, const DrawState& state) {
    Impl& f = *impl_;
    if (!f.hasCamera || !set || set->TriangleCount() == 0) return;
    Item it;
    it.state = state;
    if (f.edgesOnly && it.state.fill == 0) it.state.fill = 1;
    const size_t np = set->PointCount();
    it.hasNormals = !set->IsPolygonSet() && set->vertexNormals.size() == np * 3;
    it.hasUV = set->IsPolygonSet() ? set->uv.size() == set->TriangleCount() * 6 : set->uv.size() == np * 2;
    if (set->attributes && set->attributes->surfaceShader) {
        const platform::Bitmap& pixmap = set->attributes->surfaceShader->Pixmap();
        if (pixmap.Width() > 0 && pixmap.Height() > 0) it.texture = &pixmap;
    }
    it.vertexLit = it.hasNormals && it.state.interpolation == 1;
    it.centreAlone = (it.state.interpolation == 0 || it.state.interpolation == 1) && !(it.texture && it.hasUV);
    it.cold = (it.texture && it.hasUV) || it.state.interpolation == 2 ||
              (it.vertexLit && it.state.model == IlluminationModel::kPhong);
    it.normals = it.hasNormals && !(it.state.interpolation == 1 && it.state.backfacing != 2) &&
                 it.state.interpolation != 0;
    it.set = std::move(set);
    f.items.push_back(std::move(it));
}

namespace {

// Four triples of floats in a row (x, y, z each), widened to double in lanes.
[[gnu::target("avx")]] inline void Triples4(const float* p, __m256d& x, __m256d& y, __m256d& z) {
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);  // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    const __m128 bc = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                 bc2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), ab2 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
    x = _mm256_cvtps_pd(_mm_shuffle_ps(a, bc, _MM_SHUFFLE(2, 0, 3, 0)));
    y = _mm256_cvtps_pd(_mm_shuffle_ps(ab, bc2, _MM_SHUFFLE(2, 0, 2, 0)));
    z = _mm256_cvtps_pd(_mm_shuffle_ps(ab2, c, _MM_SHUFFLE(3, 0, 2, 0)));
}
[[gnu::target("avx")]] inline __m256d Row4(const __m256d* r, __m256d x, __m256d y, __m256d z) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r[0], x), _mm256_mul_pd(r[1], y)), _mm256_mul_pd(r[2], z)), r[3]);
}
[[gnu::target("avx")]] inline __m256d NormalRow4(const __m256d* r, __m256d a, __m256d b, __m256d c) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(r[0], a), _mm256_mul_pd(r[1], b)), _mm256_mul_pd(r[2], c));
}
// Coordinate k of four points of a table of triples, widened to double.
[[gnu::target("avx")]] inline __m256d Quad(const float* a, const uint32_t p[4], int k) {
    return _mm256_set_pd(double(a[size_t(p[3]) * 3 + k]), double(a[size_t(p[2]) * 3 + k]), double(a[size_t(p[1]) * 3 + k]),
                         double(a[size_t(p[0]) * 3 + k]));
}
// RoundHalfAway in lanes, for values under 2^30 in size.
[[gnu::target("avx")]] inline __m128i RoundHalfAway4(__m256d v) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d t = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v));
    const __m256d f = _mm256_sub_pd(v, t);
    const __m256d r = _mm256_sub_pd(_mm256_add_pd(t, _mm256_and_pd(_mm256_cmp_pd(f, _mm256_set1_pd(0.5), _CMP_GE_OQ), one)),
                                    _mm256_and_pd(_mm256_cmp_pd(f, _mm256_set1_pd(-0.5), _CMP_LE_OQ), one));
    return _mm256_cvttpd_epi32(r);
}
[[gnu::target("avx")]] inline int Below(__m256d a, __m256d b) { return _mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_LT_OQ)); }

// Byte l is bit l of a four-lane mask.
constexpr uint32_t kLaneBytes[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001,
                                     0x00010100, 0x00010101, 0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                     0x01010000, 0x01010001, 0x01010100, 0x01010101};

// -1 in the lanes of an edge (dx, dy) on the top or the left of a triangle
// (dy < 0, or dy = 0 and dx > 0), 0 elsewhere; for dx and dy within 2^13,
// where that is the sign of dy 2^15 - dx.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i TopLeft(__m256i dx, __m256i dy) {
    return _mm256_srai_epi32(_mm256_sub_epi32(_mm256_slli_epi32(dy, 15), dx), 31);
}

// CentreSpan in eight lanes of 32 bits for corners from lo to hi, the last
// centre being most: with lo = 256 q + r the first is q + (r > 128), with
// hi = 256 q + r the last is q - (r < 128), which is its 64-bit rule without
// the sums that overflow.
[[gnu::target("avx2")]] inline void CentreSpan8(__m256i lo, __m256i hi, __m256i most, __m256i& s, __m256i& e) {
    const __m256i low = _mm256_set1_epi32(kSub - 1), half = _mm256_set1_epi32(kSub / 2);
    s = _mm256_max_epi32(_mm256_setzero_si256(), _mm256_sub_epi32(_mm256_srai_epi32(lo, kSubBits),
                                                                  _mm256_cmpgt_epi32(_mm256_and_si256(lo, low), half)));
    e = _mm256_min_epi32(most, _mm256_add_epi32(_mm256_srai_epi32(hi, kSubBits),
                                                _mm256_cmpgt_epi32(half, _mm256_and_si256(hi, low))));
}

// The lanes of triangles whose box holds one pixel centre, within two pixels
// of every corner (spans: the corners' reach each way), that the centre lies
// outside of: the edges and the top-left rule of Edges, corners b and c
// exchanged where swapped. The differences stay under 2^9 and the products
// under 2^19, so 32 bits hold them.
[[gnu::target("avx2")]] inline __m256i CentreMissed8(const __m256i x[3], const __m256i y[3], __m256i spanX, __m256i spanY,
                                                    const __m256i box[4], __m256i swapped) {
    const __m256i within = _mm256_set1_epi32(2 * kSub);
    const __m256i one = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi32(box[0], box[1]), _mm256_cmpeq_epi32(box[2], box[3])),
        _mm256_and_si256(_mm256_cmpgt_epi32(within, spanX), _mm256_cmpgt_epi32(within, spanY)));
    if (_mm256_testz_si256(one, one)) return one;
    const __m256i px = _mm256_add_epi32(_mm256_slli_epi32(box[0], kSubBits), _mm256_set1_epi32(kSub / 2));
    const __m256i py = _mm256_add_epi32(_mm256_slli_epi32(box[2], kSubBits), _mm256_set1_epi32(kSub / 2));
    // Raster order: a, then b and c, exchanged in the swapped lanes.
    const __m256i rx[3] = {x[0], _mm256_blendv_epi8(x[1], x[2], swapped), _mm256_blendv_epi8(x[2], x[1], swapped)};
    const __m256i ry[3] = {y[0], _mm256_blendv_epi8(y[1], y[2], swapped), _mm256_blendv_epi8(y[2], y[1], swapped)};
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    __m256i any = zero;
    for (int k = 0; k < 3; ++k) {
        // Edge k runs from corner k + 1 to corner k + 2.
        const int j = (k + 1) % 3, l = (k + 2) % 3;
        const __m256i dx = _mm256_sub_epi32(rx[l], rx[j]), dy = _mm256_sub_epi32(ry[l], ry[j]);
        const __m256i e = _mm256_sub_epi32(_mm256_mullo_epi32(dx, _mm256_sub_epi32(py, ry[j])),
                                           _mm256_mullo_epi32(dy, _mm256_sub_epi32(px, rx[j])));
        any = _mm256_or_si256(any, _mm256_add_epi32(e, _mm256_xor_si256(TopLeft(dx, dy), ones)));
    }
    return _mm256_and_si256(one, _mm256_cmpgt_epi32(zero, any));
}

const bool kCpuHasAvx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
const bool kCpuHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

bool gWideBoxLanes = true;
bool gWideVertexLanes = true;
bool gSmallBoxLanes = true;
bool gEightTriangleLanes = true;
size_t gVertexBlock = 4096;

// The packed part of the vertex stage in perspective, four vertices at a time
// in 256-bit lanes: the two-lane path's double operations, lane by lane (they
// round as the single ones do). Returns the first vertex it left.
template <class Lane, class Done, class Four>
int FrameRenderer::Impl::FourAtATime(const TriangleSet& s, bool corners, bool pairLight, bool shadeEach, const Matrix4& m,
                                     const double (&nm)[3][3], int b, int e, Lane& lane, Done& done, Four* four) const {
    __m256d M[3][4], N[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) M[r][c] = _mm256_set1_pd(m.m[r][c]);
        for (int c = 0; c < 3; ++c) N[r][c] = _mm256_set1_pd(nm[r][c]);
    }
    const __m256d vsx = _mm256_set1_pd(sx), vsy = _mm256_set1_pd(sy), scale = _mm256_set1_pd(depthScale),
                  offset = _mm256_set1_pd(depthOffset), w = _mm256_set1_pd(double(width)), h = _mm256_set1_pd(double(height));
    const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5), guard = _mm256_set1_pd(kGuard),
                  sub = _mm256_set1_pd(double(kSub)), one = _mm256_set1_pd(1.0), sign = _mm256_set1_pd(-0.0),
                  inf = _mm256_set1_pd(std::numeric_limits<double>::infinity());
    const float* pos = s.positions.data();
    const float* vn = s.vertexNormals.data();
    const bool hasNormals = !s.IsPolygonSet() && s.vertexNormals.size() == s.PointCount() * 3;
    int i = b;
    for (; i + 3 < e; i += 4) {
        uint32_t p[4];
        for (int l = 0; l < 4; ++l) p[l] = corners ? s.indices[i + l] : static_cast<uint32_t>(i + l);
        __m256d x, y, z;
        if (corners) x = Quad(pos, p, 0), y = Quad(pos, p, 1), z = Quad(pos, p, 2);
        else Triples4(pos + size_t(i) * 3, x, y, z);
        const __m256d ex = Row4(M[0], x, y, z), ey = Row4(M[1], x, y, z), ez = Row4(M[2], x, y, z);
        const __m256d cx = _mm256_mul_pd(vsx, ex), cy = _mm256_mul_pd(vsy, ey);
        const __m256d cw = _mm256_xor_pd(ez, sign);  // -ez
        const __m256d cz = _mm256_sub_pd(_mm256_mul_pd(scale, cw), offset);
        const __m256d gw = _mm256_mul_pd(guard, cw);
        const int o1 = Below(_mm256_add_pd(cx, gw), zero), o2 = Below(_mm256_sub_pd(gw, cx), zero);
        const int o4 = Below(_mm256_add_pd(cy, gw), zero), o8 = Below(_mm256_sub_pd(gw, cy), zero);
        const int o16 = Below(cz, zero), o32 = Below(_mm256_sub_pd(cw, cz), zero);
        const __m256d iw = _mm256_div_pd(one, cw);
        const __m256d px = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(cx, iw), half), half), w);
        const __m256d py = _mm256_mul_pd(_mm256_sub_pd(half, _mm256_mul_pd(_mm256_mul_pd(cy, iw), half)), h);
        double pxs[4], pys[4], zs[4], iws[4], exs[4], eys[4], ezs[4], nxs[4] = {}, nys[4] = {}, nzs[4] = {};
        _mm256_storeu_pd(pxs, _mm256_mul_pd(px, sub));
        _mm256_storeu_pd(pys, _mm256_mul_pd(py, sub));
        _mm256_storeu_pd(zs, _mm256_mul_pd(cz, iw));
        _mm256_storeu_pd(iws, iw);
        _mm256_storeu_pd(exs, ex), _mm256_storeu_pd(eys, ey), _mm256_storeu_pd(ezs, ez);
        if (hasNormals) {
            __m256d a, bb, c;
            if (corners) a = Quad(vn, p, 0), bb = Quad(vn, p, 1), c = Quad(vn, p, 2);
            else Triples4(vn + size_t(i) * 3, a, bb, c);
            const __m256d nx = NormalRow4(N[0], a, bb, c), ny = NormalRow4(N[1], a, bb, c), nz = NormalRow4(N[2], a, bb, c);
            const __m256d len = _mm256_sqrt_pd(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz)));
            const __m256d ok = _mm256_and_pd(_mm256_cmp_pd(len, zero, _CMP_GT_OQ), _mm256_cmp_pd(len, inf, _CMP_LT_OQ));
            _mm256_storeu_pd(nxs, _mm256_and_pd(ok, _mm256_div_pd(nx, len)));
            _mm256_storeu_pd(nys, _mm256_and_pd(ok, _mm256_div_pd(ny, len)));
            _mm256_storeu_pd(nzs, _mm256_and_pd(ok, _mm256_div_pd(nz, len)));
        }
        float lit[3][4] = {};
        if (pairLight) {
            const __m256d nx = _mm256_loadu_pd(nxs), ny = _mm256_loadu_pd(nys), nz = _mm256_loadu_pd(nzs);
            __m128 sum[3];
            for (int c = 0; c < 3; ++c) sum[c] = _mm_set1_ps(ambient[c]);
            for (const ELight& l : lights) {
                const __m256d d = _mm256_add_pd(
                    _mm256_add_pd(_mm256_mul_pd(nx, _mm256_set1_pd(l.dir.x)), _mm256_mul_pd(ny, _mm256_set1_pd(l.dir.y))),
                    _mm256_mul_pd(nz, _mm256_set1_pd(l.dir.z)));
                const int on = _mm256_movemask_pd(_mm256_cmp_pd(d, zero, _CMP_GT_OQ));  // not for d <= 0 or NaN
                if (!on) continue;
                const __m128 lanes =
                    _mm_castsi128_ps(_mm_set_epi32(-(on >> 3 & 1), -(on >> 2 & 1), -(on >> 1 & 1), -(on & 1)));
                for (int c = 0; c < 3; ++c) {
                    const __m128 add = _mm_add_ps(sum[c], _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_set1_pd(double(l.col[c])), d)));
                    sum[c] = _mm_blendv_ps(sum[c], add, lanes);
                }
            }
            for (int c = 0; c < 3; ++c) _mm_storeu_ps(lit[c], sum[c]);
        }
        // The narrowing in lanes too: RoundHalfAway of pixels x 256 below 2^30
        // (the guard band's), where truncation to 32 bits is the 64-bit one;
        // any other lane, or a lane lit by Shade, is stored by lane().
        const __m256d fxd = _mm256_loadu_pd(pxs), fyd = _mm256_loadu_pd(pys);
        const __m256d limit = _mm256_set1_pd(double(1 << 30));
        const __m256d abs = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
        const int near = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(fxd, abs), limit, _CMP_LT_OQ),
                                                          _mm256_cmp_pd(_mm256_and_pd(fyd, abs), limit, _CMP_LT_OQ)));
        alignas(16) int32_t fxs[4], fys[4];
        alignas(16) float zf[4], iwf[4], exf[4], eyf[4], ezf[4], nxf[4], nyf[4], nzf[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(fxs), RoundHalfAway4(fxd));
        _mm_store_si128(reinterpret_cast<__m128i*>(fys), RoundHalfAway4(fyd));
        _mm_store_ps(zf, _mm256_cvtpd_ps(_mm256_loadu_pd(zs)));
        _mm_store_ps(iwf, _mm256_cvtpd_ps(iw));
        _mm_store_ps(exf, _mm256_cvtpd_ps(ex)), _mm_store_ps(eyf, _mm256_cvtpd_ps(ey)), _mm_store_ps(ezf, _mm256_cvtpd_ps(ez));
        _mm_store_ps(nxf, _mm256_cvtpd_ps(_mm256_loadu_pd(nxs)));
        _mm_store_ps(nyf, _mm256_cvtpd_ps(_mm256_loadu_pd(nys)));
        _mm_store_ps(nzf, _mm256_cvtpd_ps(_mm256_loadu_pd(nzs)));
        // The four lanes' clip bits at once, one byte a lane.
        const uint32_t outs = kLaneBytes[o1] | kLaneBytes[o2] << 1 | kLaneBytes[o4] << 2 | kLaneBytes[o8] << 3 |
                              kLaneBytes[o16] << 4 | kLaneBytes[o32] << 5;
        // Four lanes that done() would store, stored at once: each narrowed
        // above or outside a clip plane.
        if (four && !shadeEach && ((o1 | o2 | o4 | o8 | o16 | o32) | near) == 15) {
            (*four)(i, _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(outs))),
                    _mm_load_si128(reinterpret_cast<const __m128i*>(fxs)), _mm_load_si128(reinterpret_cast<const __m128i*>(fys)),
                    _mm_load_ps(zf), _mm_load_ps(exf), _mm_load_ps(eyf), _mm_load_ps(ezf), _mm_load_ps(nxf), _mm_load_ps(nyf),
                    _mm_load_ps(nzf), _mm_loadu_ps(lit[0]), _mm_loadu_ps(lit[1]), _mm_loadu_ps(lit[2]));
            continue;
        }
        for (int l = 0; l < 4; ++l) {
            const uint8_t out = static_cast<uint8_t>(outs >> (8 * l));
            if (shadeEach || (out == 0 && !(near >> l & 1)))
                lane(i + l, p[l], out, pxs[l], pys[l], zs[l], iws[l], exs[l], eys[l], ezs[l], nxs[l], nys[l], nzs[l],
                     lit[0][l], lit[1][l], lit[2][l]);
            else
                done(i + l, p[l], out, fxs[l], fys[l], zf[l], iwf[l], exf[l], eyf[l], ezf[l], nxf[l], nyf[l], nzf[l],
                     lit[0][l], lit[1][l], lit[2][l]);
        }
    }
    return i;
}

template <class Drive>
void FrameRenderer::Impl::VertexStage(Item& it, size_t base, Drive&& drive) {
    const TriangleSet& s = *it.set;
    const bool corners = s.IsPolygonSet() && it.hasUV;
    const size_t n = corners ? s.TriangleCount() * 3 : s.PointCount();
    // Geometry to eye: the view, the pass's transform and the set's origin, in double.
    Matrix4 toOrigin;
    toOrigin.m[0][3] = s.origin.x, toOrigin.m[1][3] = s.origin.y, toOrigin.m[2][3] = s.origin.z;
    const Matrix4 m = viewRot * it.state.transform * toOrigin;
    // Normals: the inverse transpose of the linear part.
    double nm[3][3];
    {
        const double(*a)[4] = m.m;
        const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
                     c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
        const double c10 = a[0][2] * a[2][1] - a[0][1] * a[2][2], c11 = a[0][0] * a[2][2] - a[0][2] * a[2][0],
                     c12 = a[0][1] * a[2][0] - a[0][0] * a[2][1];
        const double c20 = a[0][1] * a[1][2] - a[0][2] * a[1][1], c21 = a[0][2] * a[1][0] - a[0][0] * a[1][2],
                     c22 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        const double cof[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) nm[r][c] = cof[r][c];
    }
    const int model = int(it.state.model);
    // One vertex, all in double.
    auto one = [&](int i) {
            const uint32_t p = corners ? s.indices[i] : static_cast<uint32_t>(i);
            const double x = s.positions[p * 3], y = s.positions[p * 3 + 1], z = s.positions[p * 3 + 2];
            const double ex = m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3];
            const double ey = m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3];
            const double ez = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3];
            SVert v{};  // filled here, stored once (stores through its byte field would reload the frame's values)
            SCold cv{};
            SNorm nv{};
            v.ex = static_cast<float>(ex), v.ey = static_cast<float>(ey), v.ez = static_cast<float>(ez);
            double cx, cy, cz, cw;
            Project(ex, ey, ez, cx, cy, cz, cw);
            v.out = OutCode(cx, cy, cz, cw);
            if (v.out == 0) ToScreen(cx, cy, cz, cw, v, cv.invw);
            V3 nn{0, 0, 0};
            if (it.hasNormals) {
                const double a = s.vertexNormals[p * 3], bb = s.vertexNormals[p * 3 + 1], c = s.vertexNormals[p * 3 + 2];
                nn = Normalized(V3{nm[0][0] * a + nm[0][1] * bb + nm[0][2] * c, nm[1][0] * a + nm[1][1] * bb + nm[1][2] * c,
                                   nm[2][0] * a + nm[2][1] * bb + nm[2][2] * c});
            }
            nv.nx = static_cast<float>(nn.x), nv.ny = static_cast<float>(nn.y), nv.nz = static_cast<float>(nn.z);
            float irr[3] = {1, 1, 1}, spec[3] = {0, 0, 0};
            if (it.vertexLit) Shade(nn, V3{ex, ey, ez}, model, irr, spec);
            v.ir = irr[0], v.ig = irr[1], v.ib = irr[2];
            cv.sr = spec[0], cv.sg = spec[1], cv.sb = spec[2];
            if (it.hasUV) {
                const float* uv = corners ? &s.uv[size_t(i) * 2] : &s.uv[size_t(p) * 2];
                cv.u = uv[0], cv.v = uv[1];
            } else {
                cv.u = cv.v = 0;
            }
            verts[base + i] = v;
            screenX[base + i] = v.out ? kNoScreen : v.fx, screenY[base + i] = v.fy;
            if (it.cold) coldVerts[base + i] = cv;
            if (it.normals) normVerts[base + i] = nv;
    };
    // In perspective, two vertices at a time: packed double operations round
    // exactly as the single ones, and the two vertices' divisions and square
    // roots overlap.
    // Lambert light from directional lights alone is worked out for both
    // vertices of a pair at once, in the same double and float operations.
    const bool pairLight = it.vertexLit && model == int(IlluminationModel::kLambert) && !pointLights;
    // The frame's values in both lanes, made once.
    struct Both {
        __m128d m[3][4], nm[3][3], sx, sy, depthScale, depthOffset, width, height;
    } both;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) both.m[r][c] = _mm_set1_pd(m.m[r][c]);
        for (int c = 0; c < 3; ++c) both.nm[r][c] = _mm_set1_pd(nm[r][c]);
    }
    both.sx = _mm_set1_pd(sx), both.sy = _mm_set1_pd(sy);
    both.depthScale = _mm_set1_pd(depthScale), both.depthOffset = _mm_set1_pd(depthOffset);
    both.width = _mm_set1_pd(double(width)), both.height = _mm_set1_pd(double(height));
    // One vertex of the packed stages, stored as `one` stores it.
    auto lane = [&](int i, uint32_t p, uint8_t out, double px, double py, double z, double iw, double ex, double ey, double ez,
                    double nx, double ny, double nz, float litR, float litG, float litB) {
        SVert v{};
        SCold cv{};
        SNorm nv{};
        v.ex = static_cast<float>(ex), v.ey = static_cast<float>(ey), v.ez = static_cast<float>(ez);
        v.out = out;
        if (v.out == 0) {
            v.fx = static_cast<int32_t>(RoundHalfAway(px));
            v.fy = static_cast<int32_t>(RoundHalfAway(py));
            v.z = static_cast<float>(z);
            cv.invw = static_cast<float>(iw);
        }
        const V3 nn{nx, ny, nz};
        nv.nx = static_cast<float>(nn.x), nv.ny = static_cast<float>(nn.y), nv.nz = static_cast<float>(nn.z);
        float irr[3] = {1, 1, 1}, spec[3] = {0, 0, 0};
        if (pairLight) irr[0] = litR, irr[1] = litG, irr[2] = litB;
        else if (it.vertexLit) Shade(nn, V3{ex, ey, ez}, model, irr, spec);
        v.ir = irr[0], v.ig = irr[1], v.ib = irr[2];
        cv.sr = spec[0], cv.sg = spec[1], cv.sb = spec[2];
        if (it.hasUV) {
            const float* uv = corners ? &s.uv[size_t(i) * 2] : &s.uv[size_t(p) * 2];
            cv.u = uv[0], cv.v = uv[1];
        }
        verts[base + i] = v;
        screenX[base + i] = v.out ? kNoScreen : v.fx, screenY[base + i] = v.fy;
        if (it.cold) coldVerts[base + i] = cv;
        if (it.normals) normVerts[base + i] = nv;
    };
    // The same from values narrowed already, for a vertex that Shade does not light.
    auto done = [&](int i, uint32_t p, uint8_t out, int32_t fx, int32_t fy, float z, float invw, float ex, float ey, float ez,
                    float nx, float ny, float nz, float litR, float litG, float litB) {
        SVert v{};
        SCold cv{};
        v.ex = ex, v.ey = ey, v.ez = ez;
        v.out = out;
        if (out == 0) v.fx = fx, v.fy = fy, v.z = z, cv.invw = invw;
        if (pairLight) v.ir = litR, v.ig = litG, v.ib = litB;
        else v.ir = v.ig = v.ib = 1;
        if (it.hasUV) {
            const float* uv = corners ? &s.uv[size_t(i) * 2] : &s.uv[size_t(p) * 2];
            cv.u = uv[0], cv.v = uv[1];
        }
        verts[base + i] = v;
        screenX[base + i] = out ? kNoScreen : fx, screenY[base + i] = v.fy;
        if (it.cold) coldVerts[base + i] = cv;
        if (it.normals) normVerts[base + i] = SNorm{nx, ny, nz};
    };
    // Four vertices as done() stores them, from lanes (the items without SCold).
    auto four = [&](int i, __m128i out, __m128i fx, __m128i fy, __m128 z, __m128 ex, __m128 ey, __m128 ez, __m128 nx,
                    __m128 ny, __m128 nz, __m128 litR, __m128 litG, __m128 litB) {
        const __m128i in = _mm_cmpeq_epi32(out, _mm_setzero_si128());
        fx = _mm_and_si128(fx, in), fy = _mm_and_si128(fy, in);
        // Each record's first four words, then its light and ex, then ey and ez.
        __m128 r0 = _mm_castsi128_ps(fx), r1 = _mm_castsi128_ps(fy), r2 = _mm_and_ps(z, _mm_castsi128_ps(in)),
               r3 = _mm_castsi128_ps(out);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 unlit = _mm_set1_ps(1.0f);
        __m128 q0 = pairLight ? litB : unlit, q1 = pairLight ? litG : unlit, q2 = pairLight ? litR : unlit, q3 = ex;
        _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
        const __m128 lo = _mm_unpacklo_ps(ey, ez), hi = _mm_unpackhi_ps(ey, ez);
        static_assert(sizeof(SVert) == 40 && offsetof(SVert, ib) == 16 && offsetof(SVert, ey) == 32);
        char* v = reinterpret_cast<char*>(&verts[base + i]);
        const __m128 first[4] = {r0, r1, r2, r3}, light[4] = {q0, q1, q2, q3};
        for (int l = 0; l < 4; ++l) {
            _mm_storeu_ps(reinterpret_cast<float*>(v + 40 * l), first[l]);
            _mm_storeu_ps(reinterpret_cast<float*>(v + 40 * l + 16), light[l]);
        }
        _mm_storel_pi(reinterpret_cast<__m64*>(v + 32), lo), _mm_storeh_pi(reinterpret_cast<__m64*>(v + 72), lo);
        _mm_storel_pi(reinterpret_cast<__m64*>(v + 112), hi), _mm_storeh_pi(reinterpret_cast<__m64*>(v + 152), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&screenX[base + i]),
                         _mm_or_si128(fx, _mm_andnot_si128(in, _mm_set1_epi32(kNoScreen))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&screenY[base + i]), fy);
        if (it.normals) {
            // Three words a record, each store's last word written over by the next.
            __m128 n0 = nx, n1 = ny, n2 = nz, n3 = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(n0, n1, n2, n3);
            static_assert(sizeof(SNorm) == 12);
            float* n = &normVerts[base + i].nx;
            _mm_storeu_ps(n, n0), _mm_storeu_ps(n + 3, n1), _mm_storeu_ps(n + 6, n2);
            _mm_storel_pi(reinterpret_cast<__m64*>(n + 9), n3), _mm_store_ss(n + 11, _mm_movehl_ps(n3, n3));
        }
    };
    auto two = [&](int i) {
        uint32_t p[2];
        for (int l = 0; l < 2; ++l) p[l] = corners ? s.indices[i + l] : static_cast<uint32_t>(i + l);
        const float* pos = s.positions.data();
        auto pair = [](const float* a, const float* b) { return _mm_set_pd(double(*b), double(*a)); };
        auto row = [](const __m128d* r, __m128d x, __m128d y, __m128d z) {
            return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(r[0], x), _mm_mul_pd(r[1], y)), _mm_mul_pd(r[2], z)), r[3]);
        };
        const __m128d x = pair(pos + p[0] * 3, pos + p[1] * 3), y = pair(pos + p[0] * 3 + 1, pos + p[1] * 3 + 1),
                      z = pair(pos + p[0] * 3 + 2, pos + p[1] * 3 + 2);
        const __m128d ex = row(both.m[0], x, y, z), ey = row(both.m[1], x, y, z), ez = row(both.m[2], x, y, z);
        // Project, as in perspective.
        const __m128d zero = _mm_setzero_pd();
        const __m128d cx = _mm_mul_pd(both.sx, ex), cy = _mm_mul_pd(both.sy, ey);
        const __m128d cw = _mm_xor_pd(ez, _mm_set1_pd(-0.0));  // -ez
        const __m128d cz = _mm_sub_pd(_mm_mul_pd(both.depthScale, cw), both.depthOffset);
        const __m128d gw = _mm_mul_pd(_mm_set1_pd(kGuard), cw);
        const int o1 = _mm_movemask_pd(_mm_cmplt_pd(_mm_add_pd(cx, gw), zero));
        const int o2 = _mm_movemask_pd(_mm_cmplt_pd(_mm_sub_pd(gw, cx), zero));
        const int o4 = _mm_movemask_pd(_mm_cmplt_pd(_mm_add_pd(cy, gw), zero));
        const int o8 = _mm_movemask_pd(_mm_cmplt_pd(_mm_sub_pd(gw, cy), zero));
        const int o16 = _mm_movemask_pd(_mm_cmplt_pd(cz, zero));
        const int o32 = _mm_movemask_pd(_mm_cmplt_pd(_mm_sub_pd(cw, cz), zero));
        // ToScreen's arithmetic.
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d iw = _mm_div_pd(_mm_set1_pd(1.0), cw);
        const __m128d px = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(cx, iw), half), half), both.width);
        const __m128d py = _mm_mul_pd(_mm_sub_pd(half, _mm_mul_pd(_mm_mul_pd(cy, iw), half)), both.height);
        const __m128d sub = _mm_set1_pd(double(kSub));
        double pxs[2], pys[2], zs[2], iws[2], exs[2], eys[2], ezs[2];
        _mm_storeu_pd(pxs, _mm_mul_pd(px, sub));
        _mm_storeu_pd(pys, _mm_mul_pd(py, sub));
        _mm_storeu_pd(zs, _mm_mul_pd(cz, iw));
        _mm_storeu_pd(iws, iw);
        _mm_storeu_pd(exs, ex), _mm_storeu_pd(eys, ey), _mm_storeu_pd(ezs, ez);
        // The normals, as Normalized does.
        double nxs[2] = {0, 0}, nys[2] = {0, 0}, nzs[2] = {0, 0};
        if (it.hasNormals) {
            const float* vn = s.vertexNormals.data();
            const __m128d a = pair(vn + p[0] * 3, vn + p[1] * 3), bb = pair(vn + p[0] * 3 + 1, vn + p[1] * 3 + 1),
                          c = pair(vn + p[0] * 3 + 2, vn + p[1] * 3 + 2);
            auto nrow = [&](const __m128d* r) {
                return _mm_add_pd(_mm_add_pd(_mm_mul_pd(r[0], a), _mm_mul_pd(r[1], bb)), _mm_mul_pd(r[2], c));
            };
            const __m128d nx = nrow(both.nm[0]), ny = nrow(both.nm[1]), nz = nrow(both.nm[2]);
            const __m128d len = _mm_sqrt_pd(
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz)));
            const __m128d ok = _mm_and_pd(_mm_cmpgt_pd(len, zero),
                                          _mm_cmplt_pd(len, _mm_set1_pd(std::numeric_limits<double>::infinity())));
            _mm_storeu_pd(nxs, _mm_and_pd(ok, _mm_div_pd(nx, len)));
            _mm_storeu_pd(nys, _mm_and_pd(ok, _mm_div_pd(ny, len)));
            _mm_storeu_pd(nzs, _mm_and_pd(ok, _mm_div_pd(nz, len)));
        }
        float lit[3][4] = {};  // per colour, the two vertices' light (pairLight)
        if (pairLight) {
            const __m128d nx = _mm_loadu_pd(nxs), ny = _mm_loadu_pd(nys), nz = _mm_loadu_pd(nzs);
            __m128 sum[3];
            for (int c = 0; c < 3; ++c) sum[c] = _mm_set1_ps(ambient[c]);
            for (const ELight& l : lights) {
                const __m128d d = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, _mm_set1_pd(l.dir.x)), _mm_mul_pd(ny, _mm_set1_pd(l.dir.y))),
                                             _mm_mul_pd(nz, _mm_set1_pd(l.dir.z)));
                const int on = _mm_movemask_pd(_mm_cmpgt_pd(d, zero));  // not for d <= 0 or NaN
                if (!on) continue;
                const __m128 lanes = _mm_castsi128_ps(_mm_set_epi32(0, 0, -(on >> 1 & 1), -(on & 1)));
                for (int c = 0; c < 3; ++c) {
                    const __m128 add = _mm_add_ps(sum[c], _mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(double(l.col[c])), d)));
                    sum[c] = _mm_or_ps(_mm_and_ps(lanes, add), _mm_andnot_ps(lanes, sum[c]));
                }
            }
            for (int c = 0; c < 3; ++c) _mm_storeu_ps(lit[c], sum[c]);
        }
        for (int l = 0; l < 2; ++l)
            lane(i + l, p[l], OutBits(o1, o2, o4, o8, o16, o32, l), pxs[l], pys[l], zs[l], iws[l], exs[l], eys[l], ezs[l],
                 nxs[l], nys[l], nzs[l], lit[0][l], lit[1][l], lit[2][l]);
    };
    auto range = [&](int b, int e) {
        int i = b;
        if (!ortho) {
            if (kCpuHasAvx && gWideVertexLanes)
                i = FourAtATime(s, corners, pairLight, it.vertexLit && !pairLight, m, nm, b, e, lane, done,
                                it.cold ? nullptr : &four);
            for (; i + 1 < e; i += 2) two(i);
        }
        for (; i < e; ++i) one(i);
    };
    drive(range, static_cast<int>(n));
}

void FrameRenderer::Impl::Bin(std::vector<std::vector<uint32_t>>& bins, uint32_t index, int32_t row0,
                              int32_t row1) const {
    const int lo = std::max(0, row0) / kBandRows;
    const int hi = std::min(height - 1, row1) / kBandRows;
    for (int b = lo; b <= hi && b < static_cast<int>(bins.size()); ++b) bins[b].push_back(index);
}

// Facing from eye space: the front winds counter-clockwise seen from the eye.
bool FrameRenderer::Impl::BackFacing(const SVert& a, const SVert& b, const SVert& c) const {
    const V3 n = Cross(V3{b.ex - a.ex, b.ey - a.ey, b.ez - a.ez}, V3{c.ex - a.ex, c.ey - a.ey, c.ez - a.ez});
    const double facing = ortho ? n.z : -Dot(n, V3{a.ex, a.ey, a.ez});
    return facing < 0;
}

// BackFacing in lanes, the same operations on the same values: the corners'
// differences in float, the rest in double.
bool FrameRenderer::Impl::BackFacingLanes(const SVert& a, const SVert& b, const SVert& c) const {
    // Lanes 1 to 3: x, y, z (lane 0 is the red light, not used).
    static_assert(offsetof(SVert, ex) == offsetof(SVert, ir) + 4 && offsetof(SVert, ez) + 4 == sizeof(SVert));
    const __m128 pa = _mm_loadu_ps(&a.ir);
    const __m256d u = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(&b.ir), pa));
    const __m256d w = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(&c.ir), pa));
    // Lane i + 1 of the cross product: u[i + 1] w[i + 2] - u[i + 2] w[i + 1].
    constexpr int kNext = _MM_SHUFFLE(1, 3, 2, 0), kAfter = _MM_SHUFFLE(2, 1, 3, 0);
    const __m256d n = _mm256_sub_pd(_mm256_mul_pd(_mm256_permute4x64_pd(u, kNext), _mm256_permute4x64_pd(w, kAfter)),
                                    _mm256_mul_pd(_mm256_permute4x64_pd(u, kAfter), _mm256_permute4x64_pd(w, kNext)));
    const __m128d nz = _mm256_extractf128_pd(n, 1);
    if (ortho) return _mm_comilt_sd(_mm_unpackhi_pd(nz, nz), _mm_setzero_pd());
    // -(n.x a.x + n.y a.y + n.z a.z) < 0, added in that order.
    const __m256d p = _mm256_mul_pd(n, _mm256_cvtps_pd(pa));
    const __m128d pxy = _mm256_castpd256_pd128(p), pz = _mm256_extractf128_pd(p, 1);
    const __m128d dot = _mm_add_sd(_mm_add_sd(_mm_unpackhi_pd(pxy, pxy), pz), _mm_unpackhi_pd(pz, pz));
    return _mm_comilt_sd(_mm_xor_pd(dot, _mm_set_sd(-0.0)), _mm_setzero_pd());
}

// A triangle with a pixel centre in its box: drawn at once by one thread,
// kept and binned by its rows otherwise.
void FrameRenderer::Impl::EmitTriangle(Chunk& ch, const uint32_t v[3], const SVert& a, const SVert& b, const SVert& c,
                                       const float diffuse[3], int8_t back) {
    // The box's columns first: about half of a big terrain's triangles hold
    // no pixel centre, and many of them fall between two columns.
    PixelBox box;
    CentreSpan(a.fx, b.fx, c.fx, width, box.xs, box.xe);
    if (box.xs > box.xe) return;
    CentreSpan(a.fy, b.fy, c.fy, height, box.ys, box.ye);
    if (box.ys > box.ye) return;
    EmitBoxed(ch, v, a, b, c, diffuse, back, box);
}

// EmitTriangle once the box is known to hold a pixel centre.
void FrameRenderer::Impl::EmitBoxed(Chunk& ch, const uint32_t v[3], const SVert& a, const SVert& b, const SVert& c,
                                    const float diffuse[3], int8_t back, const PixelBox& box) {
    const int64_t area = int64_t(b.fx - a.fx) * (c.fy - a.fy) - int64_t(b.fy - a.fy) * (c.fx - a.fx);
    if (area == 0) return;
    EmitSorted(ch, v, a, b, c, diffuse, back, box, area < 0);
}

// EmitBoxed once the area is known not to be 0, and its sign (swapped: below 0).
void FrameRenderer::Impl::EmitSorted(Chunk& ch, const uint32_t v[3], const SVert& a, const SVert& b, const SVert& c,
                                     const float diffuse[3], int8_t back, const PixelBox& box, bool swapped) {
    const SVert &q1 = swapped ? c : b, &q2 = swapped ? b : c;
    const int32_t rx[3] = {a.fx, q1.fx, q2.fx}, ry[3] = {a.fy, q1.fy, q2.fy};
    // Most triangles of a big terrain reach one pixel centre at most: one
    // that misses it draws nothing (and is not kept; RasterCentre tests it
    // first when the triangle is drawn at once).
    const bool centre = box.xs == box.xe && box.ys == box.ye;
    if (centre && !(drawNow && items[ch.item].centreAlone) &&
        !Edges(rx, ry).Inside(rx, ry, int64_t(box.xs) * kSub + kSub / 2, int64_t(box.ys) * kSub + kSub / 2))
        return;
    STri t{{rx[0], rx[1], rx[2]}, {ry[0], ry[1], ry[2]}, {a.z, q1.z, q2.z}, {v[0], v[1], v[2]},
           {diffuse[0], diffuse[1], diffuse[2]}, ch.item, back, static_cast<uint8_t>(swapped)};
    if (drawNow) {
        if (centre && items[ch.item].centreAlone)
            RasterCentre(ch, t, box.xs, box.ys, drawNow, drawNowStride);
        else
            RasterTriangle(ch, t, box, drawNow, drawNowStride);
        return;
    }
    ch.tris.push_back(t);
    Bin(ch.triBins, static_cast<uint32_t>(ch.tris.size() - 1), box.ys, box.ye);
}

void FrameRenderer::Impl::ClipTriangle(Chunk& ch, const uint32_t v[3], const float diffuse[3], bool back) {
    ClipVert poly[2][12];
    int n = 3;
    for (int k = 0; k < 3; ++k) {
        const SVert& s = verts[v[k]];
        const SCold& o = Cold(ch, v[k]);
        ClipVert& c = poly[0][k];
        c.ex = s.ex, c.ey = s.ey, c.ez = s.ez;
        Project(c.ex, c.ey, c.ez, c.cx, c.cy, c.cz, c.cw);
        const SNorm& nv = Norm(ch, v[k]);
        c.nx = nv.nx, c.ny = nv.ny, c.nz = nv.nz;
        c.ir = s.ir, c.ig = s.ig, c.ib = s.ib, c.sr = o.sr, c.sg = o.sg, c.sb = o.sb;
        c.u = o.u, c.v = o.v;
    }
    int cur = 0;
    for (int plane = 0; plane < 6 && n > 0; ++plane) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVert& p = poly[cur][i];
            const ClipVert& q = poly[cur][(i + 1) % n];
            const double dp = PlaneDistance(p, plane), dq = PlaneDistance(q, plane);
            if (dp >= 0) poly[1 - cur][m++] = p;
            if ((dp >= 0) != (dq >= 0)) poly[1 - cur][m++] = Lerp(p, q, dp / (dp - dq));
        }
        cur = 1 - cur;
        n = m;
    }
    if (n < 3) return;
    const uint32_t first = kExtra | static_cast<uint32_t>(ch.extra.size());
    for (int i = 0; i < n; ++i) {
        const ClipVert& c = poly[cur][i];
        SVert s{};
        SCold o{};
        ToScreen(c.cx, c.cy, std::clamp(c.cz, 0.0, c.cw), c.cw, s, o.invw);
        s.ex = float(c.ex), s.ey = float(c.ey), s.ez = float(c.ez);
        const SNorm nv{float(c.nx), float(c.ny), float(c.nz)};
        s.ir = float(c.ir), s.ig = float(c.ig), s.ib = float(c.ib);
        o.sr = float(c.sr), o.sg = float(c.sg), o.sb = float(c.sb);
        o.u = float(c.u), o.v = float(c.v);
        ch.extra.push_back(s);
        ch.extraCold.push_back(o);
        ch.extraNorm.push_back(nv);
    }
    for (int i = 1; i + 1 < n; ++i) {
        const uint32_t t[3] = {first, first + i, first + i + 1};
        EmitTriangle(ch, t, Vert(ch, t[0]), Vert(ch, t[1]), Vert(ch, t[2]), diffuse, static_cast<int8_t>(back));
    }
}

uint32_t FrameRenderer::Impl::FlatPixel(const Item& it, const uint32_t v[3], const float diffuse[3],
                                        bool flipped) const {
    const SVert &a = verts[v[0]], &b = verts[v[1]], &c = verts[v[2]];
    V3 n = Normalized(Cross(V3{b.ex - a.ex, b.ey - a.ey, b.ez - a.ez}, V3{c.ex - a.ex, c.ey - a.ey, c.ez - a.ez}));
    if (flipped) n = {-n.x, -n.y, -n.z};
    const V3 p{(a.ex + b.ex + c.ex) / 3.0, (a.ey + b.ey + c.ey) / 3.0, (a.ez + b.ez + c.ez) / 3.0};
    float irr[3], spec[3];
    Shade(n, p, int(it.state.model), irr, spec);
    return PackColor(diffuse[0] * irr[0] + spec[0], diffuse[1] * irr[1] + spec[1], diffuse[2] * irr[2] + spec[2]);
}

void FrameRenderer::Impl::EmitEdges(Chunk& ch, const uint32_t v[3], uint32_t pixel) {
    const Item& it = items[ch.item];
    if (it.state.fill == 2) {
        for (int k = 0; k < 3; ++k) {
            const SVert& s = verts[v[k]];
            if (s.out) continue;
            const int x = s.fx >> kSubBits, y = s.fy >> kSubBits;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            if (drawNow) {
                DrawPoint(SPoint{x, y, s.z, pixel}, drawNow, drawNowStride);
                continue;
            }
            ch.points.push_back(SPoint{x, y, s.z, pixel});
            ch.pointBins[y / kBandRows].push_back(static_cast<uint32_t>(ch.points.size() - 1));
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        ClipVert p[2];
        for (int e = 0; e < 2; ++e) {
            const SVert& s = verts[v[(k + e) % 3]];
            p[e].ex = s.ex, p[e].ey = s.ey, p[e].ez = s.ez;
            Project(s.ex, s.ey, s.ez, p[e].cx, p[e].cy, p[e].cz, p[e].cw);
        }
        double t0 = 0, t1 = 1;
        bool visible = true;
        for (int plane = 0; plane < 6 && visible; ++plane) {
            const double d0 = PlaneDistance(p[0], plane), d1 = PlaneDistance(p[1], plane);
            if (d0 < 0 && d1 < 0) visible = false;
            else if (d0 < 0) t0 = std::max(t0, d0 / (d0 - d1));
            else if (d1 < 0) t1 = std::min(t1, d0 / (d0 - d1));
        }
        if (!visible || t0 > t1) continue;
        const ClipVert a = Lerp(p[0], p[1], t0), b = Lerp(p[0], p[1], t1);
        SVert sa{}, sb{};
        float iwa, iwb;
        ToScreen(a.cx, a.cy, std::clamp(a.cz, 0.0, a.cw), a.cw, sa, iwa);
        ToScreen(b.cx, b.cy, std::clamp(b.cz, 0.0, b.cw), b.cw, sb, iwb);
        if (drawNow) {
            RasterLine(SLine{sa.fx, sa.fy, sb.fx, sb.fy, sa.z, sb.z, pixel}, 0, height, drawNow, drawNowStride);
            continue;
        }
        ch.lines.push_back(SLine{sa.fx, sa.fy, sb.fx, sb.fy, sa.z, sb.z, pixel});
        // The line's pixel rows are those of floor(y) between its ends.
        Bin(ch.lineBins, static_cast<uint32_t>(ch.lines.size() - 1), std::min(sa.fy, sb.fy) >> kSubBits,
            std::max(sa.fy, sb.fy) >> kSubBits);
    }
}

template <class Ready>
void FrameRenderer::Impl::TriangleStage(Chunk& ch, size_t base, Ready& ready) {
    const Item& it = items[ch.item];
    const TriangleSet& s = *it.set;
    const bool corners = s.IsPolygonSet() && it.hasUV;
    const size_t nt = s.TriangleCount(), np = s.PointCount();
    const bool polygons = s.IsPolygonSet() && s.colours.size() == nt * 3;
    float meshDiffuse[3] = {1, 1, 1};
    if (s.attributes && s.attributes->hasDiffuse)
        meshDiffuse[0] = s.attributes->diffuse.r, meshDiffuse[1] = s.attributes->diffuse.g,
        meshDiffuse[2] = s.attributes->diffuse.b;
    auto one = [&](size_t t) {
        const uint32_t* const ix = s.indices.data() + t * 3;
        if ((ix[0] >= np) | (ix[1] >= np) | (ix[2] >= np)) return;
        ready(corners ? t * 3 + 3 : size_t(std::max(ix[0], std::max(ix[1], ix[2]))) + 1);
        const size_t first = base + (corners ? t * 3 : 0);
        const uint32_t v[3] = {static_cast<uint32_t>(first + (corners ? 0 : ix[0])),
                               static_cast<uint32_t>(first + (corners ? 1 : ix[1])),
                               static_cast<uint32_t>(first + (corners ? 2 : ix[2]))};
        const SVert &a = verts[v[0]], &b = verts[v[1]], &c = verts[v[2]];
        if (a.out & b.out & c.out) return;
        const float* diffuse = polygons ? &s.colours[t * 3] : meshDiffuse;
        // A filled triangle inside the frame finds its facing at its first
        // pixel centre (most of a big terrain's triangles cover none).
        if (it.state.fill == 0 && (a.out | b.out | c.out) == 0) {
            EmitTriangle(ch, v, a, b, c, diffuse, -1);
            return;
        }
        const bool back = BackFacing(a, b, c);
        if (back && it.state.backfacing == 1) return;
        if (it.state.fill != 0) {
            EmitEdges(ch, v, FlatPixel(it, v, diffuse, back && it.state.backfacing == 2));
            return;
        }
        ClipTriangle(ch, v, diffuse, back);
    };
    // A filled triangle with its corners inside the frame, a pixel centre in
    // its box and an area not 0 (swapped: below 0).
    auto boxed = [&](size_t t, const uint32_t v[3], const PixelBox& box, bool swapped) {
        EmitSorted(ch, v, verts[v[0]], verts[v[1]], verts[v[2]], polygons ? &s.colours[t * 3] : meshDiffuse, -1, box, swapped);
    };
    size_t t = ch.begin;
    const size_t end = std::min(ch.end, nt);
    // The lanes' vertex numbers and indices are 31-bit.
    if (kCpuHasAvx2 && gEightTriangleLanes && it.state.fill == 0 && np > 0 && np < (size_t(1) << 31) &&
        verts.size() < (size_t(1) << 31))
        t = EightAtATime(s, static_cast<uint32_t>(base), corners, t, end, one, boxed, ready);
    for (; t < end; ++t) one(t);
}

// The triangle stage's first tests for eight triangles at a time in 32-bit
// lanes: the indices' range, the corners' clip bits (screenX) and the box of
// pixel centres, CentreSpan's rule in 32 bits. In submission order, a triangle
// with a corner outside a clip plane goes to one(t), one with a pixel centre
// in its box and an area not 0 to boxed(t, v, box, area < 0); the others
// draw nothing. Returns the first triangle it left.
template <class One, class Boxed, class Ready>
size_t FrameRenderer::Impl::EightAtATime(const TriangleSet& s, uint32_t base, bool corners, size_t t, size_t end, One& one,
                                         Boxed& boxed, Ready& ready) const {
    const __m256i last = _mm256_set1_epi32(static_cast<int>(s.PointCount() - 1));
    const __m256i none = _mm256_set1_epi32(kNoScreen);
    const __m256i right = _mm256_set1_epi32(width - 1), bottom = _mm256_set1_epi32(height - 1);
    // Corner k of triangle j is index 3 j + k of the 24: blended from the
    // three loads where it lies, then put in lane j.
    const __m256i pick[3] = {_mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5), _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6),
                             _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7)};
    const __m256i thrice = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const int* xs = screenX.data();
    const int* ys = screenY.data();
    for (; t + 8 <= end; t += 8) {
        const __m256i* p = reinterpret_cast<const __m256i*>(s.indices.data() + t * 3);
        const __m256i a = _mm256_loadu_si256(p), b = _mm256_loadu_si256(p + 1), c = _mm256_loadu_si256(p + 2);
        const __m256i ix[3] = {
            _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x92), c, 0x24), pick[0]),
            _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x24), c, 0x49), pick[1]),
            _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(a, b, 0x49), c, 0x92), pick[2])};
        __m256i valid = _mm256_set1_epi32(-1);
        for (int k = 0; k < 3; ++k) valid = _mm256_and_si256(valid, _mm256_cmpeq_epi32(_mm256_min_epu32(ix[k], last), ix[k]));
        if (corners) {
            ready(3 * t + 24);
        } else {
            // The greatest index in range of the eight.
            __m256i most = _mm256_and_si256(valid, _mm256_max_epu32(ix[0], _mm256_max_epu32(ix[1], ix[2])));
            most = _mm256_max_epu32(most, _mm256_permute2x128_si256(most, most, 1));
            most = _mm256_max_epu32(most, _mm256_shuffle_epi32(most, 0x4E));
            most = _mm256_max_epu32(most, _mm256_shuffle_epi32(most, 0xB1));
            ready(size_t(static_cast<uint32_t>(_mm256_cvtsi256_si32(most))) + 1);
        }
        __m256i v[3], x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            // An index out of range reads vertex 0 of the item, and is left.
            v[k] = corners ? _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base + 3 * t + k)), thrice)
                           : _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base)), _mm256_and_si256(ix[k], valid));
            x[k] = _mm256_i32gather_epi32(xs, v[k], 4);
            y[k] = _mm256_i32gather_epi32(ys, v[k], 4);
        }
        const __m256i outside = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(x[0], none), _mm256_cmpeq_epi32(x[1], none)),
                                                _mm256_cmpeq_epi32(x[2], none));
        const __m256i loX = _mm256_min_epi32(x[0], _mm256_min_epi32(x[1], x[2]));
        const __m256i hiX = _mm256_max_epi32(x[0], _mm256_max_epi32(x[1], x[2]));
        const __m256i loY = _mm256_min_epi32(y[0], _mm256_min_epi32(y[1], y[2]));
        const __m256i hiY = _mm256_max_epi32(y[0], _mm256_max_epi32(y[1], y[2]));
        __m256i box[4];
        CentreSpan8(loX, hiX, right, box[0], box[1]);
        CentreSpan8(loY, hiY, bottom, box[2], box[3]);
        // Twice the area in 64 bits, from the 32-bit differences as EmitBoxed
        // takes them: triangles 0, 2, 4, 6 in the even words, the others shifted there.
        const __m256i dx1 = _mm256_sub_epi32(x[1], x[0]), dy2 = _mm256_sub_epi32(y[2], y[0]);
        const __m256i dy1 = _mm256_sub_epi32(y[1], y[0]), dx2 = _mm256_sub_epi32(x[2], x[0]);
        const __m256i pe = _mm256_mul_epi32(dx1, dy2), qe = _mm256_mul_epi32(dy1, dx2);
        const __m256i po = _mm256_mul_epi32(_mm256_srli_epi64(dx1, 32), _mm256_srli_epi64(dy2, 32)),
                      qo = _mm256_mul_epi32(_mm256_srli_epi64(dy1, 32), _mm256_srli_epi64(dx2, 32));
        const __m256i flat = _mm256_blend_epi32(_mm256_cmpeq_epi64(pe, qe), _mm256_cmpeq_epi64(po, qo), 0xAA);
        const __m256i swapLanes = _mm256_blend_epi32(_mm256_cmpgt_epi64(qe, pe), _mm256_cmpgt_epi64(qo, po), 0xAA);
        const unsigned swapped = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(swapLanes)));
        // A triangle that misses the one pixel centre of its box draws nothing.
        const __m256i empty = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(box[0], box[1]), _mm256_cmpgt_epi32(box[2], box[3])),
            _mm256_or_si256(flat, CentreMissed8(x, y, _mm256_sub_epi32(hiX, loX), _mm256_sub_epi32(hiY, loY), box, swapLanes)));
        const unsigned clip = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(valid, outside))));
        const unsigned draw = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(_mm256_or_si256(outside, empty), valid))));
        unsigned todo = clip | draw;
        if (!todo) continue;
        alignas(32) int32_t boxes[4][8];
        alignas(32) uint32_t corner[3][8];
        for (int k = 0; k < 4; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(boxes[k]), box[k]);
        for (int k = 0; k < 3; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(corner[k]), v[k]);
        if (drawNow)
            // The depth and pixel rows these triangles will read, asked for
            // before the first of them is drawn: the later ones find them in
            // the cache.
            for (unsigned m = draw; m; m &= m - 1) {
                const int j = __builtin_ctz(m);
                const size_t at = size_t(boxes[2][j]) * width + size_t(boxes[0][j]);
                _mm_prefetch(reinterpret_cast<const char*>(depth.data() + at), _MM_HINT_T0);
                if (boxes[3][j] > boxes[2][j]) _mm_prefetch(reinterpret_cast<const char*>(depth.data() + at + width), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(drawNow + size_t(boxes[2][j]) * drawNowStride + boxes[0][j]),
                             _MM_HINT_T0);
            }
        for (; todo; todo &= todo - 1) {
            const int j = __builtin_ctz(todo);
            if (clip >> j & 1) {
                one(t + j);
                continue;
            }
            const uint32_t w[3] = {corner[0][j], corner[1][j], corner[2][j]};
            boxed(t + j, w, PixelBox{boxes[0][j], boxes[1][j], boxes[2][j], boxes[3][j]}, swapped >> j & 1);
        }
    }
    return t;
}

// The corners' records (all three parts) in raster order.
void FrameRenderer::Impl::Corners(const Chunk& ch, const STri& t, CornerShading& sh) const {
    const uint32_t v[3] = {t.v[0], t.v[t.swapped ? 2 : 1], t.v[t.swapped ? 1 : 2]};
    for (int k = 0; k < 3; ++k) {
        sh.p[k] = &Vert(ch, v[k]);
        sh.c[k] = &Cold(ch, v[k]);
        sh.n[k] = &Norm(ch, v[k]);
    }
}

// The shading values of a triangle's corners in raster order, worked out
// once it draws a pixel; the face normal follows the stored winding.
void FrameRenderer::Impl::ShadeCorners(const Chunk& ch, const STri& t, const Item& it, bool flip,
                                       CornerShading& sh) const {
    const int interp = it.state.interpolation;
    const int model = int(it.state.model);
    const SVert* const* p = sh.p;
    Corners(ch, t, sh);
    if (interp == 0 || !it.hasNormals) {
        const SVert &a = Vert(ch, t.v[0]), &b = Vert(ch, t.v[1]), &c = Vert(ch, t.v[2]);
        sh.faceN = Normalized(Cross(V3{b.ex - a.ex, b.ey - a.ey, b.ez - a.ez}, V3{c.ex - a.ex, c.ey - a.ey, c.ez - a.ez}));
        if (flip) sh.faceN = {-sh.faceN.x, -sh.faceN.y, -sh.faceN.z};
    }
    if (interp == 0) {
        const V3 c{(p[0]->ex + p[1]->ex + p[2]->ex) / 3.0, (p[0]->ey + p[1]->ey + p[2]->ey) / 3.0,
                   (p[0]->ez + p[1]->ez + p[2]->ez) / 3.0};
        Shade(sh.faceN, c, model, sh.irr[0], sh.spec[0]);
    } else if (interp == 1) {
        // One normal for the three corners, and a light that depends on the
        // position only with point lights or Phong: the corners share one Shade.
        const bool oneLight = !it.hasNormals && !pointLights && model != int(IlluminationModel::kPhong);
        for (int k = 0; k < 3; ++k) {
            const SVert& v = *p[k];
            const SCold& o = *sh.c[k];
            if (oneLight && k > 0) {
                sh.irrLanes[k] = sh.irrLanes[0];
                sh.specLanes[k] = sh.specLanes[0];
            } else if (it.vertexLit && !flip) {
                // The vertex's light in lane order as it stands (lane 3 is not used).
                sh.irrLanes[k] = _mm_loadu_ps(&v.ib);
                sh.specLanes[k] = _mm_loadu_ps(&o.sb);
            } else {
                V3 n = it.hasNormals ? V3{sh.n[k]->nx, sh.n[k]->ny, sh.n[k]->nz} : sh.faceN;
                if (it.hasNormals && flip) n = {-n.x, -n.y, -n.z};
                float irr[3], spec[3];
                Shade(n, V3{v.ex, v.ey, v.ez}, model, irr, spec);
                sh.irrLanes[k] = Lanes(irr[0], irr[1], irr[2]);
                sh.specLanes[k] = Lanes(spec[0], spec[1], spec[2]);
            }
        }
    }
    // Only Phong lights add specular light; without it every corner's is 0
    // (a NaN counts as light).
    sh.specular = false;
    if (model == int(IlluminationModel::kPhong) && interp == 1)
        for (int k = 0; k < 3; ++k)
            sh.specular = sh.specular || (_mm_movemask_ps(_mm_cmpneq_ps(sh.specLanes[k], _mm_setzero_ps())) & 7) != 0;
    if (model == int(IlluminationModel::kPhong) && interp == 0)
        for (int i = 0; i < 3; ++i) sh.specular = sh.specular || sh.spec[0][i] != 0;
    sh.diffuseLanes = Lanes(t.diffuse[0], t.diffuse[1], t.diffuse[2]);
    if (interp == 0) {
        // The three corners share the centre's light.
        const __m128 irr = Lanes(sh.irr[0][0], sh.irr[0][1], sh.irr[0][2]), spec = Lanes(sh.spec[0][0], sh.spec[0][1], sh.spec[0][2]);
        for (int k = 0; k < 3; ++k) sh.irrLanes[k] = irr, sh.specLanes[k] = spec;
        sh.flatPixel = PackLanes(_mm_add_ps(_mm_mul_ps(sh.diffuseLanes, irr), spec));
    }
}

// The corners' light as the vertex stage left it (lit vertices, not flipped).
// From the corners as submitted (v).
void FrameRenderer::Impl::VertexLight(const Chunk& ch, const STri& t, int model, const SVert* const (&v)[3],
                                      CornerShading& sh) const {
    sh.p[0] = v[0];
    sh.p[1] = v[t.swapped ? 2 : 1];
    sh.p[2] = v[t.swapped ? 1 : 2];
    sh.specular = false;
    // Only Phong lights add specular light (GouraudPixel reads specLanes only then).
    const bool phong = model == int(IlluminationModel::kPhong);
    for (int k = 0; k < 3; ++k) {
        // The vertex's light in lane order as it stands (lane 3 is not used).
        sh.irrLanes[k] = _mm_loadu_ps(&sh.p[k]->ib);
        if (!phong) continue;
        sh.specLanes[k] = _mm_loadu_ps(&Cold(ch, t.v[k == 0 ? 0 : (k == 1) != bool(t.swapped) ? 1 : 2]).sb);
        sh.specular = sh.specular || (_mm_movemask_ps(_mm_cmpneq_ps(sh.specLanes[k], _mm_setzero_ps())) & 7) != 0;
    }
    sh.diffuseLanes = Lanes(t.diffuse[0], t.diffuse[1], t.diffuse[2]);
}

namespace {

// RasterCentre's edge test at the pixel centre (px, py) in lanes, one edge a
// lane: 1 inside, 0 outside, -1 not tried (a corner beyond 2^29 or an edge of
// 32 pixels or more, where the values may not fit). e: the edge values.
[[gnu::target("avx2"), gnu::always_inline]] inline int CentreLanes(const STri& t, int32_t px, int32_t py, __m128i& e) {
    const __m128i first3 = _mm_setr_epi32(-1, -1, -1, 0);
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fx));
    const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fy));
    const __m128i reach = _mm_set1_epi32(1 << 29);
    if (!_mm_testz_si128(_mm_or_si128(_mm_add_epi32(X, reach), _mm_add_epi32(Y, reach)),
                         _mm_and_si128(_mm_set1_epi32(int32_t(0xC0000000u)), first3)))
        return -1;
    // Lane k: edge k, from corner k + 1 to corner k + 2.
    const __m128i xj = _mm_shuffle_epi32(X, _MM_SHUFFLE(3, 0, 2, 1)), xl = _mm_shuffle_epi32(X, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128i yj = _mm_shuffle_epi32(Y, _MM_SHUFFLE(3, 0, 2, 1)), yl = _mm_shuffle_epi32(Y, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128i dx = _mm_sub_epi32(xl, xj), dy = _mm_sub_epi32(yl, yj);
    const __m128i most = _mm_set1_epi32(32 << kSubBits);
    if (!_mm_testz_si128(_mm_or_si128(_mm_add_epi32(dx, most), _mm_add_epi32(dy, most)),
                         _mm_and_si128(_mm_set1_epi32(~((64 << kSubBits) - 1)), first3)))
        return -1;
    e = _mm_sub_epi32(_mm_mullo_epi32(dx, _mm_sub_epi32(_mm_set1_epi32(py), yj)),
                      _mm_mullo_epi32(dy, _mm_sub_epi32(_mm_set1_epi32(px), xj)));
    // Above -1 on a top or left edge (the sign of dy 2^15 - dx), above 0 otherwise.
    const __m128i above = _mm_srai_epi32(_mm_sub_epi32(_mm_slli_epi32(dy, 15), dx), 31);
    return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(e, above))) & 7) == 7;
}

// GouraudPixel from a LaneShading: weights v0, v1, v2 in every lane.
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t GouraudPoint(const LaneShading& ls, __m128 v0, __m128 v1, __m128 v2) {
    const __m128 light = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v0, _mm_loadu_ps(ls.light[0])), _mm_mul_ps(v1, _mm_loadu_ps(ls.light[1]))),
                                    _mm_mul_ps(v2, _mm_loadu_ps(ls.light[2])));
    __m128 c = _mm_mul_ps(_mm_load_ps(ls.diffuse), light);
    if (ls.specular)
        c = _mm_add_ps(c, _mm_add_ps(_mm_add_ps(_mm_mul_ps(v0, _mm_loadu_ps(ls.spec[0])), _mm_mul_ps(v1, _mm_loadu_ps(ls.spec[1]))),
                                     _mm_mul_ps(v2, _mm_loadu_ps(ls.spec[2]))));
    return PackLanes(c);
}

}  // namespace

// VertexLight for RasterLanes, from the corners as submitted: the light read where it stands.
void FrameRenderer::Impl::VertexLight(const Chunk& ch, const STri& t, int model, const SVert* const (&p)[3],
                                      LaneShading& ls) const {
    ls.light[0] = &p[0]->ib;
    ls.light[1] = &p[t.swapped ? 2 : 1]->ib;
    ls.light[2] = &p[t.swapped ? 1 : 2]->ib;
    ls.specular = false;
    const bool phong = model == int(IlluminationModel::kPhong);
    const uint32_t v[3] = {t.v[0], t.v[t.swapped ? 2 : 1], t.v[t.swapped ? 1 : 2]};
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        if (!phong) break;
        ls.spec[k] = &Cold(ch, v[k]).sb;
        ls.specular = ls.specular || (_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(ls.spec[k]), _mm_setzero_ps())) & 7) != 0;
    }
    ls.diffuse[0] = t.diffuse[2], ls.diffuse[1] = t.diffuse[1], ls.diffuse[2] = t.diffuse[0], ls.diffuse[3] = 0;
}

// ShadeCorners for RasterLanes.
void FrameRenderer::Impl::ShadeLanes(const Chunk& ch, const STri& t, const Item& it, bool flip, LaneShading& ls) const {
    CornerShading sh;
    ShadeCorners(ch, t, it, flip, sh);
    for (int k = 0; k < 3; ++k) {
        _mm_store_ps(ls.own[k], sh.irrLanes[k]);
        _mm_store_ps(ls.own[3 + k], sh.specLanes[k]);
        ls.light[k] = ls.own[k];
        ls.spec[k] = ls.own[3 + k];
    }
    _mm_store_ps(ls.diffuse, sh.diffuseLanes);
    ls.flatPixel = sh.flatPixel;
    ls.specular = sh.specular;
}

// A triangle whose box holds the one pixel centre (x, y), flat or lit per
// vertex without texture: the raster's arithmetic for that pixel alone.
void FrameRenderer::Impl::RasterCentre(const Chunk& ch, const STri& t, int x, int y, uint32_t* out, int stride) {
    if (kCpuHasAvx2 && gWideBoxLanes) return RasterCentreWide(ch, t, x, y, out, stride);
    RasterCentreNarrow(ch, t, x, y, out, stride);
}

void FrameRenderer::Impl::RasterCentreNarrow(const Chunk& ch, const STri& t, int x, int y, uint32_t* out, int stride) {
    const int64_t px = int64_t(x) * kSub + kSub / 2, py = int64_t(y) * kSub + kSub / 2;
    // Edge k runs from corner k + 1 to corner k + 2; the centre is inside
    // where each value is above 0, or 0 on a top or left edge.
    int64_t e[3];
    auto edge = [&](int k, int j, int l) {
        const int64_t dx = int64_t(t.fx[l]) - t.fx[j], dy = int64_t(t.fy[l]) - t.fy[j];
        e[k] = dx * (py - t.fy[j]) - dy * (px - t.fx[j]);
        return e[k] > 0 || (e[k] == 0 && (dy < 0 || (dy == 0 && dx > 0)));
    };
    if (!(edge(0, 1, 2) && edge(1, 2, 0) && edge(2, 0, 1))) return;
    const int64_t area = int64_t(t.fx[1] - t.fx[0]) * (t.fy[2] - t.fy[0]) - int64_t(t.fy[1] - t.fy[0]) * (t.fx[2] - t.fx[0]);
    const float invArea = static_cast<float>(1.0 / double(area));
    const float b0 = float(e[0]) * invArea, b1 = float(e[1]) * invArea, b2 = float(e[2]) * invArea;
    const float z = b0 * t.z[0] + b1 * t.z[1] + b2 * t.z[2];
    float& zb = depth[size_t(y) * width + x];
    if (!(z < zb)) return;
    const Item& it = items[t.item];
    CornerShading sh;
    if (!CornerLight(ch, t, it, sh)) return;
    const int interp = it.state.interpolation;
    zb = z;
    out[size_t(y) * stride + x] = interp == 0 ? sh.flatPixel : GouraudPixel(sh, sh.diffuseLanes, b0, b1, b2);
}

// RasterCentre where the processor has 256-bit lanes: the edge test in
// lanes, and nothing more for a centre outside.
void FrameRenderer::Impl::RasterCentreWide(const Chunk& ch, const STri& t, int x, int y, uint32_t* out, int stride) {
    __m128i e;
    const int lanes = CentreLanes(t, x * kSub + kSub / 2, y * kSub + kSub / 2, e);
    if (lanes == 0) return;
    if (lanes < 0) return RasterCentreNarrow(ch, t, x, y, out, stride);
    CentreDraw(ch, t, x, y, out, stride, e);
}

// RasterCentreNarrow's arithmetic for a centre inside, from its edge values
// e (lanes 0 to 2), the facing and the light in lanes.
void FrameRenderer::Impl::CentreDraw(const Chunk& ch, const STri& t, int x, int y, uint32_t* out, int stride, __m128i e) {
    // The three values add up to the area.
    const int64_t e0 = _mm_cvtsi128_si32(e), e1 = _mm_extract_epi32(e, 1), e2 = _mm_extract_epi32(e, 2);
    const float invArea = static_cast<float>(1.0 / double(e0 + e1 + e2));
    const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(e), _mm_set1_ps(invArea));
    // b0 z0 + b1 z1, then + b2 z2.
    const __m128 bz = _mm_mul_ps(b, _mm_setr_ps(t.z[0], t.z[1], t.z[2], 0.0f));
    const float z = _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(bz, _mm_movehdup_ps(bz)), _mm_movehl_ps(bz, bz)));
    float& zb = depth[size_t(y) * width + x];
    if (!(z < zb)) return;
    const Item& it = items[t.item];
    LaneShading ls;
    if (!LaneLight(ch, t, it, ls)) return;
    zb = z;
    out[size_t(y) * stride + x] =
        it.state.interpolation == 0
            ? ls.flatPixel
            : GouraudPoint(ls, _mm_shuffle_ps(b, b, 0x00), _mm_shuffle_ps(b, b, 0x55), _mm_shuffle_ps(b, b, 0xAA));
}

// RasterTriangle for a box of up to 4 x kRows pixel centres, four columns from
// its first within the frame, of a triangle flat or lit per vertex without
// texture and under 32 pixels across (false: not drawn, too wide). The edge
// values and depths of the box's centres at once, in 32-bit lanes (the
// values stay under 2^28): the same values, the same pixels.
template <int kRows>
bool FrameRenderer::Impl::RasterSmall(const Chunk& ch, const STri& t, const PixelBox& box, uint32_t* out, int stride) {
    const Edges edges(t.fx, t.fy);
    constexpr int64_t kMost = 32 << kSubBits;
    bool wide = false;
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k)
        wide |= (uint64_t(edges.dx[k] + kMost) >= uint64_t(2 * kMost)) | (uint64_t(edges.dy[k] + kMost) >= uint64_t(2 * kMost));
    if (wide) return false;
    const int xs = box.xs, ys = box.ys, rows = box.ye - ys + 1;
    int64_t e0[3];
    edges.At(t.fx, t.fy, int64_t(xs) * kSub + kSub / 2, int64_t(ys) * kSub + kSub / 2, e0);
    const int64_t area = int64_t(t.fx[1] - t.fx[0]) * (t.fy[2] - t.fy[0]) -
                         int64_t(t.fy[1] - t.fy[0]) * (t.fx[2] - t.fx[0]);
    const __m128 invArea = _mm_set1_ps(static_cast<float>(1.0 / double(area)));
    const __m128 z0 = _mm_set1_ps(t.z[0]), z1 = _mm_set1_ps(t.z[1]), z2 = _mm_set1_ps(t.z[2]);
    // Lane i: column xs + i. Inside where the value without its bias is above -1 - bias.
    __m128i lane[3], stepRow[3], above[3];
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const int32_t raw = static_cast<int32_t>(e0[k] - edges.bias[k]);
        const int32_t sx = static_cast<int32_t>(-edges.dy[k] * kSub);
        lane[k] = _mm_set_epi32(raw + 3 * sx, raw + 2 * sx, raw + sx, raw);
        stepRow[k] = _mm_set1_epi32(static_cast<int32_t>(edges.dx[k] * kSub));
        above[k] = _mm_set1_epi32(static_cast<int32_t>(-1 - edges.bias[k]));
    }
    // Bit 4 j + i: the centre (xs + i, ys + j), inside and nearer than the
    // depth. A column right of the box lies right of every corner, so outside;
    // a row below it may be inside (a band's box is cut), and is dropped.
    alignas(16) float bs[3][4 * kRows], zs[4 * kRows];
    uint32_t pass = 0;
#pragma GCC unroll 4
    for (int j = 0; j < kRows; ++j) {
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(lane[0], above[0]),
                                         _mm_and_si128(_mm_cmpgt_epi32(lane[1], above[1]), _mm_cmpgt_epi32(lane[2], above[2])));
        const __m128 b0 = _mm_mul_ps(_mm_cvtepi32_ps(lane[0]), invArea);
        const __m128 b1 = _mm_mul_ps(_mm_cvtepi32_ps(lane[1]), invArea);
        const __m128 b2 = _mm_mul_ps(_mm_cvtepi32_ps(lane[2]), invArea);
        const __m128 z = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, z0), _mm_mul_ps(b1, z1)), _mm_mul_ps(b2, z2));
        // A row below the box reads the first row's depth; it has no centre inside.
        const float* zrow = depth.data() + size_t(ys + (j < rows ? j : 0)) * width + xs;
        const __m128 nearer = _mm_and_ps(_mm_castsi128_ps(in), _mm_cmplt_ps(z, _mm_loadu_ps(zrow)));
        pass |= uint32_t(_mm_movemask_ps(nearer)) << (4 * j);
        _mm_store_ps(bs[0] + 4 * j, b0);
        _mm_store_ps(bs[1] + 4 * j, b1);
        _mm_store_ps(bs[2] + 4 * j, b2);
        _mm_store_ps(zs + 4 * j, z);
#pragma GCC unroll 3
        for (int k = 0; k < 3; ++k) lane[k] = _mm_add_epi32(lane[k], stepRow[k]);
    }
    pass &= (1u << (4 * rows)) - 1;
    if (!pass) return true;

    const Item& it = items[t.item];
    CornerShading sh;
    if (!CornerLight(ch, t, it, sh)) return true;
    const int interp = it.state.interpolation;
    for (; pass; pass &= pass - 1) {
        const int i = __builtin_ctz(pass);
        const size_t x = size_t(xs + (i & 3)), y = size_t(ys + (i >> 2));
        depth[y * width + x] = zs[i];
        out[y * stride + x] = interp == 0 ? sh.flatPixel : GouraudPixel(sh, sh.diffuseLanes, bs[0][i], bs[1][i], bs[2][i]);
    }
    return true;
}

namespace {

// GouraudPixel for eight pixels with weights b0, b1, b2, a colour channel a
// register (PackLanes in lanes, then the bytes put together).
template <bool kSpecular>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 GouraudLanes(const LaneShading& ls, __m256 b0, __m256 b1, __m256 b2) {
    __m256i bytes[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b0, _mm256_broadcast_ss(ls.light[0] + c)),
                                                       _mm256_mul_ps(b1, _mm256_broadcast_ss(ls.light[1] + c))),
                                         _mm256_mul_ps(b2, _mm256_broadcast_ss(ls.light[2] + c)));
        __m256 v = _mm256_mul_ps(_mm256_broadcast_ss(ls.diffuse + c), sum);
        if constexpr (kSpecular)
            v = _mm256_add_ps(v, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b0, _mm256_broadcast_ss(ls.spec[0] + c)),
                                                             _mm256_mul_ps(b1, _mm256_broadcast_ss(ls.spec[1] + c))),
                                               _mm256_mul_ps(b2, _mm256_broadcast_ss(ls.spec[2] + c))));
        v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
        bytes[c] = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)));
    }
    return _mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(bytes[0], _mm256_slli_epi32(bytes[1], 8)),
                                               _mm256_or_si256(_mm256_slli_epi32(bytes[2], 16), _mm256_set1_epi32(int32_t(0xFF000000u)))));
}

// A register's pixels: the flat pixel, or GouraudLanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 LanePixels(int interp, const LaneShading& ls, __m256 b0, __m256 b1,
                                                                     __m256 b2) {
    if (interp == 0) return _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(ls.flatPixel)));
    return ls.specular ? GouraudLanes<true>(ls, b0, b1, b2) : GouraudLanes<false>(ls, b0, b1, b2);
}

// Depth z and pixels written where nearer, a register at zrow and orow (rows
// w and stride apart): one row of 8, or two rows of 4, the second only when
// pass has a lane of it.
template <int kColumns>
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreLanes(float* zrow, float* orow, size_t w, int stride, __m256 old,
                                                                   __m256 z, __m256 pixels, __m256 nearer, int pass) {
    if constexpr (kColumns == 8) {
        _mm256_storeu_ps(zrow, _mm256_blendv_ps(old, z, nearer));
        _mm256_storeu_ps(orow, _mm256_blendv_ps(_mm256_loadu_ps(orow), pixels, nearer));
    } else {
        _mm_storeu_ps(zrow, _mm_blendv_ps(_mm256_castps256_ps128(old), _mm256_castps256_ps128(z), _mm256_castps256_ps128(nearer)));
        _mm_storeu_ps(orow, _mm_blendv_ps(_mm_loadu_ps(orow), _mm256_castps256_ps128(pixels), _mm256_castps256_ps128(nearer)));
        if (pass >> 4) {
            float* const orow1 = orow + stride;
            _mm_storeu_ps(zrow + w, _mm_blendv_ps(_mm256_extractf128_ps(old, 1), _mm256_extractf128_ps(z, 1),
                                                      _mm256_extractf128_ps(nearer, 1)));
            _mm_storeu_ps(orow1, _mm_blendv_ps(_mm_loadu_ps(orow1), _mm256_extractf128_ps(pixels, 1),
                                               _mm256_extractf128_ps(nearer, 1)));
        }
    }
}

// 1 / area in float, from the edge values of a lane: they add up to the area everywhere.
[[gnu::target("avx2"), gnu::always_inline]] inline float InverseArea(__m256i e0, __m256i e1, __m256i e2) {
    const int32_t area = _mm_cvtsi128_si32(_mm256_castsi256_si128(_mm256_add_epi32(_mm256_add_epi32(e0, e1), e2)));
    return static_cast<float>(1.0 / double(area));
}

// The lanes whose edge values are all above their bounds.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i InsideLanes(__m256i e0, __m256i e1, __m256i e2, __m256i above0,
                                                                       __m256i above1, __m256i above2) {
    return _mm256_and_si256(_mm256_cmpgt_epi32(e0, above0),
                            _mm256_and_si256(_mm256_cmpgt_epi32(e1, above1), _mm256_cmpgt_epi32(e2, above2)));
}

}  // namespace

// RasterSmall for a box of up to 8 x 8 pixel centres in 256-bit lanes: lane i
// is column xs + i % kColumns of row i / kColumns (kColumns 4 or 8, from the
// box's first column, within the frame). The set-up takes the three edges at
// once; the pixels that pass are shaded eight at a time, a colour channel a
// register, with GouraudPixel's operations in its order. A triangle 32
// pixels across or more goes to RasterNarrow.
template <int kColumns>
void FrameRenderer::Impl::RasterLanes(const Chunk& ch, const STri& t, const PixelBox& box, uint32_t* out, int stride) {
    static_assert(kColumns == 4 || kColumns == 8);
    constexpr int kRowsPer = 8 / kColumns;  // rows a register
    // Corners within 2^29 of 0, so that no difference below wraps.
    const __m128i reach = _mm_set1_epi32(1 << 29);
    const __m128i corners = _mm_or_si128(_mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fx)), reach),
                                         _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.fx + 2)), reach));
    if (!_mm_testz_si128(corners, _mm_set1_epi32(int32_t(0xC0000000u)))) return RasterNarrow(ch, t, box, out, stride);
    const __m256i x0 = _mm256_set1_epi32(t.fx[0]), x1 = _mm256_set1_epi32(t.fx[1]), x2 = _mm256_set1_epi32(t.fx[2]);
    const __m256i y0 = _mm256_set1_epi32(t.fy[0]), y1 = _mm256_set1_epi32(t.fy[1]), y2 = _mm256_set1_epi32(t.fy[2]);
    // Edge k runs from corner k + 1 to corner k + 2; each under 32 pixels each
    // way, so that every value below stays under 2^28.
    const __m256i dx0 = _mm256_sub_epi32(x2, x1), dy0 = _mm256_sub_epi32(y2, y1);
    const __m256i dx1 = _mm256_sub_epi32(x0, x2), dy1 = _mm256_sub_epi32(y0, y2);
    const __m256i dx2 = _mm256_sub_epi32(x1, x0), dy2 = _mm256_sub_epi32(y1, y0);
    const __m256i most = _mm256_set1_epi32(32 << kSubBits);
    const __m256i spread =
        _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(_mm256_add_epi32(dx0, most), _mm256_add_epi32(dy0, most)),
                                        _mm256_or_si256(_mm256_add_epi32(dx1, most), _mm256_add_epi32(dy1, most))),
                        _mm256_or_si256(_mm256_add_epi32(dx2, most), _mm256_add_epi32(dy2, most)));
    if (!_mm256_testz_si256(spread, _mm256_set1_epi32(~((64 << kSubBits) - 1)))) return RasterNarrow(ch, t, box, out, stride);
    // The lanes' pixel centres, and the edge values there without the bias.
    const int xs = box.xs, ys = box.ys, rows = box.ye - ys + 1;
    const __m256i px = _mm256_add_epi32(_mm256_set1_epi32(xs * kSub + kSub / 2),
                                        kColumns == 8 ? _mm256_setr_epi32(0, kSub, 2 * kSub, 3 * kSub, 4 * kSub, 5 * kSub, 6 * kSub, 7 * kSub)
                                                      : _mm256_setr_epi32(0, kSub, 2 * kSub, 3 * kSub, 0, kSub, 2 * kSub, 3 * kSub));
    const __m256i py = _mm256_add_epi32(_mm256_set1_epi32(ys * kSub + kSub / 2),
                                        kColumns == 8 ? _mm256_setzero_si256() : _mm256_setr_epi32(0, 0, 0, 0, kSub, kSub, kSub, kSub));
    __m256i lane0 = _mm256_sub_epi32(_mm256_mullo_epi32(dx0, _mm256_sub_epi32(py, y1)), _mm256_mullo_epi32(dy0, _mm256_sub_epi32(px, x1)));
    __m256i lane1 = _mm256_sub_epi32(_mm256_mullo_epi32(dx1, _mm256_sub_epi32(py, y2)), _mm256_mullo_epi32(dy1, _mm256_sub_epi32(px, x2)));
    __m256i lane2 = _mm256_sub_epi32(_mm256_mullo_epi32(dx2, _mm256_sub_epi32(py, y0)), _mm256_mullo_epi32(dy2, _mm256_sub_epi32(px, x0)));
    // Inside where the value is above -1 on a top or left edge, above 0 otherwise.
    const __m256i above0 = TopLeft(dx0, dy0), above1 = TopLeft(dx1, dy1), above2 = TopLeft(dx2, dy2);
    const Item& it = items[t.item];
    const int interp = it.state.interpolation;
    LaneShading ls;
    const size_t w = size_t(width);
    float* zrow = depth.data() + size_t(ys) * w + xs;
    float* orow = reinterpret_cast<float*>(out + size_t(ys) * stride + xs);
    const __m256 z0 = _mm256_set1_ps(t.z[0]), z1 = _mm256_set1_ps(t.z[1]), z2 = _mm256_set1_ps(t.z[2]);

    if (rows <= kRowsPer) {
        // One register, the commonest box: nothing more is set up until a
        // centre is covered and nearer.
        const __m256i in = InsideLanes(lane0, lane1, lane2, above0, above1, above2);
        const int first = kColumns == 4 && rows == 1 ? 0xF : 0xFF;
        if (!(_mm256_movemask_ps(_mm256_castsi256_ps(in)) & first)) return;
        const __m256 invArea = _mm256_set1_ps(InverseArea(lane0, lane1, lane2));
        const __m256 b0 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane0), invArea);
        const __m256 b1 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane1), invArea);
        const __m256 b2 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane2), invArea);
        const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b0, z0), _mm256_mul_ps(b1, z1)), _mm256_mul_ps(b2, z2));
        __m256 old;
        if constexpr (kColumns == 8) {
            old = _mm256_loadu_ps(zrow);
        } else {
            const __m128 lo = _mm_loadu_ps(zrow);
            old = _mm256_set_m128(rows == 2 ? _mm_loadu_ps(zrow + w) : lo, lo);
        }
        const __m256 nearer = _mm256_and_ps(_mm256_castsi256_ps(in), _mm256_cmp_ps(z, old, _CMP_LT_OQ));
        const int pass = _mm256_movemask_ps(nearer) & first;
        if (!pass || !LaneLight(ch, t, it, ls)) return;
        StoreLanes<kColumns>(zrow, orow, w, stride, old, z, LanePixels(interp, ls, b0, b1, b2), nearer, pass);
        return;
    }

    const __m256 invArea = _mm256_set1_ps(InverseArea(lane0, lane1, lane2));
    constexpr int kStep = kSubBits + kRowsPer - 1;  // a register's rows down
    const __m256i step0 = _mm256_slli_epi32(dx0, kStep), step1 = _mm256_slli_epi32(dx1, kStep), step2 = _mm256_slli_epi32(dx2, kStep);
    bool shaded = false;
    for (int r = 0; r < rows; r += kRowsPer, zrow += kRowsPer * w, orow += kRowsPer * size_t(stride)) {
        const __m256i in = InsideLanes(lane0, lane1, lane2, above0, above1, above2);
        const __m256 b0 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane0), invArea);
        const __m256 b1 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane1), invArea);
        const __m256 b2 = _mm256_mul_ps(_mm256_cvtepi32_ps(lane2), invArea);
        lane0 = _mm256_add_epi32(lane0, step0), lane1 = _mm256_add_epi32(lane1, step1), lane2 = _mm256_add_epi32(lane2, step2);
        const __m256 z = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b0, z0), _mm256_mul_ps(b1, z1)), _mm256_mul_ps(b2, z2));
        // The second row of a register past the box is not read or written.
        const bool second = kColumns == 4 && r + 1 < rows;
        __m256 old;
        if constexpr (kColumns == 8) {
            old = _mm256_loadu_ps(zrow);
        } else {
            const __m128 lo = _mm_loadu_ps(zrow);
            old = _mm256_set_m128(second ? _mm_loadu_ps(zrow + w) : lo, lo);
        }
        const __m256 nearer = _mm256_and_ps(_mm256_castsi256_ps(in), _mm256_cmp_ps(z, old, _CMP_LT_OQ));
        int pass = _mm256_movemask_ps(nearer);
        if (kColumns == 4 && !second) pass &= 0xF;
        if (!pass) continue;
        if (!shaded) {
            if (!LaneLight(ch, t, it, ls)) return;
            shaded = true;
        }
        StoreLanes<kColumns>(zrow, orow, w, stride, old, z, LanePixels(interp, ls, b0, b1, b2), nearer, pass);
    }
}

// The facing and the corners' light of a triangle about to draw its first
// pixel, flat or lit per vertex; false when it faces away and is culled.
bool FrameRenderer::Impl::CornerLight(const Chunk& ch, const STri& t, const Item& it, CornerShading& sh) const {
    bool flip = t.back == 1 && it.state.backfacing == 2;
    const SVert* const v[3] = {&Vert(ch, t.v[0]), &Vert(ch, t.v[1]), &Vert(ch, t.v[2])};
    if (t.back < 0) {
        const bool back = BackFacing(*v[0], *v[1], *v[2]);
        if (back && it.state.backfacing == 1) return false;
        flip = back && it.state.backfacing == 2;
    }
    if (it.state.interpolation == 1 && it.vertexLit && !flip) VertexLight(ch, t, int(it.state.model), v, sh);
    else ShadeCorners(ch, t, it, flip, sh);
    return true;
}

// CornerLight for a triangle drawing its first pixels in lanes.
bool FrameRenderer::Impl::LaneLight(const Chunk& ch, const STri& t, const Item& it, LaneShading& ls) const {
    bool flip = t.back == 1 && it.state.backfacing == 2;
    const SVert* const v[3] = {&Vert(ch, t.v[0]), &Vert(ch, t.v[1]), &Vert(ch, t.v[2])};
    if (t.back < 0) {
        const bool back = BackFacingLanes(*v[0], *v[1], *v[2]);
        if (back && it.state.backfacing == 1) return false;
        flip = back && it.state.backfacing == 2;
    }
    if (it.state.interpolation == 1 && it.vertexLit && !flip) VertexLight(ch, t, int(it.state.model), v, ls);
    else ShadeLanes(ch, t, it, flip, ls);
    return true;
}

// Draws the pixels of box (within the triangle's own box) that the triangle covers.
void FrameRenderer::Impl::RasterTriangle(const Chunk& ch, const STri& t, const PixelBox& box, uint32_t* out,
                                         int stride) {
    const int xs = box.xs, xe = box.xe, ys = box.ys, ye = box.ye;
    if (xs > xe || ys > ye) return;
    if (items[t.item].centreAlone) {
        if (xs == xe && ys == ye) return RasterCentre(ch, t, xs, ys, out, stride);
        if (ye - ys < 8 && kCpuHasAvx2 && gWideBoxLanes) {
            if (xe - xs < 4 && xs + 4 <= width) return RasterLanes<4>(ch, t, box, out, stride);
            if (xe - xs >= 4 && xe - xs < 8 && xs + 8 <= width) return RasterLanes<8>(ch, t, box, out, stride);
        }
    }
    RasterNarrow(ch, t, box, out, stride);
}

// RasterTriangle without 256-bit lanes.
void FrameRenderer::Impl::RasterNarrow(const Chunk& ch, const STri& t, const PixelBox& box, uint32_t* out, int stride) {
    const int xs = box.xs, xe = box.xe, ys = box.ys, ye = box.ye;
    if (items[t.item].centreAlone && xe - xs < 4 && ye - ys < 4 && xs + 4 <= width && gSmallBoxLanes &&
        (ye == ys       ? RasterSmall<1>(ch, t, box, out, stride)
         : ye - ys == 1 ? RasterSmall<2>(ch, t, box, out, stride)
                        : RasterSmall<4>(ch, t, box, out, stride)))
        return;
    RasterRows(ch, t, box, out, stride);
}

// RasterTriangle row by row, pixel by pixel.
void FrameRenderer::Impl::RasterRows(const Chunk& ch, const STri& t, const PixelBox& box, uint32_t* out, int stride) {
    const int xs = box.xs, xe = box.xe, ys = box.ys, ye = box.ye;
    const Edges edges(t.fx, t.fy);
    // Edge values plus bias at the row's first pixel centre, and their steps
    // by one pixel right and down: inside where all three are at least 0.
    int64_t e0[3], stepX[3] = {0, 0, 0}, stepY[3] = {0, 0, 0};
    const int64_t px0 = int64_t(xs) * kSub + kSub / 2, py0 = int64_t(ys) * kSub + kSub / 2;
    edges.At(t.fx, t.fy, px0, py0, e0);
    int x = xs, y = ys;
    int64_t eb[3] = {e0[0], e0[1], e0[2]};
    if (xs == xe && ys == ye) {
        // One pixel centre (most triangles of a big terrain): no steps.
        if ((eb[0] | eb[1] | eb[2]) < 0) return;
    } else {
        for (int k = 0; k < 3; ++k) {
            stepX[k] = -edges.dy[k] * kSub;
            stepY[k] = edges.dx[k] * kSub;
        }
        // The first pixel centre inside; none: nothing to draw.
        while ((eb[0] | eb[1] | eb[2]) < 0) {
            if (++x > xe) {
                if (++y > ye) return;
                x = xs;
                for (int k = 0; k < 3; ++k) e0[k] += stepY[k], eb[k] = e0[k];
            } else {
                for (int k = 0; k < 3; ++k) eb[k] += stepX[k];
            }
        }
    }

    const Item& it = items[t.item];
    // The facing waits for the first pixel that passes the depth test: a
    // hidden triangle draws nothing whichever way it faces.
    bool flip = t.back == 1 && it.state.backfacing == 2;
    const int64_t area = int64_t(t.fx[1] - t.fx[0]) * (t.fy[2] - t.fy[0]) -
                         int64_t(t.fy[1] - t.fy[0]) * (t.fx[2] - t.fx[0]);
    const float invArea = static_cast<float>(1.0 / double(area));
    // The corners' shading at the first pixel drawn: a hidden triangle needs none.
    CornerShading sh;
    bool shaded = false;
    const SVert* const* p = sh.p;
    const SCold* const* pc = sh.c;
    const SNorm* const* pn = sh.n;
    const int interp = it.state.interpolation;
    const int model = int(it.state.model);
    const bool textured = it.texture && it.hasUV;
    const bool perspective = textured || interp == 2;
    const int tw = textured ? it.texture->Width() : 0, th = textured ? it.texture->Height() : 0;
    const int64_t bias0 = edges.bias[0], bias1 = edges.bias[1], bias2 = edges.bias[2];

    // The rows, the pixel body chosen once per triangle: kind 0 one colour,
    // 1 per-vertex light without texture, 2 any other.
    auto rows = [&](auto kindTag) {
        constexpr int kind = decltype(kindTag)::value;
        // The edge values in registers: stored as an array and read back in
        // lanes, they would stall each row on the store.
        int64_t r0 = e0[0], r1 = e0[1], r2 = e0[2];
        int64_t v0 = eb[0], v1 = eb[1], v2 = eb[2];
        const int64_t sx0 = stepX[0], sx1 = stepX[1], sx2 = stepX[2];
        const int64_t sy0 = stepY[0], sy1 = stepY[1], sy2 = stepY[2];
        for (;;) {
            uint32_t* row = out + size_t(y) * stride;
            float* zrow = depth.data() + size_t(y) * width;
            // The pixel centres inside on a row are one run (the triangle is convex).
            while (x <= xe && (v0 | v1 | v2) < 0) ++x, v0 += sx0, v1 += sx1, v2 += sx2;
            for (; x <= xe && (v0 | v1 | v2) >= 0; ++x, v0 += sx0, v1 += sx1, v2 += sx2) {
                const float b0 = float(v0 - bias0) * invArea, b1 = float(v1 - bias1) * invArea,
                            b2 = float(v2 - bias2) * invArea;
                const float z = b0 * t.z[0] + b1 * t.z[1] + b2 * t.z[2];
                if (!(z < zrow[x])) continue;
                if (!shaded) {
                    const SVert* const v[3] = {&Vert(ch, t.v[0]), &Vert(ch, t.v[1]), &Vert(ch, t.v[2])};
                    if (t.back < 0) {
                        const bool back = BackFacing(*v[0], *v[1], *v[2]);
                        if (back && it.state.backfacing == 1) return;
                        flip = back && it.state.backfacing == 2;
                    }
                    if (kind == 1 && it.vertexLit && !flip) {
                        VertexLight(ch, t, model, v, sh);
                    } else if (kind == 2 && interp == 2 && it.hasNormals) {
                        // Per pixel from the vertex normals: the corners alone.
                        Corners(ch, t, sh);
                    } else {
                        ShadeCorners(ch, t, it, flip, sh);
                    }
                    shaded = true;
                }
                zrow[x] = z;
                if constexpr (kind == 0) {
                    row[x] = sh.flatPixel;
                } else if constexpr (kind == 1) {
                    row[x] = GouraudPixel(sh, sh.diffuseLanes, b0, b1, b2);
                } else {
                    float q0 = b0, q1 = b1, q2 = b2;
                    if (perspective) {
                        const float w0 = b0 * pc[0]->invw, w1 = b1 * pc[1]->invw, w2 = b2 * pc[2]->invw;
                        const float s = 1.0f / (w0 + w1 + w2);
                        q0 = w0 * s, q1 = w1 * s, q2 = w2 * s;
                    }
                    float d[3] = {t.diffuse[0], t.diffuse[1], t.diffuse[2]};
                    if (textured) {
                        const float u = q0 * pc[0]->u + q1 * pc[1]->u + q2 * pc[2]->u;
                        const float v = q0 * pc[0]->v + q1 * pc[1]->v + q2 * pc[2]->v;
                        const float fu = std::floor(u * tw), fv = std::floor(v * th);
                        if (std::isfinite(fu) && std::isfinite(fv)) {
                            int tx = static_cast<int>(std::fmod(fu, float(tw)));
                            int ty = static_cast<int>(std::fmod(fv, float(th)));
                            if (tx < 0) tx += tw;
                            if (ty < 0) ty += th;
                            const uint32_t texel = it.texture->At(tx, th - 1 - ty);
                            d[0] = ((texel >> 16) & 255) / 255.0f;
                            d[1] = ((texel >> 8) & 255) / 255.0f;
                            d[2] = (texel & 255) / 255.0f;
                        }
                    }
                    float li[3], ls[3];
                    if (interp == 2) {
                        V3 n = sh.faceN;
                        if (it.hasNormals) {
                            n = Normalized(V3{q0 * pn[0]->nx + q1 * pn[1]->nx + q2 * pn[2]->nx,
                                              q0 * pn[0]->ny + q1 * pn[1]->ny + q2 * pn[2]->ny,
                                              q0 * pn[0]->nz + q1 * pn[1]->nz + q2 * pn[2]->nz});
                            if (flip) n = {-n.x, -n.y, -n.z};
                        }
                        const V3 pos{q0 * p[0]->ex + q1 * p[1]->ex + q2 * p[2]->ex, q0 * p[0]->ey + q1 * p[1]->ey + q2 * p[2]->ey,
                                     q0 * p[0]->ez + q1 * p[1]->ez + q2 * p[2]->ez};
                        Shade(n, pos, model, li, ls);
                        row[x] = PackLanes(_mm_add_ps(_mm_mul_ps(Lanes(d[0], d[1], d[2]), Lanes(li[0], li[1], li[2])),
                                                      Lanes(ls[0], ls[1], ls[2])));
                    } else {
                        row[x] = GouraudPixel(sh, Lanes(d[0], d[1], d[2]), b0, b1, b2);
                    }
                }
            }
            if (++y > ye) return;
            x = xs;
            r0 += sy0, r1 += sy1, r2 += sy2;
            v0 = r0, v1 = r1, v2 = r2;
        }
    };
    if (interp == 0 && !textured) rows(std::integral_constant<int, 0>{});
    else if (interp == 1 && !textured) rows(std::integral_constant<int, 1>{});
    else rows(std::integral_constant<int, 2>{});
}

void FrameRenderer::Impl::RasterLine(const SLine& l, int y0, int y1, uint32_t* out, int stride) {
    // Pixels of the segment stepped along its longer axis, from absolute positions.
    const double x0 = double(l.fx0) / kSub, yy0 = double(l.fy0) / kSub;
    const double x1 = double(l.fx1) / kSub, yy1 = double(l.fy1) / kSub;
    const int ix0 = int(std::floor(x0)), iy0 = int(std::floor(yy0)), ix1 = int(std::floor(x1)), iy1 = int(std::floor(yy1));
    const int steps = std::max(std::abs(ix1 - ix0), std::abs(iy1 - iy0));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps ? double(i) / steps : 0.0;
        const int x = steps == std::abs(ix1 - ix0) ? ix0 + (ix1 > ix0 ? i : -i) : int(std::floor(x0 + (x1 - x0) * t));
        const int y = steps == std::abs(ix1 - ix0) ? int(std::floor(yy0 + (yy1 - yy0) * t)) : iy0 + (iy1 > iy0 ? i : -i);
        if (y < y0 || y >= y1 || x < 0 || x >= width) continue;
        const float z = static_cast<float>(l.z0 + (l.z1 - l.z0) * t);
        float& zb = depth[size_t(y) * width + x];
        if (!(z < zb)) continue;
        zb = z;
        out[size_t(y) * stride + x] = l.pixel;
    }
}

void FrameRenderer::Impl::DrawBand(int band, uint32_t* out, int stride) {
    const int y0 = band * kBandRows, y1 = std::min(height, y0 + kBandRows);
    ClearRows(y0, y1, out, stride);
    for (size_t k = 0; k < chunkCount; ++k) {
        const Chunk& c = chunks[k];
        const std::vector<uint32_t>& bin = c.triBins[band];
        for (size_t j = 0; j < bin.size(); ++j) {
            // The band's triangles lie apart in the chunk: ask for one a few ahead.
            if (j + 8 < bin.size()) {
                const char* ahead = reinterpret_cast<const char*>(&c.tris[bin[j + 8]]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(STri) - 1);
            }
            const STri& t = c.tris[bin[j]];
            PixelBox box = Box(t.fx[0], t.fx[1], t.fx[2], t.fy[0], t.fy[1], t.fy[2]);
            box.ys = std::max(box.ys, y0), box.ye = std::min(box.ye, y1 - 1);
            RasterTriangle(c, t, box, out, stride);
        }
        for (uint32_t i : c.lineBins[band]) RasterLine(c.lines[i], y0, y1, out, stride);
        for (uint32_t i : c.pointBins[band]) DrawPoint(c.points[i], out, stride);
    }
}

void FrameRenderer::Impl::DrawPoint(const SPoint& p, uint32_t* out, int stride) {
    float& zb = depth[size_t(p.y) * width + p.x];
    if (!(p.z < zb)) return;
    zb = p.z;
    out[size_t(p.y) * stride + p.x] = p.pixel;
}

void FrameRenderer::Impl::ClearRows(int y0, int y1, uint32_t* out, int stride) {
    const __m128i pixels = _mm_set1_epi32(static_cast<int>(clearPixel));
    const __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity());
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = out + size_t(y) * stride;
        float* zrow = depth.data() + size_t(y) * width;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), pixels);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + 4), pixels);
            _mm_storeu_ps(zrow + x, far);
            _mm_storeu_ps(zrow + x + 4, far);
        }
        for (; x < width; ++x) row[x] = clearPixel, zrow[x] = std::numeric_limits<float>::infinity();
    }
}

void FrameRenderer::Draw(uint32_t clearPixel, uint32_t* out, int stride) {
    Impl& f = *impl_;
    f.clearPixel = clearPixel;
    if (!f.hasCamera || f.items.empty()) {
        for (int y = 0; y < f.height; ++y) std::fill_n(out + size_t(y) * stride, f.width, clearPixel);
        return;
    }
    const int threads = RenderThreads();
    const int bands = (f.height + kBandRows - 1) / kBandRows;
    size_t total = 0;
    std::vector<size_t> bases;
    for (const Item& it : f.items) {
        bases.push_back(total);
        total += it.set->IsPolygonSet() && it.hasUV ? it.set->TriangleCount() * 3 : it.set->PointCount();
    }
    f.verts.resize(total);
    f.screenX.resize(total), f.screenY.resize(total);
    bool anyCold = false, anyNormals = false;
    for (const Item& it : f.items) anyCold = anyCold || it.cold, anyNormals = anyNormals || it.normals;
    f.coldVerts.resize(anyCold ? total : 0);
    f.normVerts.resize(anyNormals ? total : 0);
    // The triangles in chunks, set up in parallel.
    f.chunkCount = 0;
    std::vector<size_t> chunkBase;
    for (size_t i = 0; i < f.items.size(); ++i) {
        const size_t nt = f.items[i].set->TriangleCount();
        const size_t n = std::clamp<size_t>(nt / 8192, 1, size_t(threads) * 2);
        for (size_t k = 0; k < n; ++k) {
            if (f.chunks.size() <= f.chunkCount) f.chunks.emplace_back();
            Chunk& c = f.chunks[f.chunkCount++];
            c.item = static_cast<uint32_t>(i);
            c.begin = nt * k / n;
            c.end = nt * (k + 1) / n;
            c.extra.clear(), c.extraCold.clear(), c.extraNorm.clear(), c.tris.clear(), c.lines.clear(), c.points.clear();
            for (auto* bins : {&c.triBins, &c.lineBins, &c.pointBins}) {
                bins->resize(bands);
                for (auto& b : *bins) b.clear();
            }
            chunkBase.push_back(bases[i]);
        }
    }
    f.depth.resize(size_t(f.width) * f.height);
    if (threads == 1) {
        // In submission order, as the bands would draw them, each triangle
        // while its vertices are still in the cache: an item's vertices are
        // worked out a block at a time as its triangles reach them (the
        // blocks are whole fours but for the last, as one range would be).
        f.ClearRows(0, f.height, out, stride);
        f.drawNow = out, f.drawNowStride = stride;
        size_t k = 0;
        for (size_t i = 0; i < f.items.size(); ++i)
            f.VertexStage(f.items[i], bases[i], [&](auto& range, int n) {
                int done = 0;
                auto ready = [&](size_t need) {
                    if (need <= size_t(done)) return;
                    const size_t upto = std::min(size_t(n), (std::max(need, size_t(done) + gVertexBlock) + 3) & ~size_t(3));
                    range(done, static_cast<int>(upto));
                    done = static_cast<int>(upto);
                };
                for (; k < f.chunkCount && f.chunks[k].item == i; ++k) f.TriangleStage(f.chunks[k], chunkBase[k], ready);
            });
        f.drawNow = nullptr;
        return;
    }
    for (size_t i = 0; i < f.items.size(); ++i)
        f.VertexStage(f.items[i], bases[i], [&](auto& range, int n) { ParallelFor(threads, n, range); });
    auto ready = [](size_t) {};
    ParallelFor(threads, static_cast<int>(f.chunkCount), [&](int b, int e) {
        for (int k = b; k < e; ++k) f.TriangleStage(f.chunks[k], chunkBase[k], ready);
    });
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int b; (b = next.fetch_add(1)) < bands;) f.DrawBand(b, out, stride);
    };
    ParallelFor(threads, threads, [&](int, int) { worker(); });
}

}  // namespace scene3d
