// Times the model files: reading a 100,000-triangle binary 3DMF model and its
// text form, and writing a 1,000,000-triangle surface as binary 3DMF and 3DS.
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/scene3d/metafile_reader.h"
#include "platform/scene3d/scene_export.h"

using namespace scene3d;

namespace {

// Times the model reader and writers entirely in memory, so no disk access enters the figures.
// Grid builds each model, Written turns it into bytes, and BestRead parses those bytes again and
// keeps the fastest time. The reading cases prepare their bytes before the clock starts; the two
// writing cases are timed once each.
double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A grid of n x n cells, two triangles each, with face normals.
std::shared_ptr<TriangleSet> Grid(int n) {
    auto g = std::make_shared<TriangleSet>(kTypeTriMesh);
    // Points are stored row by row with i running fastest, so point (i, j) has index j * (n + 1) +
    // i. The indices below depend on this order.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) g->positions.insert(g->positions.end(), {float(i), float(j), float((i * j) % 7)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // For n = 224, i = 2, j = 1 the corners are a = 227, b = 228, c = 452 and d = 453. The
            // two triangles share the diagonal from a to d.
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            g->indices.insert(g->indices.end(), {a, b, d, a, d, c});
            // One normal per triangle, in the order of the indices. It is a constant upward
            // vector, not computed from the heights.
            g->faceNormals.insert(g->faceNormals.end(), {0, 0, 1, 0, 0, 1});
        }
    return g;
}

std::vector<uint8_t> Written(const TriangleSet& s, MetafileWriter::Form form) {
    std::vector<uint8_t> out;
    // The writer delivers its output in pieces, which are appended in order. The callback refers
    // to out, so out must outlive the writer's work.
    MetafileWriter w(form, [&](const uint8_t* b, size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    w.Write(s);
    // Finish has to come before the bytes are returned, so that whatever it still delivers is
    // included.
    w.Finish();
    return out;
}

// The fastest of five reads, in ms.
double BestRead(const std::vector<uint8_t>& bytes) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Each run gets a new group and error text. The time is taken while the group still
        // exists, so releasing the model is not counted.
        GroupRef g;
        std::string error;
        const auto t0 = std::chrono::steady_clock::now();
        ReadMetafile(bytes, g, error);
        best = std::min(best, Ms(t0));
    }
    return best;
}

}  // namespace

int main() {
    const auto model = Grid(224);  // 100,352 triangles
    for (auto form : {MetafileWriter::Form::kBinary, MetafileWriter::Form::kText}) {
        const std::vector<uint8_t> bytes = Written(*model, form);
        const double best = BestRead(bytes);
        std::printf("read %s 3DMF, %zu triangles, %.1f MB: %.1f ms\n",
                    form == MetafileWriter::Form::kBinary ? "binary" : "text", model->TriangleCount(),
                    bytes.size() / 1e6, best);
    }
    {
        // A draped picture of 1024 x 1024 pixels: the text form holds it in hexadecimal.
        auto draped = Grid(64);
        // Dividing by the 64 cells of the grid maps positions to 0 to 1, so the picture covers the
        // surface once. The point (16, 64) gets 0.25, 1.
        for (size_t i = 0; i < draped->PointCount(); ++i)
            draped->uv.insert(draped->uv.end(), {draped->positions[i * 3] / 64, draped->positions[i * 3 + 1] / 64});
        platform::Bitmap picture(1024, 1024);
        // The remainder stays below 0xFFFFFF, so it never reaches the top byte, which is FF in all
        // pixels. The colour changes from pixel to pixel, giving the text form varied data.
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) picture.Set(x, y, 0xFF000000u | uint32_t(x * 7919 + y * 104729) % 0xFFFFFF);
        // The attribute set must exist before the shader is stored in it. The picture is moved
        // into the shader and not used afterwards.
        draped->attributes = std::make_shared<AttributeSet>();
        draped->attributes->surfaceShader = std::make_shared<TextureShader>(std::move(picture));
        const std::vector<uint8_t> bytes = Written(*draped, MetafileWriter::Form::kText);
        const double best = BestRead(bytes);
        std::printf("read text 3DMF with a 1024 x 1024 texture, %.1f MB: %.1f ms\n", bytes.size() / 1e6, best);
    }
    const auto surface = Grid(707);  // 999,698 triangles
    {
        const auto t0 = std::chrono::steady_clock::now();
        // The time includes collecting the output in a growing vector.
        const std::vector<uint8_t> bytes = Written(*surface, MetafileWriter::Form::kBinary);
        std::printf("write binary 3DMF, %zu triangles: %.1f MB in %.0f ms\n", surface->TriangleCount(),
                    bytes.size() / 1e6, Ms(t0));
    }
    {
        size_t size = 0;
        const auto t0 = std::chrono::steady_clock::now();
        // Only counts the bytes, so unlike the binary 3DMF case above no storing of the output is
        // included in the time.
        Write3DS({{surface, Matrix4::Identity(), 0}}, {}, [&](const uint8_t*, size_t n) {
            size += n;
            return true;
        });
        std::printf("write 3DS, %zu triangles: %.1f MB in %.0f ms\n", surface->TriangleCount(), size / 1e6, Ms(t0));
    }
    return 0;
}
