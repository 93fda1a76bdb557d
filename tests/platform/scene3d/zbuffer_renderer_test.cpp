#include "platform/scene3d/zbuffer_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "tests/platform/scene3d/scene3d_test_support.h"

namespace {

using namespace scene3d_test;

// Scene point of pixel (x, y)'s centre.
void Centre(int x, int y, double& sx, double& sy) {
    sx = x + 0.5;
    sy = kH - (y + 0.5);
}

double Side(const double* a, const double* b, double x, double y) {
    return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
}

// Plain reference: the centre lies strictly inside the triangle.
bool Inside(const Tri& t, double x, double y) {
    const double s0 = Side(t.p[0], t.p[1], x, y), s1 = Side(t.p[1], t.p[2], x, y), s2 = Side(t.p[2], t.p[0], x, y);
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
}

// A view-angle camera on the frame, up along z.
std::shared_ptr<Camera> SightCamera(Vec3 eye, Vec3 target, float hither, float yon) {
    auto cam = std::make_shared<Camera>(CameraKind::kViewAngle);
    cam->location = eye;
    cam->pointOfInterest = target;
    cam->upVector = {0, 0, 1};
    cam->hither = hither;
    cam->yon = yon;
    cam->aspectRatioXToY = float(kW) / kH;
    return cam;
}

uint8_t Byte(double c) { return static_cast<uint8_t>(std::clamp(c, 0.0, 1.0) * 255.0 + 0.5); }
uint32_t Grey(double c) { return 0xFF000000u | Byte(c) << 16 | Byte(c) << 8 | Byte(c); }

TEST(ZBufferRenderer, EmptySceneIsTheClearColour) {
    Scene s;
    s.context->clearColor = {0, 0.5f, 1};
    const platform::Bitmap& b = s.Render();
    EXPECT_EQ(CountNot(b, 0xFF0080FFu), 0);
}

TEST(ZBufferRenderer, OneTriangleCoversExactlyThePixelCentresInsideIt) {
    const Tri t{{{3.3, 4.2, 0}, {57.7, 9.1, 0}, {21.4, 44.6, 0}}, {1, 0, 0}};
    Scene s;
    s.objects.push_back(Polygons({t}));
    const platform::Bitmap& b = s.Render();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double sx, sy;
            Centre(x, y, sx, sy);
            ASSERT_EQ(b.At(x, y), Inside(t, sx, sy) ? 0xFFFF0000u : kWhite) << x << "," << y;
        }
}

// Two triangles of a quad: every pixel of the quad is drawn by exactly one of
// them, also where the shared edge runs through pixel centres.
TEST(ZBufferRenderer, SharedEdgesLeaveNoPinholeAndNoDoublePixel) {
    struct Case {
        const char* name;
        Tri a, b;
    };
    const Case cases[] = {
        {"diagonal through centres",
         {{{10.25, 10.25, 0}, {40.25, 10.25, 0}, {40.25, 40.25, 0}}},
         {{{10.25, 10.25, 0}, {40.25, 40.25, 0}, {10.25, 40.25, 0}}}},
        {"horizontal edge on a centre row",
         {{{5.2, 20.5, 0}, {50.9, 20.5, 0}, {30.3, 45.1, 0}}},
         {{{50.9, 20.5, 0}, {5.2, 20.5, 0}, {22.7, 2.3, 0}}}},
        {"vertical edge on a centre column",
         {{{30.5, 3.3, 0}, {30.5, 44.4, 0}, {3.1, 20.2, 0}}},
         {{{30.5, 44.4, 0}, {30.5, 3.3, 0}, {60.6, 25.8, 0}}}},
        {"steep edge",
         {{{20.0, 1.0, 0}, {23.0, 47.0, 0}, {2.0, 30.0, 0}}},
         {{{23.0, 47.0, 0}, {20.0, 1.0, 0}, {62.0, 12.0, 0}}}},
    };
    for (const Case& c : cases) {
        auto render = [](const Tri& t) {
            Scene s;
            s.style.backfacing = 0;
            s.objects.push_back(Polygons({t}));
            return s.Render();
        };
        const platform::Bitmap a = render(c.a), b = render(c.b);
        Scene both;
        both.objects.push_back(Polygons({c.a, c.b}));
        const platform::Bitmap ab = both.Render();
        int overlap = 0, hole = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inA = a.At(x, y) != kWhite, inB = b.At(x, y) != kWhite;
                overlap += inA && inB;
                double sx, sy;
                Centre(x, y, sx, sy);
                // Strictly inside the union but drawn by neither.
                const bool inside = Inside(c.a, sx, sy) || Inside(c.b, sx, sy);
                hole += inside && !inA && !inB;
            }
        EXPECT_EQ(overlap, 0) << c.name;
        EXPECT_EQ(hole, 0) << c.name;
        EXPECT_EQ(CountNot(ab, kWhite), CountNot(a, kWhite) + CountNot(b, kWhite)) << c.name;
    }
}

TEST(ZBufferRenderer, NearerSurfaceWinsAndTheFirstOfTwoEqualDepthsStays) {
    const Tri low{{{2.2, 2.1, 0}, {60.3, 2.4, 0}, {30.1, 45.2, 0}}, {1, 0, 0}};
    const Tri high{{{2.2, 2.1, 5}, {60.3, 2.4, 5}, {30.1, 45.2, 5}}, {0, 0, 1}};
    const Tri lowGreen{{{2.2, 2.1, 0}, {60.3, 2.4, 0}, {30.1, 45.2, 0}}, {0, 1, 0}};
    for (bool highFirst : {false, true}) {
        Scene s;
        s.objects.push_back(Polygons(highFirst ? std::vector<Tri>{high, low} : std::vector<Tri>{low, high}));
        EXPECT_EQ(s.Render().At(30, 30), 0xFF0000FFu) << highFirst;
    }
    Scene tie;
    tie.objects.push_back(Polygons({lowGreen}));
    tie.objects.push_back(Polygons({low}));
    EXPECT_EQ(tie.Render().At(30, 30), 0xFF00FF00u);
}

