// Tiny scenes for the 3D pixel tests: a 64 x 48 pixmap seen through an
// orthographic camera that maps scene (x, y) to pixel (x, 48 - y).
#pragma once

#include <memory>
#include <vector>

#include "platform/scene3d/scene3d.h"

namespace scene3d_test {

using namespace scene3d;

// Builds small scenes in memory, renders them and lets a test read the pixels back. A test fills a
// Scene with geometry from Polygons, may change its style, lights or camera, then calls Render.
// CountNot sums up the resulting image.
constexpr int kW = 64, kH = 48;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline std::shared_ptr<Camera> TopCamera(double ox = 0, double oy = 0, double oz = 0) {
    auto c = std::make_shared<Camera>(CameraKind::kOrthographic);
    // The eye is 100 above oz looking down, so a point at height z has depth 100 - (z - oz).
    c->location = {ox + kW / 2.0, oy + kH / 2.0, oz + 100};
    c->pointOfInterest = {ox + kW / 2.0, oy + kH / 2.0, oz};
    c->upVector = {0, 1, 0};
    c->hither = 1;
    c->yon = 1000;
    // The frame is measured from the point of interest: ox + 32 - 32 = ox is the left edge, one
    // unit to a pixel.
    c->left = -kW / 2.0f, c->right = kW / 2.0f, c->top = kH / 2.0f, c->bottom = -kH / 2.0f;
    return c;
}

struct Tri {
    double p[3][3];
    Color colour{1, 0, 0};
};

// A polygon set of the triangles, each with its colour.
inline TriangleSetRef Polygons(const std::vector<Tri>& tris, Vec3 origin = {}) {
    auto s = std::make_shared<TriangleSet>(kTypePolygonSet);
    s->origin = origin;
    for (const Tri& t : tris) {
        for (int k = 0; k < 3; ++k) {
            // Positions stay relative to origin, so a large offset never costs them float
            // precision.
            for (int c = 0; c < 3; ++c) s->positions.push_back(static_cast<float>(t.p[k][c]));
            // Corners are never shared: triangle i uses indices 3i to 3i + 2.
            s->indices.push_back(static_cast<uint32_t>(s->indices.size()));
        }
        // One colour per triangle, not per corner.
        s->colours.insert(s->colours.end(), {t.colour.r, t.colour.g, t.colour.b});
    }
    return s;
}

struct Scene {
    std::shared_ptr<View> view = std::make_shared<View>();
    std::shared_ptr<PixmapDrawContext> context = std::make_shared<PixmapDrawContext>(kW, kH);
    std::shared_ptr<LightGroup> lights = std::make_shared<LightGroup>();
    DrawState style;  // interpolation, backfacing, fill and model to submit
    std::vector<ObjectRef> objects;

    Scene() {
        view->SetDrawContext(context);
        view->SetCamera(TopCamera());
        view->SetLightGroup(lights);
        view->SetRenderer(NewRenderer(FourCC("ctwn")));
        // Without illumination the colours appear unlit, so a scene needs no lights.
        style.model = IlluminationModel::kNull;
        style.interpolation = 0;
    }
    void AddLight(LightKind kind, float brightness, Vec3 dirOrPlace = {}) {
        auto l = std::make_shared<Light>(kind);
        l->brightness = brightness;
        if (kind == LightKind::kDirectional) l->direction = dirOrPlace;
        if (kind == LightKind::kPoint) l->location = dirOrPlace;
        lights->Add(l);
    }
    // The result refers to the context's pixmap; copy it if it must outlive the Scene.
    const platform::Bitmap& Render() {
        view->StartRendering();
        // Styles go in before the objects they apply to.
        view->Submit(NewStyle(StyleKind::kInterpolation, style.interpolation));
        view->Submit(NewStyle(StyleKind::kBackfacing, style.backfacing));
        view->Submit(NewStyle(StyleKind::kFill, style.fill));
        view->Submit(std::make_shared<IlluminationShader>(style.model));
        for (const ObjectRef& o : objects) view->Submit(o);
        view->EndRendering();
        return context->Pixmap();
    }
};

// Geometry drawn in exactly this pixel value is not counted.
inline int CountNot(const platform::Bitmap& b, uint32_t pixel) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) n += b.At(x, y) != pixel;
    return n;
}

}  // namespace scene3d_test
