#include "view3d/terrain_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/view3d/engine3d_test_support.h"

namespace {

using namespace scene3d;
using survey_fixture::AddPoint;

class TerrainGeometryTest : public Engine3DTest {
protected:
    void Triangle(int i, int a, int b, int c, int cls = 0) {
        Triangolo[i] = TriangoloT{};
        Triangolo[i].v[0] = a, Triangolo[i].v[1] = b, Triangolo[i].v[2] = c;
        Triangolo[i].classe[1] = Triangolo[i].classe[2] = int16_t(cls);
        NumTriangoli = std::max<int32_t>(NumTriangoli, i + 1);
    }
    std::shared_ptr<TriangleSet> Built(int mode) {
        Vista3D.geometryMode = mode;
        Group g;
        SuperficiQD3D(g);
        EXPECT_EQ(g.Count(), 1u);
        return g.Count() ? std::static_pointer_cast<TriangleSet>(g.At(0)) : nullptr;
    }
    // The scene position of point p (1-based) of a set.
    static Vec3 At(const TriangleSet& s, uint32_t p) {
        return {s.origin.x + s.positions[p * 3], s.origin.y + s.positions[p * 3 + 1], s.origin.z + s.positions[p * 3 + 2]};
    }
};

TEST_F(TerrainGeometryTest, ScenePointFollowsTheOrientation) {
    AddPoint(10, 20, 5, 7);
    struct Case {
        uint8_t orient;
        int16_t s;
        Vec3 want;
    };
    for (const Case& c : {Case{0, 0, {20, 10, 5}}, Case{1, 0, {10, 20, 5}}, Case{0, 1, {20, 10, 7}}}) {
        orientcorrente = c.orient;
        const Vec3 p = ScenePoint(1, c.s);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
        EXPECT_EQ(p.z, c.want.z);
    }
    orientcorrente = 0;
}

TEST_F(TerrainGeometryTest, SurfaceTwoGoesFirstInEitherMode) {
    AddPoint(0, 0, 1, 2);
    AddPoint(0, 10, 1, 2);
    AddPoint(10, 0, 1, 2);
    Triangle(0, 1, 2, 3);
    VediSup[0] = VediSup[1] = 1;
    for (int mode : {0, 1}) {
        Vista3D.geometryMode = mode;
        Group g;
        SuperficiQD3D(g);
        ASSERT_EQ(g.Count(), 2u);
        auto first = std::static_pointer_cast<TriangleSet>(g.At(0));
        auto second = std::static_pointer_cast<TriangleSet>(g.At(1));
        EXPECT_EQ(At(*first, 0).z, 2);
        EXPECT_EQ(At(*second, 0).z, 1);
        EXPECT_EQ(first->Type(), mode ? kTypeTriMesh : kTypePolygonSet);
    }
}

// Seen from above (scene x east, y north), survey (north, east) points
// (0,0) (10,0) (0,10) run clockwise: the mesh and the polygons swap its last
// two corners, so that removing back faces leaves no hole.
TEST_F(TerrainGeometryTest, MeshAndPolygonsWindCounterClockwiseFromAbove) {
    AddPoint(0, 0, 0);
    AddPoint(0, 10, 0);
    AddPoint(10, 0, 0);
    AddPoint(20, 20, 0);  // in no triangle
    AddPoint(0, 30, 0);
    AddPoint(0, 30, 10);  // a vertical triangle with 2 and 5
    Triangle(0, 1, 3, 2);
    Triangle(1, 2, 5, 6);
    arrotondaSup = 1;
    auto mesh = Built(1);
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2, 1, 4, 5}));
    EXPECT_FLOAT_EQ(mesh->faceNormals[2], 1.0f);
    EXPECT_FLOAT_EQ(mesh->faceNormals[5], 0.0f);  // vertical: left alone
    EXPECT_EQ(mesh->PointCount(), 6u);            // every survey point
    // The point of no triangle gets an upward normal rather than NaN.
    EXPECT_EQ(mesh->vertexNormals[3 * 3 + 2], 1.0f);
    EXPECT_EQ(mesh->attributes->diffuse.r, ColoreSupPend[0][1].red / 65535.0f);
    auto polys = Built(0);
    EXPECT_EQ(polys->indices, (std::vector<uint32_t>{0, 1, 2, 1, 4, 5}));
    // The texture corners follow their vertices.
    OKTexture = 1;
    textureScale = 1;
    offsetX = offsetY = 0;
    polys = Built(0);
    ASSERT_EQ(polys->uv.size(), 12u);
    for (size_t i = 0; i < 3; ++i) {
        const Vec3 p = At(*polys, polys->indices[i]);
        EXPECT_FLOAT_EQ(polys->uv[i * 2 + 1] - polys->uv[1], float(p.y - At(*polys, 0).y)) << i;
        EXPECT_FLOAT_EQ(polys->uv[i * 2] - polys->uv[0], float(p.x - At(*polys, 0).x)) << i;
    }
    OKTexture = 0;
    arrotondaSup = 0;
    EXPECT_TRUE(Built(1)->vertexNormals.empty());
}