// A triangle tilted through the far plane: only the part between hither and
// yon is drawn (the reference is the plane's depth at each centre).
TEST(ZBufferRenderer, TrianglesAreClippedAtHitherAndYon) {
    // Camera at z 100 looking down: eye depth = 100 - z.
    const Tri t{{{3.1, 3.3, 95}, {61.2, 4.4, -40}, {30.7, 45.9, 30}}, {1, 1, 0}};
    Scene s;
    auto cam = TopCamera();
    cam->hither = 10;
    cam->yon = 110;
    s.view->SetCamera(cam);
    s.objects.push_back(Polygons({t}));
    const platform::Bitmap& b = s.Render();
    // z of the plane through the three points at (x, y).
    const double ux = t.p[1][0] - t.p[0][0], uy = t.p[1][1] - t.p[0][1], uz = t.p[1][2] - t.p[0][2];
    const double vx = t.p[2][0] - t.p[0][0], vy = t.p[2][1] - t.p[0][1], vz = t.p[2][2] - t.p[0][2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    int drawn = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double sx, sy;
            Centre(x, y, sx, sy);
            const double z = t.p[0][2] - (nx * (sx - t.p[0][0]) + ny * (sy - t.p[0][1])) / nz;
            const double d = 100 - z;
            if (std::fabs(d - 10) < 0.5 || std::fabs(d - 110) < 0.5) continue;  // along the cut
            const bool want = Inside(t, sx, sy) && d > 10 && d < 110;
            const bool got = b.At(x, y) != kWhite;
            drawn += got;
            wrong += want != got;
        }
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(wrong, 0);
}

TEST(ZBufferRenderer, PerspectiveTriangleBehindTheEyeIsClippedNotWrapped) {
    Scene s;
    auto cam = std::make_shared<Camera>(CameraKind::kViewAngle);
    cam->location = {0, -10, 2};
    cam->pointOfInterest = {0, 0, 0};
    cam->upVector = {0, 0, 1};
    cam->hither = 0.5f;
    cam->yon = 1000;
    cam->fieldOfView = 1.0f;
    cam->aspectRatioXToY = float(kW) / kH;
    s.view->SetCamera(cam);
    // A ground triangle reaching far behind the camera.
    s.objects.push_back(Polygons({Tri{{{-50, -100, 0}, {50, -100, 0}, {0, 100, 0}}, {0, 1, 0}}}));
    const platform::Bitmap& b = s.Render();
    // The ground fills the lower half; the sky above the horizon stays clear.
    EXPECT_EQ(b.At(kW / 2, kH - 1), 0xFF00FF00u);
    EXPECT_EQ(b.At(kW / 2, 0), kWhite);
}

struct LightCase {
    const char* name;
    IlluminationModel model;
    int interpolation;
    std::vector<std::pair<LightKind, Vec3>> lights;
    double expected;  // grey level at the centre of the facing-up square
};

TEST(ZBufferRenderer, LightsAndShadingModesGiveTheExpectedLevel) {
    const double k = 0.4;
    const double s3 = 1 / std::sqrt(3.0);
    const LightCase cases[] = {
        {"null illumination", IlluminationModel::kNull, 0, {}, 1.0},
        {"ambient only", IlluminationModel::kLambert, 0, {{LightKind::kAmbient, {}}}, k},
        {"directional straight down", IlluminationModel::kLambert, 0, {{LightKind::kDirectional, {0, 0, -1}}}, k},
        {"directional slanted", IlluminationModel::kLambert, 0, {{LightKind::kDirectional, {-1, -1, -1}}}, k * s3},
        {"directional from below", IlluminationModel::kLambert, 0, {{LightKind::kDirectional, {0, 0, 1}}}, 0},
        {"zero direction", IlluminationModel::kLambert, 0, {{LightKind::kDirectional, {0, 0, 0}}}, 0},
        {"ambient and directional, vertex", IlluminationModel::kLambert, 1,
         {{LightKind::kAmbient, {}}, {LightKind::kDirectional, {-1, -1, -1}}}, k + k * s3},
        {"ambient and directional, pixel", IlluminationModel::kLambert, 2,
         {{LightKind::kAmbient, {}}, {LightKind::kDirectional, {-1, -1, -1}}}, k + k * s3},
    };
    for (const LightCase& c : cases) {
        Scene s;
        s.style.model = c.model;
        s.style.interpolation = c.interpolation;
        for (auto& [kind, v] : c.lights) s.AddLight(kind, float(k), v);
        s.objects.push_back(Polygons({Tri{{{1.1, 1.2, 0}, {62.3, 1.4, 0}, {31.1, 46.6, 0}}, {1, 1, 1}}}));
        const uint32_t got = s.Render().At(32, 30);
        EXPECT_NEAR(double(got & 255), c.expected * 255, 1.0) << c.name;
    }
}

TEST(ZBufferRenderer, PointLightShinesFromItsPlaceWithoutAttenuation) {
    for (int interpolation : {0, 2}) {
        Scene s;
        s.style.model = IlluminationModel::kLambert;
        s.style.interpolation = interpolation;
        s.AddLight(LightKind::kPoint, 0.8f, {32, 24, 1000});
        s.objects.push_back(Polygons({Tri{{{1.1, 1.2, 0}, {62.3, 1.4, 0}, {31.1, 46.6, 0}}, {1, 1, 1}}}));
        const platform::Bitmap& b = s.Render();
        if (interpolation == 2) {
            // Straight below the light: n.l = 1.
            EXPECT_NEAR(double(b.At(32, 24) & 255), 0.8 * 255, 1.0);
        } else {
            // Flat: at the centroid (31.5, 16.4), 1000 below the light.
            const double dx = 32 - 31.5, dy = 24 - (1.2 + 1.4 + 46.6) / 3;
            const double nl = 1000 / std::sqrt(dx * dx + dy * dy + 1000.0 * 1000.0);
            EXPECT_NEAR(double(b.At(32, 30) & 255), 0.8 * nl * 255, 1.0);
        }
    }
}

TEST(ZBufferRenderer, GouraudInterpolatesVertexNormalsLighting) {
    // A mesh whose vertex normals lean: lit levels differ across the triangle.
    auto m = std::make_shared<TriangleSet>(kTypeTriMesh);
    m->positions = {2, 2, 0, 62, 2, 0, 32, 46, 0};
    m->indices = {0, 1, 2};
    m->vertexNormals = {0, 0, 1, 1, 0, 0, 0, 1, 1};
    Scene s;
    s.style.model = IlluminationModel::kLambert;
    s.style.interpolation = 1;
    s.AddLight(LightKind::kDirectional, 1.0f, {0, 0, -1});
    s.objects.push_back(m);
    const platform::Bitmap& b = s.Render();
    // Near the first vertex n.l = 1, near the second 0, near the third 1/sqrt 2.
    EXPECT_NEAR(double(b.At(4, 45) & 255), 255, 12);
    EXPECT_NEAR(double(b.At(59, 45) & 255), 0, 12);
    EXPECT_NEAR(double(b.At(32, 4) & 255), 255 / std::sqrt(2.0), 12);
    // A pixel halfway along the bottom edge: the mean of the two levels.
    EXPECT_NEAR(double(b.At(32, 45) & 255), 127.5, 6);
}

