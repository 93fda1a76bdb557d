#include "view3d/terrain_geometry.h"

#include <algorithm>
#include <cmath>
#include <new>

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

void PutPositions(TriangleSet& set, int16_t s) {
    set.origin = TerrainOrigin(s);
    const ScenePoints points(s);
    const Vec3 o = set.origin;
    set.positions.resize(size_t(points.Count()) * 3);
    float* out = set.positions.data();
    for (int32_t p = 1; p <= points.Count(); ++p, out += 3) {
        const Vec3 q = points[p];
        out[0] = static_cast<float>(q.x - o.x);
        out[1] = static_cast<float>(q.y - o.y);
        out[2] = static_cast<float>(q.z - o.z);
    }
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
        PutPositions(*set, s);
        const std::shared_ptr<TextureShader> shader = TextureShaderOfPicture();
        const UVMapping uv = OKTexture ? MappingFor(s) : UVMapping();
        set->indices.reserve(size_t(std::max<int32_t>(NumTriangoli, 0)) * 3);
        set->colours.reserve(size_t(std::max<int32_t>(NumTriangoli, 0)) * 3);
        const ScenePoints points(s);
        for (int32_t i = 0; i < NumTriangoli; ++i) {
            const TriangoloT& t = Triangolo[i];
            if (!ValidTriangle(t)) continue;
            for (int32_t v : Upward(t, points).v) {
                set->indices.push_back(static_cast<uint32_t>(v - 1));
                if (OKTexture) {
                    const Vec3 p = ScenePoint(v, s);
                    set->uv.push_back(static_cast<float>(uv.U(p.x)));
                    set->uv.push_back(static_cast<float>(uv.V(p.y)));
                }
            }
            const Color c = SlopeColour(s, t.classe[s + 1]);
            set->colours.insert(set->colours.end(), {c.r, c.g, c.b});
        }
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
        PutPositions(*mesh, s);
        const ScenePoints points(s);
        const size_t np = size_t(points.Count());
        std::vector<double> sums(np * 3, 0.0);
        const int32_t nt = NumTriangoli;
        mesh->indices.resize(size_t(nt) * 3);
        mesh->faceNormals.resize(size_t(nt) * 3);
        uint32_t* index = mesh->indices.data();
        float* face = mesh->faceNormals.data();
        double* sum = sums.data();
        for (int32_t j = 0; j < nt; ++j) {
            const TriangoloT& t = Triangolo[j];
            if (!points.Valid(t)) continue;
            const UpwardTriangle u = Upward(t, points);
            const double* n = u.n;
            const uint32_t a = uint32_t(u.v[0] - 1), b = uint32_t(u.v[1] - 1), c = uint32_t(u.v[2] - 1);
            index[0] = a, index[1] = b, index[2] = c;
            index += 3;
            for (uint32_t k : {a, b, c}) {
                double* to = sum + size_t(k) * 3;
                to[0] += n[0], to[1] += n[1], to[2] += n[2];
            }
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; ++i) face[i] = len > 0 ? static_cast<float>(n[i] / len) : (i == 2 ? 1.0f : 0.0f);
            face += 3;
        }
        mesh->indices.resize(size_t(index - mesh->indices.data()));
        mesh->faceNormals.resize(size_t(face - mesh->faceNormals.data()));
        if (arrotondaSup) {
            mesh->vertexNormals.resize(np * 3);
            float* out = mesh->vertexNormals.data();
            for (size_t k = 0; k < np; ++k, out += 3) {
                const double* v = &sum[k * 3];
                const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // A point of no triangle: straight up (a zero vector has no direction).
                for (int i = 0; i < 3; ++i) out[i] = len > 0 ? static_cast<float>(v[i] / len) : (i == 2 ? 1.0f : 0.0f);
            }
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
