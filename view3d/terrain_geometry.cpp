#include "view3d/terrain_geometry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "files/files_resources.h"
#include "foundation/number_format.h"
#include "params/surface_settings.h"
#include "platform/alerts.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "view3d/engine3d.h"
#include "files/texture.h"
#include "view3d/texture_image.h"
#include "files/view3d_records.h"

using namespace scene3d;

std::function<bool(platform::Bitmap&)> PictureFileToPixmap = TexturePixels;

namespace {

// A triangle's vertex numbers within 1..numpunti (a triangulation that was
// interrupted may leave others behind).
bool ValidTriangle(const TriangoloT& t) {
    for (int32_t v : t.v)
        if (v < 1 || v > numpunti) return false;
    return true;
}

Color SlopeColour(int16_t s, int c) {
    const RGBColor& rgb = ColoreSupPend[s][std::clamp(c, 0, 6)];
    return {rgb.red / 65535.0f, rgb.green / 65535.0f, rgb.blue / 65535.0f};
}

std::shared_ptr<TextureShader> TextureShaderOfPicture() {
    platform::Bitmap pixels;
    if (!OKTexture || !PictureFileToPixmap(pixels) || pixels.Width() <= 0 || pixels.Height() <= 0) return nullptr;
    auto shader = std::make_shared<TextureShader>(std::move(pixels));
    shader->wrapU = shader->wrapV = true;
    return shader;
}

// Texture coordinates in double, less a whole number of copies (the floor of
// the smallest) so that they stay small enough for floats; the picture
// repeats, so what is seen does not change.
// A coordinate beyond any number (a scale near 1e30) maps to 0.
struct UVMapping {
    double du = 0, dv = 0;
    static double Sane(double t) { return std::isfinite(t) && std::isfinite(float(t)) ? t : 0; }
    double U(double X) const { return Sane(double(textureScale) * (X + offsetX) - du); }
    double V(double Y) const { return Sane(double(textureScale) * (Y + offsetY) - dv); }
};

UVMapping MappingFor(int16_t s) {
    UVMapping m;
    double minU = INFINITY, minV = INFINITY;
    for (int32_t i = 0; i < NumTriangoli; ++i) {
        if (!ValidTriangle(Triangolo[i])) continue;
        for (int32_t v : Triangolo[i].v) {
            const Vec3 p = ScenePoint(v, s);
            minU = std::min(minU, m.U(p.x));
            minV = std::min(minV, m.V(p.y));
        }
    }
    if (std::isfinite(minU)) m.du = std::floor(minU);
    if (std::isfinite(minV)) m.dv = std::floor(minV);
    return m;
}

// ScenePoint for the loops over the tables: the point count and the
// orientation read once.
class ScenePoints {
public:
    explicit ScenePoints(int16_t s) : s_(s), count_(numpunti), swap_(orientcorrente == 0) {}
    int32_t Count() const { return count_; }
    // Every vertex number within 1..count (one unsigned compare each).
    bool Valid(const TriangoloT& t) const {
        const uint32_t n = uint32_t(std::max(count_, 0));
        return (uint32_t(t.v[0]) - 1u < n) & (uint32_t(t.v[1]) - 1u < n) & (uint32_t(t.v[2]) - 1u < n);
    }
    Vec3 operator[](int32_t p) const {
        const puntotNew& q = *punto[p];
        const double z = q.z[s_];
        return swap_ ? Vec3{q.y, q.x, z} : Vec3{q.x, q.y, z};
    }

private:
    int16_t s_;
    int32_t count_;
    bool swap_;
};

// The triangle's normal from the survey's doubles, (b - a) x (c - a), and its
// vertices in the order that winds counter-clockwise seen from above (b and c
// exchanged, normal negated, when the stored order is clockwise). The table
// keeps either winding; the scene needs up-facing triangles so that removing
// back faces leaves the terrain whole.
struct UpwardTriangle {
    int32_t v[3];
    double n[3];
};

UpwardTriangle Upward(const TriangoloT& t, const ScenePoints& points) {
    UpwardTriangle u{{t.v[0], t.v[1], t.v[2]}, {}};
    const Vec3 pa = points[t.v[0]], pb = points[t.v[1]], pc = points[t.v[2]];
    const double ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
    const double vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
    u.n[0] = uy * vz - uz * vy, u.n[1] = uz * vx - ux * vz, u.n[2] = ux * vy - uy * vx;
    if (u.n[2] < 0) {
        for (double& d : u.n) d = -d;
        std::swap(u.v[1], u.v[2]);
    }
    return u;
}

// Runs the tasks, each on its own thread when threads is set (the first on
// this one), all joined before it returns; then throws what the first task
// to fail threw (a failed allocation).
void Concurrently(bool threads, const std::vector<std::function<void()>>& tasks) {
    std::vector<std::exception_ptr> failed(tasks.size());
    auto run = [&failed, &tasks](size_t k) {
        try {
            tasks[k]();
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (size_t k = 1; k < tasks.size(); ++k) {
        if (threads) pool.emplace_back(run, k);
        else run(k);
    }
    if (!tasks.empty()) run(0);
    for (std::thread& t : pool) t.join();
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

// Runs fn(part, begin, end) for parts contiguous ranges of [0, count), each
// on its own thread, all joined before it returns.
template <typename Fn>
void InParts(size_t count, int parts, Fn fn) {
    std::vector<std::function<void()>> tasks;
    for (int k = 0; k < parts; ++k)
        tasks.push_back([&fn, k, count, parts] { fn(k, count * size_t(k) / size_t(parts), count * size_t(k + 1) / size_t(parts)); });
    Concurrently(parts > 1, tasks);
}

// The rebuild's share of the 3D view's worker threads; a small model stays on one.
int GeometryParts(size_t triangles) {
    return triangles < 20000 ? 1 : std::max(1, scene3d::RenderThreads());
}

// Where each part's valid triangles go in the packed arrays: part k of
// parts covers the triangles InParts gives it, and its first valid one is
// packed triangle first[k]; valid is their number.
struct TriangleParts {
    std::vector<size_t> first;
    size_t valid = 0;
};

TriangleParts PackedPlaces(const ScenePoints& points, int32_t nt, int parts) {
    TriangleParts tp;
    std::vector<size_t> count(size_t(parts), 0);
    InParts(size_t(std::max(nt, 0)), parts, [&](int k, size_t b, size_t e) {
        size_t n = 0;
        for (size_t j = b; j < e; ++j) n += points.Valid(Triangolo[j]);
        count[size_t(k)] = n;
    });
    for (size_t n : count) tp.first.push_back(tp.valid), tp.valid += n;
    return tp;
}

// The positions relative to the set's origin, into positions sized for every point.
void PutPositions(TriangleSet& set, const ScenePoints& points, int parts) {
    const Vec3 o = set.origin;
    float* const positions = set.positions.data();
    InParts(size_t(std::max(points.Count(), 0)), parts, [&](int, size_t b, size_t e) {
        float* out = positions + b * 3;
        for (size_t k = b; k < e; ++k, out += 3) {
            const Vec3 q = points[int32_t(k) + 1];
            out[0] = static_cast<float>(q.x - o.x);
            out[1] = static_cast<float>(q.y - o.y);
            out[2] = static_cast<float>(q.z - o.z);
        }
    });
}

}  // namespace

Vec3 ScenePoint(int32_t p, int16_t s) { return ScenePoints(s)[p]; }

Vec3 TerrainOrigin(int16_t s) {
    const ScenePoints points(s);
    std::vector<uint8_t> used(size_t(std::max<int32_t>(points.Count(), 0)) + 1, 0);
    const int32_t nt = NumTriangoli;
    for (int32_t i = 0; i < nt; ++i) {
        const TriangoloT& t = Triangolo[i];
        if (!points.Valid(t)) continue;
        used[size_t(t.v[0])] = used[size_t(t.v[1])] = used[size_t(t.v[2])] = 1;
    }
    // BoundingBox::Add, inline: the first point, then the smaller and larger of each coordinate.
    int32_t p = 1;
    while (p <= points.Count() && !used[size_t(p)]) ++p;
    if (p > points.Count()) return {};
    Vec3 lo = points[p], hi = lo;
    for (++p; p <= points.Count(); ++p) {
        if (!used[size_t(p)]) continue;
        const Vec3 q = points[p];
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    return {std::round((lo.x + hi.x) / 2), std::round((lo.y + hi.y) / 2), std::round((lo.z + hi.z) / 2)};
}

void SuperficiQD3D(Group& group) {
    if (Vista3D.geometryMode == 0 || Vista3D.geometryMode == 1) {
        auto add = Vista3D.geometryMode == 0 ? NuoviPolyQD3D : TriMeshQD3D;
        if (VediSup[1]) add(group, 1);
        if (VediSup[0]) add(group, 0);
    }
    ModelTrasformCreate();
}

void NuoviPolyQD3D(Group& group, int16_t s) {
    try {
        auto set = std::make_shared<TriangleSet>(kTypePolygonSet);
        const int32_t nt = std::max<int32_t>(NumTriangoli, 0);
        const int parts = GeometryParts(size_t(nt));
        const std::shared_ptr<TextureShader> shader = TextureShaderOfPicture();
        const ScenePoints points(s);
        const size_t np = size_t(std::max(points.Count(), 0));
        // Each part packs its own triangles in table order after those of the parts before it.
        const TriangleParts places = PackedPlaces(points, nt, parts);
        // The arrays are made side by side: the first touch of fresh memory is most of their cost.
        UVMapping uv;
        Concurrently(parts > 1, {[&] { set->origin = TerrainOrigin(s); }, [&] { set->positions.resize(np * 3); },
                                 [&] { set->indices.resize(places.valid * 3); }, [&] { set->colours.resize(places.valid * 3); },
                                 [&] {
                                     if (OKTexture) set->uv.resize(places.valid * 6), uv = MappingFor(s);
                                 }});
        PutPositions(*set, points, parts);
        InParts(size_t(nt), parts, [&](int k, size_t b, size_t e) {
            size_t o = places.first[size_t(k)];
            for (size_t j = b; j < e; ++j) {
                const TriangoloT& t = Triangolo[j];
                if (!points.Valid(t)) continue;
                const UpwardTriangle u = Upward(t, points);
                for (int c = 0; c < 3; ++c) {
                    set->indices[o * 3 + size_t(c)] = static_cast<uint32_t>(u.v[c] - 1);
                    if (OKTexture) {
                        const Vec3 p = points[u.v[c]];
                        set->uv[o * 6 + size_t(c) * 2] = static_cast<float>(uv.U(p.x));
                        set->uv[o * 6 + size_t(c) * 2 + 1] = static_cast<float>(uv.V(p.y));
                    }
                }
                const Color c = SlopeColour(s, t.classe[s + 1]);
                float* colour = &set->colours[o * 3];
                colour[0] = c.r, colour[1] = c.g, colour[2] = c.b;
                ++o;
            }
        });
        set->attributes = std::make_shared<AttributeSet>();
        set->attributes->surfaceShader = shader;
        group.Add(set);
    } catch (const std::bad_alloc&) {
        platform::StopAlert(kAlertNoMemoryForPicture);
    }
}

void TriMeshQD3D(Group& group, int16_t s) {
    if (NumTriangoli < 1) return;
    try {
        auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
        const std::shared_ptr<TextureShader> shader = TextureShaderOfPicture();
        const int32_t nt = NumTriangoli;
        const int parts = GeometryParts(size_t(nt));
        const ScenePoints points(s);
        const size_t np = size_t(std::max(points.Count(), 0));
        // The triangles and their face normals, each part packing its own
        // after those of the parts before it.
        const TriangleParts places = PackedPlaces(points, nt, parts);
        // The arrays are made side by side: the first touch of fresh memory is most of their cost.
        Concurrently(parts > 1, {[&] { mesh->origin = TerrainOrigin(s); }, [&] { mesh->positions.resize(np * 3); },
                                 [&] { mesh->indices.resize(places.valid * 3); },
                                 [&] { mesh->faceNormals.resize(places.valid * 3); },
                                 [&] {
                                     if (arrotondaSup) mesh->vertexNormals.resize(np * 3);
                                 }});
        PutPositions(*mesh, points, parts);
        uint32_t* const indices = mesh->indices.data();
        float* const faces = mesh->faceNormals.data();
        InParts(size_t(nt), parts, [&](int k, size_t b, size_t e) {
            uint32_t* index = indices + places.first[size_t(k)] * 3;
            float* face = faces + places.first[size_t(k)] * 3;
            for (size_t j = b; j < e; ++j) {
                const TriangoloT& t = Triangolo[j];
                if (!points.Valid(t)) continue;
                const UpwardTriangle u = Upward(t, points);
                const double* n = u.n;
                index[0] = uint32_t(u.v[0] - 1), index[1] = uint32_t(u.v[1] - 1), index[2] = uint32_t(u.v[2] - 1);
                index += 3;
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                for (int i = 0; i < 3; ++i) face[i] = len > 0 ? static_cast<float>(n[i] / len) : (i == 2 ? 1.0f : 0.0f);
                face += 3;
            }
        });
        if (arrotondaSup) {
            float* const normals = mesh->vertexNormals.data();
            // Each part sums the normals of the points in its range, triangle
            // by triangle in table order as one pass would. A triangle's normal
            // is worked out again from its packed (upward) corners: for a
            // triangle whose corners were exchanged that is the negated
            // normal bit for bit, but for the sign of a zero, which adds
            // nothing to a sum that starts at +0.
            InParts(np, parts, [&](int, size_t lo, size_t hi) {
                const size_t span = hi - lo;
                std::vector<double> sums(span * 3, 0.0);
                const uint32_t* index = indices;
                for (size_t t = 0; t < places.valid; ++t, index += 3) {
                    const size_t a = index[0], b = index[1], c = index[2];
                    if (!((a - lo < span) | (b - lo < span) | (c - lo < span))) continue;
                    const Vec3 pa = points[int32_t(a) + 1], pb = points[int32_t(b) + 1], pc = points[int32_t(c) + 1];
                    const double ux = pb.x - pa.x, uy = pb.y - pa.y, uz = pb.z - pa.z;
                    const double vx = pc.x - pa.x, vy = pc.y - pa.y, vz = pc.z - pa.z;
                    const double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
                    for (size_t q : {a, b, c}) {
                        if (q - lo >= span) continue;
                        double* to = &sums[(q - lo) * 3];
                        to[0] += n[0], to[1] += n[1], to[2] += n[2];
                    }
                }
                float* out = normals + lo * 3;
                for (size_t k = 0; k < span; ++k, out += 3) {
                    const double* v = &sums[k * 3];
                    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                    // A point of no triangle: straight up (a zero vector has no direction).
                    for (int i = 0; i < 3; ++i) out[i] = len > 0 ? static_cast<float>(v[i] / len) : (i == 2 ? 1.0f : 0.0f);
                }
            });
        }
        if (OKTexture) {
            const UVMapping uv = MappingFor(s);
            mesh->uv.resize(np * 2);
            for (int32_t p = 1; p <= numpunti; ++p) {
                const Vec3 q = ScenePoint(p, s);
                mesh->uv[size_t(p - 1) * 2] = static_cast<float>(uv.U(q.x));
                mesh->uv[size_t(p - 1) * 2 + 1] = static_cast<float>(uv.V(q.y));
            }
        }
        mesh->attributes = std::make_shared<AttributeSet>();
        mesh->attributes->hasDiffuse = true;
        mesh->attributes->diffuse = SlopeColour(s, 1);
        mesh->attributes->surfaceShader = shader;
        TriMesh_ComputeBounds(*mesh, s);
        group.Add(mesh);
    } catch (const std::bad_alloc&) {
        platform::StopAlert(kAlertNoMemoryForPicture);
    }
}

void TriMesh_ComputeBounds(TriangleSet& mesh, int16_t) { mesh.bounds = BoundingBox(); }

void PolyMoveTexture(_documentRecord& doc) {
    if (!OKTexture || !doc.modelGroup) return;
    // The polygon sets in group order: surface 2 first when shown.
    std::vector<int16_t> surfaces;
    if (VediSup[1]) surfaces.push_back(1);
    if (VediSup[0]) surfaces.push_back(0);
    size_t next = 0;
    for (const ObjectRef& o : doc.modelGroup->Objects()) {
        if (!o || o->Type() != kTypePolygonSet || next >= surfaces.size()) continue;
        auto& set = static_cast<TriangleSet&>(*o);
        const int16_t s = surfaces[next++];
        const UVMapping uv = MappingFor(s);
        set.uv.clear();
        set.uv.reserve(set.indices.size() * 2);
        for (uint32_t i : set.indices) {
            const Vec3 p = ScenePoint(int32_t(i) + 1, s);
            set.uv.push_back(static_cast<float>(uv.U(p.x)));
            set.uv.push_back(static_cast<float>(uv.V(p.y)));
        }
    }
}