TEST(ZBufferRenderer, BackfacingRemoveFlipAndBoth) {
    // Clockwise seen from the camera above: a back face.
    const Tri cw{{{2.1, 2.2, 0}, {31.1, 46.3, 0}, {62.4, 1.9, 0}}, {1, 1, 1}};
    struct Case {
        int backfacing;
        double level;
    };
    const double k = 0.5;
    for (const Case& c : {Case{1, -1}, Case{2, k}, Case{0, 0}}) {
        Scene s;
        s.style.model = IlluminationModel::kLambert;
        s.style.backfacing = c.backfacing;
        s.AddLight(LightKind::kDirectional, float(k), {0, 0, -1});
        s.objects.push_back(Polygons({cw}));
        const uint32_t got = s.Render().At(32, 30);
        if (c.level < 0)
            EXPECT_EQ(got, kWhite);
        else
            EXPECT_EQ(got, Grey(c.level)) << c.backfacing;
    }
}

TEST(ZBufferRenderer, EdgesFillDrawsOnlyPixelsOnTheEdges) {
    const Tri t{{{4.3, 5.2, 0}, {58.6, 7.7, 0}, {30.2, 43.9, 0}}, {0, 0, 0}};
    Scene s;
    s.style.fill = 1;
    s.objects.push_back(Polygons({t}));
    const platform::Bitmap& b = s.Render();
    int drawn = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (b.At(x, y) == kWhite) continue;
            ++drawn;
            double sx, sy;
            Centre(x, y, sx, sy);
            double best = 1e9;
            for (int k = 0; k < 3; ++k) {
                const double* a = t.p[k];
                const double* c = t.p[(k + 1) % 3];
                const double len = std::hypot(c[0] - a[0], c[1] - a[1]);
                best = std::min(best, std::fabs(Side(a, c, sx, sy)) / len);
            }
            EXPECT_LT(best, 1.0) << x << "," << y;
        }
    EXPECT_GT(drawn, 2 * 50);
    EXPECT_EQ(b.At(30, 25), kWhite);  // the interior
}

TEST(ZBufferRenderer, PointsFillDrawsTheVertexPixels) {
    const Tri t{{{4.3, 5.2, 0}, {58.6, 7.7, 0}, {30.2, 43.9, 0}}, {0, 0, 0}};
    Scene s;
    s.style.fill = 2;
    s.objects.push_back(Polygons({t}));
    const platform::Bitmap& b = s.Render();
    EXPECT_EQ(CountNot(b, kWhite), 3);
    EXPECT_NE(b.At(4, kH - 6), kWhite);
    EXPECT_NE(b.At(58, kH - 8), kWhite);
    EXPECT_NE(b.At(30, kH - 44), kWhite);
}

TEST(ZBufferRenderer, WireframeRendererDrawsEdgesOfFilledStyle) {
    const Tri t{{{4.3, 5.2, 0}, {58.6, 7.7, 0}, {30.2, 43.9, 0}}, {0, 0, 0}};
    Scene s;
    s.view->SetRenderer(NewRenderer(FourCC("wrfr")));
    s.objects.push_back(Polygons({t}));
    const platform::Bitmap& b = s.Render();
    EXPECT_EQ(b.At(30, 25), kWhite);
    EXPECT_GT(CountNot(b, kWhite), 100);
}

// A 2 x 2 texture over the frame: u = x / 64, v = y / 48 (v upward), so each
// quarter of the pane shows one texel, nearest and wrapped.
TEST(ZBufferRenderer, TextureSamplesTheNearestTexelAndWraps) {
    platform::Bitmap tex(2, 2);
    tex.Set(0, 0, 0xFFFF0000u);  // top left: v high, u low
    tex.Set(1, 0, 0xFF00FF00u);
    tex.Set(0, 1, 0xFF0000FFu);  // bottom left
    tex.Set(1, 1, 0xFF000000u);
    for (double shift : {0.0, 3.0}) {
        auto set = Polygons({Tri{{{0, 0, 0}, {64, 0, 0}, {64, 48, 0}}, {1, 1, 1}},
                             Tri{{{0, 0, 0}, {64, 48, 0}, {0, 48, 0}}, {1, 1, 1}}});
        for (size_t i = 0; i < set->indices.size(); ++i) {
            const float* p = &set->positions[i * 3];
            set->uv.push_back(float(p[0] / 64 + shift));  // whole copies further on: the same picture
            set->uv.push_back(float(p[1] / 48 - shift));
        }
        set->attributes = std::make_shared<AttributeSet>();
        set->attributes->surfaceShader = std::make_shared<TextureShader>(tex);
        Scene s;
        s.objects.push_back(set);
        const platform::Bitmap& b = s.Render();
        EXPECT_EQ(b.At(10, 5), 0xFFFF0000u) << shift;
        EXPECT_EQ(b.At(50, 5), 0xFF00FF00u) << shift;
        EXPECT_EQ(b.At(10, 40), 0xFF0000FFu) << shift;
        EXPECT_EQ(b.At(50, 40), 0xFF000000u) << shift;
    }
}

// A random terrain under perspective, all shading modes: the same bytes on 1,
// 2 and 6 threads.
TEST(ZBufferRenderer, ImageIsTheSameForAnyThreadCount) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(0, 8);
    const int n = 60;
    auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) mesh->positions.insert(mesh->positions.end(), {float(i), float(j), h(rng)});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const uint32_t a = j * n + i;
            mesh->indices.insert(mesh->indices.end(), {a, a + 1, a + n + 1, a, a + n + 1, a + n});
        }
    for (size_t p = 0; p < mesh->PointCount(); ++p) mesh->vertexNormals.insert(mesh->vertexNormals.end(), {0.1f, 0.2f, 1});
    mesh->attributes = std::make_shared<AttributeSet>();
    mesh->attributes->hasDiffuse = true;
    mesh->attributes->diffuse = {0.2f, 0.7f, 0.3f};
    for (int interpolation : {0, 1, 2})
        for (int fill : {0, 1}) {
            std::vector<platform::Bitmap> images;
            for (int threads : {1, 2, 6}) {
                SetRenderThreads(threads);
                Scene s;
                auto cam = std::make_shared<Camera>(CameraKind::kViewAngle);
                cam->location = {-10, -15, 25};
                cam->pointOfInterest = {30, 30, 0};
                cam->upVector = {0, 0, 1};
                cam->hither = 1;
                cam->yon = 200;
                cam->aspectRatioXToY = float(kW) / kH;
                s.view->SetCamera(cam);
                s.style.model = IlluminationModel::kPhong;
                s.style.interpolation = interpolation;
                s.style.fill = fill;
                s.AddLight(LightKind::kAmbient, 0.3f);
                s.AddLight(LightKind::kDirectional, 0.5f, {-1, -1, -1});
                s.AddLight(LightKind::kPoint, 0.2f, {0, 0, 50});
                s.objects.push_back(mesh);
                images.push_back(s.Render());
            }
            EXPECT_GT(CountNot(images[0], kWhite), 500);
            EXPECT_TRUE(images[0] == images[1]) << interpolation << fill;
            EXPECT_TRUE(images[0] == images[2]) << interpolation << fill;
        }
    SetRenderThreads(6);
}