TEST_F(TerrainGeometryTest, VertexNormalsWeighTrianglesByArea) {
    // A big flat triangle and a small steep one share point 1.
    AddPoint(0, 0, 0);
    AddPoint(0, 100, 0);
    AddPoint(100, 0, 0);
    AddPoint(-1, 0, 0);
    AddPoint(0, -1, 1);
    Triangle(0, 1, 2, 3);
    Triangle(1, 1, 4, 5);
    arrotondaSup = 1;
    auto mesh = Built(1);
    const float* n = &mesh->vertexNormals[0];
    EXPECT_GT(n[2], 0.999f);  // the big triangle dominates
    EXPECT_NE(n[0], 0.0f);    // the small one leans it a little
    EXPECT_LT(std::fabs(n[0]), 0.001f);
    arrotondaSup = 0;
}

TEST_F(TerrainGeometryTest, BoundsAndOriginComeFromThePointsTrianglesUse) {
    AddPoint(5000000.2, 500000.7, 100);
    AddPoint(5000010.2, 500000.7, 101);
    AddPoint(5000000.2, 500010.7, 102);
    AddPoint(0, 0, 0);  // a stray point far away
    Triangle(0, 1, 2, 3);
    for (int mode : {0, 1}) {
        auto set = Built(mode);
        const BoundingBox b = set->ComputeBounds();
        EXPECT_NEAR(b.min.x, 500000.7, 1e-5) << mode;
        EXPECT_NEAR(b.max.y, 5000010.2, 1e-5) << mode;
        EXPECT_EQ(set->origin.x, 500006);
        EXPECT_EQ(set->origin.y, 5000005);
        // Kept to the millimetre relative to the origin.
        EXPECT_NEAR(set->positions[0], 500000.7 - 500006, 1e-5);
        EXPECT_NEAR(set->positions[1], 5000000.2 - 5000005, 1e-5);
    }
}

TEST_F(TerrainGeometryTest, TextureCoordinatesFromThePlanPosition) {
    AddPoint(40, 100, 0);  // scene (100, 40)
    AddPoint(40, 120, 0);
    AddPoint(60, 100, 0);
    Triangle(0, 1, 2, 3);
    OKTexture = 1;
    textureScale = 0.05f;
    offsetX = offsetY = 0;
    for (int mode : {0, 1}) {
        auto set = Built(mode);
        // (5, 2) at (100, 40), less whole copies; a metre is 0.05.
        const float u = set->uv[0], v = set->uv[1];
        EXPECT_NEAR(u - std::round(u), 0.0f, 1e-6);
        EXPECT_NEAR(v - std::round(v), 0.0f, 1e-6);
        EXPECT_FLOAT_EQ(set->uv[2] - u, 1.0f);  // 20 m east
    }
    // Far from the origin the coordinates stay small and keep their steps.
    Start();
    OKTexture = 1;
    AddPoint(5000000.0, 500000.0, 0);
    AddPoint(5000000.0, 500000.3, 0);
    AddPoint(5000000.3, 500000.0, 0);
    Triangle(0, 1, 2, 3);
    auto set = Built(1);
    EXPECT_LT(std::fabs(set->uv[0]), 2.0f);
    EXPECT_NEAR(set->uv[2] - set->uv[0], 0.015f, 1e-6);
    OKTexture = 0;
}

TEST_F(TerrainGeometryTest, NoTrianglesAddsNothing) {
    AddPoint(0, 0, 0);
    NumTriangoli = 0;
    Vista3D.geometryMode = 1;
    Group mesh;
    SuperficiQD3D(mesh);
    EXPECT_EQ(mesh.Count(), 0u);
    auto polys = Built(0);
    EXPECT_EQ(polys->TriangleCount(), 0u);
}

