// Writing scene objects for other 3D programs: 3DMF (text or binary) and 3DS.
// Both hold 32-bit floats only, so geometry is written shifted by a given
// amount (the scene's origin taken away) to keep what float32 can keep.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene3d/scene3d.h"

namespace scene3d {

// Receives the bytes of the file in order; false stops the writing.
using ByteSink = std::function<bool(const uint8_t* bytes, size_t count)>;

// A 3DMF file written object by object. Text files end their lines with CR.
class MetafileWriter {
public:
    enum class Form { kText, kBinary };
    MetafileWriter(Form form, ByteSink sink);
    ~MetafileWriter();

    // A style, transform, illumination shader, triangle set or group (its
    // contents in order); shift is added to the positions of the geometry
    // it holds. Other objects are not written.
    void Write(const Object& o, const Vec3& shift = {});
    void Push();
    void Pop();
    // Hands the rest to the sink; false when the sink refused any of it.
    bool Finish();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A triangle set with the transform that takes it into the scene.
struct PlacedSet {
    std::shared_ptr<const TriangleSet> set;
    Matrix4 toScene;
    int surface = 0;  // which object it came from (material names)
};
// Every triangle set of the group with its transform, in order; lights left out.
void CollectTriangleSets(const Group& g, const Matrix4& m, int surface, std::vector<PlacedSet>& out);

// A 3DS file of the sets, their transforms baked in and shift added: one
// material per colour of each set, objects of at most 65,535 points and
// 65,535 faces.
bool Write3DS(const std::vector<PlacedSet>& sets, const Vec3& shift, const ByteSink& sink);

}  // namespace scene3d