// One thread draws each triangle as it is set up; more threads bin them and
// draw in bands. Random triangles in perspective, some through the hither
// plane and behind the eye, polygons and meshes, textured or not, in every
// fill, backfacing and shading mode: the same bytes either way.
TEST(ZBufferRenderer, DrawingAtSetUpGivesTheBandedImage) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-30, 90), height(-5, 40);
    platform::Bitmap tex(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) tex.Set(x, y, 0xFF000000u | (uint32_t(rng()) & 0xFFFFFFu));
    for (int scene = 0; scene < 12; ++scene) {
        std::vector<Tri> tris;
        for (int i = 0; i < 150; ++i) {
            Tri t;
            for (auto& corner : t.p) corner[0] = coord(rng), corner[1] = coord(rng), corner[2] = height(rng);
            t.colour = {float(rng() % 256) / 255, float(rng() % 256) / 255, float(rng() % 256) / 255};
            tris.push_back(t);
        }
        auto polygons = Polygons(tris);
        auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
        mesh->positions = polygons->positions;
        for (size_t i = 0; i + 2 < polygons->indices.size(); i += 3)
            mesh->indices.insert(mesh->indices.end(), {uint32_t(i), uint32_t(i + 1 + rng() % 2), uint32_t(i + 2)});
        for (size_t p = 0; p < mesh->PointCount(); ++p)
            mesh->vertexNormals.insert(mesh->vertexNormals.end(), {float(rng() % 5) / 4 - 0.5f, 0.3f, 1});
        mesh->attributes = std::make_shared<AttributeSet>();
        mesh->attributes->hasDiffuse = true;
        mesh->attributes->diffuse = {0.8f, 0.5f, 0.2f};
        if (scene % 3 == 1) {
            for (size_t i = 0; i < polygons->indices.size(); ++i)
                polygons->uv.insert(polygons->uv.end(), {float(coord(rng) / 20), float(coord(rng) / 20)});
            polygons->attributes = std::make_shared<AttributeSet>();
            polygons->attributes->surfaceShader = std::make_shared<TextureShader>(tex);
        }
        const Vec3 eye{coord(rng) / 3, coord(rng) / 3, 10.0 + scene};
        for (int fill : {0, 1, 2}) {
            std::vector<platform::Bitmap> images;
            for (int threads : {1, 6}) {
                SetRenderThreads(threads);
                Scene s;
                s.view->SetCamera(SightCamera(eye, {30, 30, 0}, 2, 80 + 10 * scene));
                s.style.model = scene % 2 ? IlluminationModel::kPhong : IlluminationModel::kLambert;
                s.style.interpolation = scene % 3;
                s.style.backfacing = (scene / 3) % 3;
                s.style.fill = fill;
                s.AddLight(LightKind::kAmbient, 0.3f);
                s.AddLight(LightKind::kDirectional, 0.5f, {-1, -1, -1});
                s.AddLight(LightKind::kPoint, 0.2f, {0, 0, 50});
                s.objects.push_back(polygons);
                s.objects.push_back(mesh);
                images.push_back(s.Render());
            }
            EXPECT_GT(CountNot(images[0], kWhite), fill == 2 ? 3 : 50) << scene << fill;  // points: few pixels
            EXPECT_TRUE(images[0] == images[1]) << scene << fill;
        }
    }
    SetRenderThreads(6);
}

// Geometry far from the scene origin keeps its precision: a small triangle at
// a northing of 5,000,000 m draws as the same triangle at the origin.
TEST(ZBufferRenderer, FarOriginRendersLikeTheOrigin) {
    const Tri t{{{20.3, 10.2, 1.5}, {21.4, 10.9, 1.5}, {20.6, 11.3, 1.5}}, {0, 0, 0}};
    auto render = [&](double ox, double oy) {
        Scene s;
        auto cam = TopCamera(ox, oy, 0);
        cam->left = 18, cam->right = 24, cam->top = 13, cam->bottom = 8.5;  // a 6 m frame
        cam->location = {ox, oy, 100};
        cam->pointOfInterest = {ox, oy, 0};
        s.view->SetCamera(cam);
        s.objects.push_back(Polygons({t}, Vec3{ox, oy, 0}));
        return s.Render();
    };
    const platform::Bitmap near0 = render(0, 0), far = render(500000, 5000000);
    EXPECT_GT(CountNot(near0, kWhite), 50);
    EXPECT_TRUE(near0 == far);
}


uint64_t HashOf(const platform::Bitmap& b) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) h = (h ^ b.At(x, y)) * 1099511628211ull;
    return h;
}

// A random scene: a terrain of n x n points over 60 x 45 units with about 1
// in 7 triangles wound the other way, vertex normals in 3 of 4 scenes, and 40
// polygons crossing hither and behind the eye, textured in 1 of 3 scenes.
struct RandomScene {
    std::shared_ptr<TriangleSet> mesh, polygons;
    Vec3 eye;
    platform::Bitmap tex{5, 3};
};

void MakeRandomScene(int scene, unsigned seed, RandomScene& r) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) r.tex.Set(x, y, 0xFF000000u | (uint32_t(rng()) & 0xFFFFFFu));
    const int n = 40 + scene % 5 * 15;
    auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            mesh->positions.insert(mesh->positions.end(),
                                   {float(2 + i * 60.0 / n + unit(rng) * 0.4), float(1 + j * 45.0 / n + unit(rng) * 0.4),
                                    float(3 * std::sin(i * 0.3) + unit(rng) * 2)});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const uint32_t a = j * n + i;
            const bool other = rng() % 7 == 0;
            mesh->indices.insert(mesh->indices.end(), {a, other ? a + n + 1 : a + 1, other ? a + 1 : a + n + 1});
            mesh->indices.insert(mesh->indices.end(), {a, a + n + 1, a + n});
        }
    if (scene % 4 != 3)
        for (size_t p = 0; p < mesh->PointCount(); ++p)
            mesh->vertexNormals.insert(mesh->vertexNormals.end(),
                                       {float(unit(rng) - 0.5), float(unit(rng) - 0.5), float(0.5 + unit(rng))});
    mesh->attributes = std::make_shared<AttributeSet>();
    mesh->attributes->hasDiffuse = true;
    mesh->attributes->diffuse = {float(unit(rng)), float(unit(rng)), float(unit(rng))};
    std::vector<Tri> tris;
    for (int i = 0; i < 40; ++i) {
        Tri t;
        for (auto& corner : t.p) corner[0] = unit(rng) * 120 - 30, corner[1] = unit(rng) * 90 - 20, corner[2] = unit(rng) * 40 - 5;
        t.colour = {float(unit(rng)), float(unit(rng)), float(unit(rng))};
        tris.push_back(t);
    }
    auto polygons = Polygons(tris);
    if (scene % 3 == 2) {
        for (size_t i = 0; i < polygons->indices.size(); ++i)
            polygons->uv.insert(polygons->uv.end(), {float(unit(rng) * 6 - 3), float(unit(rng) * 6 - 3)});
        polygons->attributes = std::make_shared<AttributeSet>();
        polygons->attributes->surfaceShader = std::make_shared<TextureShader>(r.tex);
    }
    r.eye = {unit(rng) * 40 - 10, unit(rng) * 40 - 20, 8 + unit(rng) * 30};
    r.mesh = mesh;
    r.polygons = polygons;
}