TEST_F(TerrainGeometryTest, EveryTriangleIsAPolygonAndBadVertexNumbersAreSkipped) {
    Start(25000);
    const int n = 142;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) AddPoint(j, i, 0);
    int t = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i + 1;
            Triangle(t, a, a + 1, a + n + 1, t % 7);
            Triangle(t + 1, a, a + n + 1, a + n, (t + 1) % 7);
            t += 2;
        }
    ASSERT_EQ(NumTriangoli, 141 * 141 * 2);  // more than 32,767
    EXPECT_EQ(Built(0)->TriangleCount(), 39762u);
    // A triangulation stopped halfway may leave numbers beyond the points.
    Triangolo[5].v[1] = numpunti + 1;
    Triangolo[6].v[2] = 0;
    EXPECT_EQ(Built(0)->TriangleCount(), 39760u);
    EXPECT_EQ(Built(1)->TriangleCount(), 39760u);
}

// The rebuild of a big model on worker threads packs the same arrays as the
// plain rule in one pass: triangles in table order wound counter-clockwise
// from above, bad vertex numbers skipped, face normals, and vertex normals
// summed triangle by triangle in table order; a point of no triangle points up.
TEST_F(TerrainGeometryTest, RebuildOnWorkerThreadsGivesThePlainOnePassArrays) {
    Start(30000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const int n = 120;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) AddPoint(5000000 + j + unit(rng) * 0.6, 600000 + i + unit(rng) * 0.6, 100 + 5 * unit(rng));
    int t = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i + 1;
            // Either winding; now and then a vertex number a stopped triangulation leaves behind.
            const bool other = rng() % 3 == 0;
            Triangle(t++, a, other ? a + n + 1 : a + 1, other ? a + 1 : a + n + 1, int(rng() % 7));
            Triangle(t++, rng() % 97 == 0 ? numpunti + 1 + int(rng() % 5) : a, a + n + 1, a + n, int(rng() % 7));
        }
    Triangle(t++, 0, 5, 9);
    arrotondaSup = 1;
    // The plain rule, in double from the survey's points.
    std::vector<uint32_t> indices;
    std::vector<double> sums(size_t(numpunti) * 3, 0.0);
    std::vector<float> faces, normals;
    for (int32_t k = 0; k < NumTriangoli; ++k) {
        int32_t v[3] = {Triangolo[k].v[0], Triangolo[k].v[1], Triangolo[k].v[2]};
        if (std::any_of(v, v + 3, [](int32_t p) { return p < 1 || p > numpunti; })) continue;
        const Vec3 a = ScenePoint(v[0], 0), b = ScenePoint(v[1], 0), c = ScenePoint(v[2], 0);
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        double nn[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (nn[2] < 0) {
            for (double& d : nn) d = -d;
            std::swap(v[1], v[2]);
        }
        const double len = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
        for (int i = 0; i < 3; ++i) {
            indices.push_back(uint32_t(v[i] - 1));
            faces.push_back(float(nn[i] / len));
            for (int d = 0; d < 3; ++d) sums[size_t(v[i] - 1) * 3 + size_t(d)] += nn[d];
        }
    }
    for (int32_t p = 0; p < numpunti; ++p) {
        const double* s = &sums[size_t(p) * 3];
        const double len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (int i = 0; i < 3; ++i) normals.push_back(len > 0 ? float(s[i] / len) : i == 2 ? 1.0f : 0.0f);
    }
    ASSERT_GT(NumTriangoli, 20000);
    ASSERT_LT(indices.size() / 3, size_t(NumTriangoli) - 100);  // bad vertex numbers in every part
    const int keep = RenderThreads();
    std::shared_ptr<TriangleSet> onePolygons;
    for (int threads : {1, 2, 5, 6}) {
        SetRenderThreads(threads);
        const std::shared_ptr<TriangleSet> mesh = Built(1), polygons = Built(0);
        ASSERT_TRUE(mesh && polygons);
        EXPECT_EQ(mesh->indices, indices) << threads;
        EXPECT_EQ(polygons->indices, indices) << threads;
        EXPECT_EQ(0, std::memcmp(mesh->faceNormals.data(), faces.data(), faces.size() * sizeof(float))) << threads;
        ASSERT_EQ(mesh->vertexNormals.size(), normals.size());
        EXPECT_EQ(0, std::memcmp(mesh->vertexNormals.data(), normals.data(), normals.size() * sizeof(float))) << threads;
        EXPECT_EQ(mesh->positions, polygons->positions) << threads;
        if (!onePolygons) onePolygons = polygons;
        EXPECT_EQ(polygons->colours, onePolygons->colours) << threads;
        EXPECT_EQ(polygons->positions, onePolygons->positions) << threads;
        EXPECT_EQ(polygons->origin.x, onePolygons->origin.x) << threads;
        EXPECT_EQ(polygons->origin.y, onePolygons->origin.y) << threads;
    }
    SetRenderThreads(keep);
}

}  // namespace
