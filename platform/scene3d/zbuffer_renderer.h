// The software z-buffer renderer behind a view's render pass: a vertex
// stage, clipping against hither, yon and a guard band, fixed-point edge
// functions with a top-left fill rule, a float depth buffer with a strict
// less-than test, and bands of rows drawn on worker threads. Every pixel is
// computed from absolute coordinates and the triangles of a band are drawn
// in submission order, so the image does not depend on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene3d/scene3d.h"

namespace scene3d {

// The state a render pass has reached when it submits geometry.
struct DrawState {
    int interpolation = 1;  // 0 flat, 1 per vertex, 2 per pixel
    int backfacing = 0;     // 0 both, 1 remove, 2 flip
    int fill = 0;           // 0 filled, 1 edges, 2 points
    IlluminationModel model = IlluminationModel::kNull;
    Matrix4 transform;      // geometry to scene
};

class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();
    // A frame of width x height pixels seen through the camera (null: none,
    // only the clear colour is drawn).
    void Begin(const Camera* camera, const LightGroup* lights, int width, int height, bool edgesOnly);
    void Add(std::shared_ptr<const TriangleSet> set, const DrawState& state);
    // Draws the frame into out (width x height pixels, stride pixels per row).
    void Draw(uint32_t clearPixel, uint32_t* out, int stride);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether the vertex stage may use 256-bit lanes where the processor has
// them (true); the images are the same either way.
extern bool gWideVertexLanes;

// Whether a triangle whose box holds up to 8 x 8 pixel centres is drawn in
// 256-bit lanes where the processor has them (true); the images are the same
// either way.
extern bool gWideBoxLanes;

// Whether a triangle whose box holds up to 4 x 4 pixel centres is tested at
// all of them at once in 32-bit lanes (true); the images are the same either way.
extern bool gSmallBoxLanes;

// Whether the triangle stage tests eight triangles at a time in 32-bit lanes
// where the processor has them (true); the images are the same either way.
extern bool gEightTriangleLanes;

// On one thread, how many vertices the vertex stage works out at least
// each time the triangles reach one it has not (4096).
extern size_t gVertexBlock;

// 0xFFRRGGBB of a colour, each component clamped to 0..1 (NaN gives 0).
uint32_t PackColor(float r, float g, float b);

}  // namespace scene3d