// Draws the random scene into s and checks its image against the hash.
void ExpectImage(Scene& s, const RandomScene& r, uint64_t expected, int scene, int threads) {
    s.objects.push_back(r.mesh);
    s.objects.push_back(r.polygons);
    const platform::Bitmap& image = s.Render();
    EXPECT_GT(CountNot(image, kWhite), 20) << scene;
    EXPECT_EQ(HashOf(image), expected) << "scene " << scene << ", " << threads << " threads";
}

// Images of random scenes as this renderer drew them before its set-up was
// made faster: dense terrains of sub-pixel triangles with mixed windings,
// polygons through hither and behind the eye, textures, every shading, fill,
// backfacing and illumination mode, perspective and orthographic, on 1 and 4
// threads. Any change to the drawing must keep every byte of these frames.
TEST(ZBufferRenderer, RandomScenesKeepTheirImages) {
    const uint64_t expected[36] = {
        0x9a1e87734c0f04a4ull, 0x7518d27024ac443dull, 0x92cd54a8a1bf098cull,
        0xce9f6a3e74cbd167ull, 0x56bbde9361bcd2b2ull, 0x8c08c11939bb5e0aull,
        0x45c2f608604fba27ull, 0xe4ab89865090b583ull, 0x276003eebb7d3d4dull,
        0x1a3d36c9463c4084ull, 0x6ee51ee6ba624648ull, 0x9227006eb59f1c79ull,
        0x6808a0c68a590d28ull, 0xc9f0a2585054662full, 0x78b7218ea80a50d8ull,
        0x6fa4e5fde9610bd0ull, 0xc91608b7445256f6ull, 0x6e39e1dd4a46f5e0ull,
        0x21c78c90b6a76046ull, 0xf9fc39d3ea8f2f20ull, 0xbef4a1b2af8913e8ull,
        0x08ef27287c7b8f09ull, 0x4b78372cdd12d63aull, 0xd61f11ebf6649b07ull,
        0xa7759f12d41dbd24ull, 0x0a712984bb70b3bcull, 0x73a69d4632916cddull,
        0x2ae0b16c9fc37dd3ull, 0x6f797d6dda0471d0ull, 0xe0d0728aacf1082cull,
        0xb00629527ed0636cull, 0x0e177280978630beull, 0x1d6f88f25661fdbcull,
        0x1d46bab15007b967ull, 0x7e42854e26f51735ull, 0xf0f3c774c19fb3f9ull
    };
    for (int scene = 0; scene < 36; ++scene) {
        RandomScene r;
        MakeRandomScene(scene, 1000 + scene, r);
        const bool ortho = scene % 6 == 5;
        const int interpolation = scene % 3, backfacing = scene / 3 % 3, fill = scene / 9 % 3 == 2 && scene % 2 ? 2 : scene / 9 % 3 == 1;
        for (int threads : {1, 4}) {
            SetRenderThreads(threads);
            Scene s;
            if (!ortho) s.view->SetCamera(SightCamera(r.eye, {32, 24, 0}, 2, 60 + 5 * scene));
            s.style.model = scene % 4 == 0 ? IlluminationModel::kNull
                            : scene % 4 == 1 ? IlluminationModel::kLambert : IlluminationModel::kPhong;
            s.style.interpolation = interpolation;
            s.style.backfacing = backfacing;
            s.style.fill = fill;
            s.AddLight(LightKind::kAmbient, 0.25f);
            s.AddLight(LightKind::kDirectional, 0.6f, {-1, -0.5, -1});
            s.AddLight(LightKind::kPoint, 0.3f, {20, 10, 30});
            ExpectImage(s, r, expected[scene], scene, threads);
        }
    }
    SetRenderThreads(6);
}

// The same for scenes lit by directional lights alone (the vertex stage
// lights those two vertices at a time), two of them so that many vertices
// face away from one; lit per vertex in most scenes, per pixel and flat in
// some, filled, with every backfacing mode, in perspective. The hashes are
// those of the renderer before that change.
TEST(ZBufferRenderer, RandomScenesInDirectionalLightKeepTheirImages) {
    const uint64_t expected[12] = {
        0x59fac700bd54abf7ull, 0x44d3713f5f9c38dbull, 0x910eeedc256d418dull,
        0xc3bd86f90a6bfb79ull, 0x4aac9af7024c3e99ull, 0xe04d975097a4b5acull,
        0xd3fd51cb5ba2028eull, 0x136b987b0db1a783ull, 0xf9e6ff5f93ac6f22ull,
        0xc45c8b20ee58062eull, 0x645a20db4e1c4e2aull, 0xc01a194154576dfcull
    };
    for (int scene = 0; scene < 12; ++scene) {
        RandomScene r;
        MakeRandomScene(scene, 2000 + scene, r);
        for (int threads : {1, 4}) {
            SetRenderThreads(threads);
            Scene s;
            s.view->SetCamera(SightCamera(r.eye, {32, 24, 0}, 2, 60 + 5 * scene));
            s.style.model = scene % 6 == 5 ? IlluminationModel::kPhong : IlluminationModel::kLambert;
            s.style.interpolation = scene % 4 == 3 ? 2 : scene % 8 == 6 ? 0 : 1;
            s.style.backfacing = scene % 3;
            s.AddLight(LightKind::kAmbient, 0.2f);
            s.AddLight(LightKind::kDirectional, 0.5f, {-1, -0.5, -1});
            s.AddLight(LightKind::kDirectional, 0.4f, {1, 0.3, -0.6});
            ExpectImage(s, r, expected[scene], scene, threads);
        }
    }
    SetRenderThreads(6);
}

// The vertex stage's four-lane path, where the processor has it, against the
// two-lane one: random scenes in each lighting the stage treats apart
// (directional Lambert in lanes, Phong and point lights by Shade, none), with
// mesh sizes that leave each thread's part a remainder, and vertices at NaN
// and far beyond the guard band, draw the same bytes either way.
TEST(ZBufferRenderer, WideVertexLanesDrawTheSameImages) {
    for (int scene = 0; scene < 10; ++scene) {
        RandomScene r;
        MakeRandomScene(scene, 3000 + scene, r);
        if (scene % 2) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            r.mesh->positions[3 * 17] = nan;
            r.mesh->positions[3 * 40 + 2] = 1e30f;
            r.mesh->positions[3 * 41 + 1] = -3e9f;
        }
        uint64_t hashes[2];
        for (bool wide : {false, true}) {
            gWideVertexLanes = wide;
            SetRenderThreads(1 + scene % 3);
            Scene s;
            s.view->SetCamera(SightCamera(r.eye, {32, 24, 0}, 2, 60 + 5 * scene));
            s.style.model = scene % 3 == 0 ? IlluminationModel::kLambert
                            : scene % 3 == 1 ? IlluminationModel::kPhong : IlluminationModel::kNull;
            s.style.interpolation = scene % 5 == 4 ? 2 : 1;
            s.style.backfacing = scene % 3;
            s.AddLight(LightKind::kAmbient, 0.2f);
            s.AddLight(LightKind::kDirectional, 0.5f, {-1, -0.5, -1});
            if (scene % 4 == 1) s.AddLight(LightKind::kPoint, 0.3f, {20, 10, 30});
            s.objects.push_back(r.mesh);
            s.objects.push_back(r.polygons);
            const platform::Bitmap& image = s.Render();
            EXPECT_GT(CountNot(image, kWhite), 20) << scene;
            hashes[wide] = HashOf(image);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << "scene " << scene;
    }
    gWideVertexLanes = true;
    SetRenderThreads(6);
}

// A fine mesh of n x n cells over the frame and a little beyond, corners on
// a quarter-pixel grid (so that edges run through pixel centres and the
// top-left rule decides), its cells split either way, some wound the other
// way, some at the same height (depth ties); and a layer of copies of some
// of its triangles at the same depth in other colours.
struct FineMesh {
    std::shared_ptr<TriangleSet> mesh;
    std::shared_ptr<TriangleSet> polygons;
};
FineMesh MakeFineMesh(std::mt19937& rng, int n) {
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    const double cell = 70.0 / n;
    std::uniform_real_distribution<double> jitter(-cell / 3, cell / 3);
    auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            mesh->positions.push_back(float(quarter(-3 + i * cell + jitter(rng))));
            mesh->positions.push_back(float(quarter(-3 + j * cell * 0.8 + jitter(rng))));
            mesh->positions.push_back(float(rng() % 4 == 0 ? 0.0 : quarter(jitter(rng))));
            mesh->vertexNormals.insert(mesh->vertexNormals.end(), {float(rng() % 5) / 4 - 0.5f, 0.25f, 1});
        }
    std::vector<Tri> layer;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            const bool diagonal = rng() % 2, flipped = rng() % 4 == 0;
            const uint32_t tris[2][3] = {{a, b, diagonal ? d : c}, {diagonal ? a : b, d, c}};
            for (const auto& t : tris) {
                mesh->indices.insert(mesh->indices.end(), {t[0], flipped ? t[2] : t[1], flipped ? t[1] : t[2]});
                if (rng() % 5 == 0) {
                    Tri copy;
                    for (int k = 0; k < 3; ++k)
                        for (int e = 0; e < 3; ++e) copy.p[k][e] = mesh->positions[3 * t[k] + e];
                    copy.colour = {float(rng() % 256) / 255, float(rng() % 256) / 255, 0.5f};
                    layer.push_back(copy);
                }
            }
        }
    mesh->attributes = std::make_shared<AttributeSet>();
    mesh->attributes->hasDiffuse = true;
    mesh->attributes->diffuse = {0.8f, 0.5f, 0.2f};
    return {mesh, Polygons(layer)};
}

// Draws the fine mesh and its layer under the style of scene number scene
// (each shading, lighting and backfacing mode, orthographic and in
// perspective, 1 to 3 threads) and returns the image's hash.
uint64_t DrawFineMesh(const FineMesh& f, int scene) {
    SetRenderThreads(1 + scene % 3);
    Scene s;
    if (scene % 2) s.view->SetCamera(SightCamera({32, -30, 45}, {32, 24, 0}, 2, 200));
    s.style.model = scene % 3 == 0 ? IlluminationModel::kLambert
                    : scene % 3 == 1 ? IlluminationModel::kPhong : IlluminationModel::kNull;
    s.style.interpolation = scene % 5 == 4 ? 2 : scene / 2 % 2;
    s.style.backfacing = scene / 4 % 3;
    s.AddLight(LightKind::kAmbient, 0.3f);
    s.AddLight(LightKind::kDirectional, 0.5f, {-1, -0.5, -1});
    if (scene % 4 == 1) s.AddLight(LightKind::kPoint, 0.3f, {20, 10, 30});
    // Polygons first at times: then they win the ties.
    s.objects.push_back(scene % 3 == 2 ? ObjectRef(f.polygons) : ObjectRef(f.mesh));
    s.objects.push_back(scene % 3 == 2 ? ObjectRef(f.mesh) : ObjectRef(f.polygons));
    const platform::Bitmap& image = s.Render();
    EXPECT_GT(CountNot(image, kWhite), kW * kH / 3) << scene;
    return HashOf(image);
}

// Boxes of up to 8 x 8 pixel centres drawn in 256-bit lanes, where the
// processor has them, and one-centre boxes tested in lanes, on fine meshes
// as below: cells of 2 to 9 pixels, so that the boxes run from one centre to
// wider than the lanes and are cut by the frame's edges and by the bands of 2
// and 3 threads. The plain raster, the wide lanes alone and the wide lanes
// beside the small ones draw the same bytes.
TEST(ZBufferRenderer, WideBoxLanesDrawTheSameImages) {
    std::mt19937 rng(31);
    const int cells[4] = {8, 13, 24, 36};
    for (int scene = 0; scene < 18; ++scene) {
        const FineMesh f = MakeFineMesh(rng, cells[scene % 4]);
        uint64_t hashes[3];
        for (int lanes = 0; lanes < 3; ++lanes) {
            gWideBoxLanes = lanes > 0;
            gSmallBoxLanes = lanes > 1;
            hashes[lanes] = DrawFineMesh(f, scene);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << "scene " << scene;
        EXPECT_EQ(hashes[0], hashes[2]) << "scene " << scene;
    }
    gWideBoxLanes = true;
    gSmallBoxLanes = true;
    SetRenderThreads(6);
}

// Triangles of a few pixels, tested at all the centres of their box at once
// or centre by centre: corners on a quarter-pixel grid, so that edges run
// through pixel centres and the top-left rule decides; the shared edges of a
// fine mesh, some of it wound the other way; a second layer at the same depth
// (the first drawn wins); boxes cut by the frame's edges; each shading and
// backfacing mode, in orthographic and in perspective: the same bytes.
TEST(ZBufferRenderer, SmallBoxLanesDrawTheSameImages) {
    std::mt19937 rng(29);
    gWideBoxLanes = false;
    for (int scene = 0; scene < 12; ++scene) {
        const FineMesh f = MakeFineMesh(rng, 20 + 6 * (scene % 3));
        uint64_t hashes[2];
        for (bool lanes : {false, true}) {
            gSmallBoxLanes = lanes;
            hashes[lanes] = DrawFineMesh(f, scene);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << "scene " << scene;
    }
    gWideBoxLanes = true;
    gSmallBoxLanes = true;
    SetRenderThreads(6);
}


// New numbers for n vertices: the other way round, or at random.
std::vector<uint32_t> NewNumbers(size_t n, std::mt19937* rng) {
    std::vector<uint32_t> to(n);
    for (uint32_t p = 0; p < to.size(); ++p) to[p] = uint32_t(n) - 1 - p;
    if (rng) std::shuffle(to.begin(), to.end(), *rng);
    return to;
}

// The mesh with vertex p numbered to[p] (indices out of range kept).
std::shared_ptr<TriangleSet> Renumbered(const TriangleSet& mesh, const std::vector<uint32_t>& to) {
    auto r = std::make_shared<TriangleSet>(mesh);
    const bool normals = mesh.vertexNormals.size() == mesh.positions.size();
    for (size_t p = 0; p < to.size(); ++p)
        for (int e = 0; e < 3; ++e) {
            r->positions[3 * to[p] + e] = mesh.positions[3 * p + e];
            if (normals) r->vertexNormals[3 * to[p] + e] = mesh.vertexNormals[3 * p + e];
        }
    for (uint32_t& k : r->indices)
        if (k < to.size()) k = to[k];
    return r;
}

// The vertex stage storing four vertices at once against two at a time, in
// coloured light (the channels apart): per-vertex Lambert light with back
// faces flipped (their normals lit again), meshes without normals, the
// terrain alone in view; each frame after one of the mesh numbered
// otherwise, so that a value left unstored shows.
TEST(ZBufferRenderer, FourVerticesStoredAtOnceAreThoseStoredOneByOne) {
    std::mt19937 rng(43);
    for (int scene = 0; scene < 8; ++scene) {
        RandomScene r;
        MakeRandomScene(scene, 4000 + scene, r);
        const auto renumbered = Renumbered(*r.mesh, NewNumbers(r.mesh->PointCount(), scene % 2 ? &rng : nullptr));
        uint64_t hashes[2];
        for (bool wide : {false, true}) {
            gWideVertexLanes = wide;
            SetRenderThreads(1 + scene % 2);
            Scene s;
            s.view->SetCamera(SightCamera(r.eye, {32, 24, 0}, 2, 60 + 5 * scene));
            s.style.model = IlluminationModel::kLambert;
            s.style.interpolation = 1;
            s.style.backfacing = scene % 4 == 2 ? 0 : 2;
            for (LightKind kind : {LightKind::kAmbient, LightKind::kDirectional}) {
                auto l = std::make_shared<Light>(kind);
                l->color = kind == LightKind::kAmbient ? Color{0.3f, 0.1f, 0.05f} : Color{0.2f, 0.5f, 0.9f};
                l->direction = {-1, -0.5, -1};
                s.lights->Add(l);
            }
            s.objects.push_back(wide ? r.mesh : renumbered);
            const platform::Bitmap& image = s.Render();
            EXPECT_GT(CountNot(image, kWhite), kW * kH / 2) << scene;
            hashes[wide] = HashOf(image);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << "scene " << scene;
    }
    gWideVertexLanes = true;
    SetRenderThreads(6);
}

// Triangles under two pixels across, whose box holds one pixel centre: the
// eight lanes leave those that miss it. Corners on a quarter-pixel grid put
// edges through centres (the top-left rule decides); every triangle has its
// own colour, so a triangle left wrongly, or kept wrongly, shows.
TEST(ZBufferRenderer, EightLanesLeaveTheTrianglesThatMissTheirOnlyCentre) {
    std::mt19937 rng(53);
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    for (int scene = 0; scene < 9; ++scene) {
        const int n = 44 + 4 * (scene % 3);
        const double cell = 66.0 / n;
        std::uniform_real_distribution<double> jitter(-cell / 2.5, cell / 2.5);
        std::vector<double> xy;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                xy.insert(xy.end(), {quarter(-1 + i * cell + jitter(rng)), quarter(-1 + j * cell * 0.75 + jitter(rng))});
        std::vector<Tri> tris;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                for (const auto& k : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
                    Tri t;
                    const bool flipped = rng() % 3 == 0;
                    for (int e = 0; e < 3; ++e) {
                        const int q = k[flipped && e ? 3 - e : e];
                        t.p[e][0] = xy[2 * q], t.p[e][1] = xy[2 * q + 1], t.p[e][2] = rng() % 2 ? 0.0 : quarter(jitter(rng));
                    }
                    t.colour = {float(rng() % 256) / 255, float(rng() % 256) / 255, float(rng() % 256) / 255};
                    tris.push_back(t);
                }
            }
        auto polygons = Polygons(tris);
        uint64_t hashes[2];
        for (bool lanes : {false, true}) {
            gEightTriangleLanes = lanes;
            SetRenderThreads(1 + scene % 2);
            Scene s;
            s.style.model = scene % 3 == 0 ? IlluminationModel::kNull : IlluminationModel::kLambert;
            s.style.interpolation = scene % 3;  // per pixel: the centre is not tested alone
            s.style.backfacing = scene / 3;
            s.AddLight(LightKind::kAmbient, 0.4f);
            s.AddLight(LightKind::kDirectional, 0.5f, {-1, -0.5, -1});
            s.objects.push_back(polygons);
            const platform::Bitmap& image = s.Render();
            EXPECT_GT(CountNot(image, kWhite), kW * kH / 3) << scene;
            hashes[lanes] = HashOf(image);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << "scene " << scene;
    }
    gEightTriangleLanes = true;
    SetRenderThreads(6);
}

// The triangle stage's eight-lane first tests against the one-by-one path:
// a fine terrain on a quarter-pixel grid reaching past the frame on every
// side, with corners far outside it, above hither and behind the eye, both
// windings, triangles of zero area (a corner repeated, or three corners on a
// line) and indices out of range, mesh sizes that leave remainders, polygons
// with and without per-corner UV, on 1 to 3 threads: the same bytes.
TEST(ZBufferRenderer, EightTriangleLanesDrawTheSameImages) {
    std::mt19937 rng(41);
    auto quarter = [](double v) { return std::round(v * 4) / 4; };
    for (int scene = 0; scene < 12; ++scene) {
        const int n = 23 + 5 * (scene % 4);
        const double cell = 100.0 / n;
        // Every fourth scene a grid without jitter: edges along rows and columns of pixel centres.
        const double shake = scene % 4 == 1 ? 0 : cell / 3;
        std::uniform_real_distribution<double> jitter(-shake, shake);
        auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                double x = quarter(-18.5 + i * cell + jitter(rng)), y = quarter(-26.5 + j * cell + jitter(rng)),
                       z = quarter(jitter(rng));
                const unsigned odd = rng() % 40;
                if (odd == 0) x = 900;   // beyond the guard band
                if (odd == 1) z = 150;   // above hither from the top, near the eye in perspective
                if (odd == 2) y = -700;
                mesh->positions.insert(mesh->positions.end(), {float(x), float(y), float(z)});
                mesh->vertexNormals.insert(mesh->vertexNormals.end(), {float(rng() % 5) / 4 - 0.5f, 0.25f, 1});
            }
        const uint32_t np = uint32_t(mesh->PointCount());
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                const uint32_t tris[2][3] = {{a, b, d}, {a, d, c}};
                for (const auto& t : tris) {
                    uint32_t k[3] = {t[0], t[1], t[2]};
                    const unsigned odd = rng() % 30;
                    if (odd < 6) std::swap(k[1], k[2]);           // the other winding
                    else if (odd == 6) k[2] = k[0];               // a repeated corner
                    else if (odd == 7 && i + 2 <= n) k[2] = a + 2;  // near a line with a, b
                    else if (odd == 8) k[1] = np + rng() % 3;     // out of range
                    else if (odd == 9) k[0] = 0xFFFFFFFFu;
                    mesh->indices.insert(mesh->indices.end(), {k[0], k[1], k[2]});
                }
            }
        if (scene % 3 == 1) {
            // Three corners on one line, some through pixel centres.
            const uint32_t first = np;
            for (int e = 0; e < 3; ++e)
                mesh->positions.insert(mesh->positions.end(), {float(4.5 + 10 * e), float(3.5 + 7.5 * e), 0.5f});
            mesh->vertexNormals.insert(mesh->vertexNormals.end(), {0, 0, 1, 0, 0, 1, 0, 0, 1});
            for (int r = 0; r < 9; ++r) mesh->indices.insert(mesh->indices.end(), {first, first + 1 + r % 2, first + 2 - r % 2});
        }
        mesh->attributes = std::make_shared<AttributeSet>();
        mesh->attributes->hasDiffuse = true;
        mesh->attributes->diffuse = {0.7f, 0.6f, 0.3f};
        std::vector<Tri> layer;
        std::uniform_real_distribution<double> spread(-40, 110);
        for (int i = 0; i < 37 + scene; ++i) {
            Tri t;
            for (auto& corner : t.p) corner[0] = quarter(spread(rng)), corner[1] = quarter(spread(rng) * 0.8), corner[2] = quarter(spread(rng) / 20);
            if (i % 9 == 4) std::copy(t.p[0], t.p[0] + 3, t.p[2]);
            t.colour = {float(rng() % 256) / 255, 0.4f, float(rng() % 256) / 255};
            layer.push_back(t);
        }
        auto polygons = Polygons(layer);
        platform::Bitmap tex(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) tex.Set(x, y, 0xFF000000u | (uint32_t(rng()) & 0xFFFFFFu));
        if (scene % 2) {
            for (size_t i = 0; i < polygons->indices.size(); ++i)
                polygons->uv.insert(polygons->uv.end(), {float(rng() % 16) / 4, float(rng() % 16) / 4});
            polygons->attributes = std::make_shared<AttributeSet>();
            polygons->attributes->surfaceShader = std::make_shared<TextureShader>(tex);
        }
        // Slivers of the mesh's vertices near one another in number, so that
        // the corner reached last lies in any lane of eight.
        auto slivers = std::make_shared<TriangleSet>(*mesh);
        slivers->indices.clear();
        for (uint32_t k = 0; k + 40 < mesh->PointCount(); k += 3)
            slivers->indices.insert(slivers->indices.end(), {k + uint32_t(rng() % 8), k + uint32_t(rng() % 40), k + uint32_t(rng() % 24)});
        // The same mesh with its vertices numbered otherwise (in odd scenes at
        // random: a triangle's corners lie anywhere in the tables), so that a
        // vertex left out of the stage would show the last frame's.
        const std::vector<uint32_t> to = NewNumbers(mesh->PointCount(), scene % 2 ? &rng : nullptr);
        auto renumbered = Renumbered(*mesh, to), renumberedSlivers = Renumbered(*slivers, to);
        // One thread draws each triangle at set-up, with the box the lanes
        // found and its vertices worked out a few at a time as the triangles
        // reach them; more threads set up all, then draw in bands.
        const int many = 2 + scene % 2;
        const struct { int threads; bool lanes, other; } runs[4] = {{many, false, false}, {1, false, true}, {1, true, false}, {many, true, true}};
        uint64_t hashes[4];
        for (int r = 0; r < 4; ++r) {
            gEightTriangleLanes = runs[r].lanes;
            gVertexBlock = 4 + 8 * (scene % 3);
            SetRenderThreads(runs[r].threads);
            Scene s;
            if (scene % 4 >= 2) s.view->SetCamera(SightCamera({32, -12, 9}, {32, 30, 0}, 2, 90 + 10 * scene));
            s.style.model = scene % 3 == 0 ? IlluminationModel::kLambert
                            : scene % 3 == 1 ? IlluminationModel::kPhong : IlluminationModel::kNull;
            s.style.interpolation = scene % 5 == 4 ? 2 : scene / 2 % 2;
            s.style.backfacing = scene / 3 % 3;
            s.style.fill = scene == 7;
            s.AddLight(LightKind::kAmbient, 0.3f);
            s.AddLight(LightKind::kDirectional, 0.5f, {-1, -0.5, -1});
            const ObjectRef terrain = runs[r].other ? ObjectRef(renumbered) : ObjectRef(mesh);
            s.objects.push_back(scene % 3 == 2 ? ObjectRef(polygons) : terrain);
            s.objects.push_back(scene % 3 == 2 ? terrain : ObjectRef(polygons));
            s.objects.push_back(runs[r].other ? ObjectRef(renumberedSlivers) : ObjectRef(slivers));
            const platform::Bitmap& image = s.Render();
            EXPECT_GT(CountNot(image, kWhite), kW * kH / 3) << scene;
            hashes[r] = HashOf(image);
            EXPECT_EQ(hashes[r], hashes[0]) << "scene " << scene << ", " << runs[r].threads << " threads, lanes " << runs[r].lanes;
        }
    }
    gEightTriangleLanes = true;
    gVertexBlock = 4096;
    SetRenderThreads(6);
}

}  // namespace
