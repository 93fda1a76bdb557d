// Reading a 3DMF model file, text or binary, into a display group of its
// drawable objects: triangle meshes, triangles and polygons (with their
// diffuse colour, normals, texture coordinates and pixmap textures), groups,
// transforms, styles and illumination shaders. Everything else is dropped.
// Every count, index, size, nesting depth and reference is checked against
// the file before it is trusted, so a damaged file gives an error text,
// never a crash, a hang or a huge allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene3d/scene3d.h"

namespace scene3d {

constexpr int kMetafileMaxDepth = 64;              // nested containers and groups
constexpr uint64_t kMetafileMaxTriangles = 4000000;  // in one model
constexpr int kMetafileMaxTextureSide = 8192;      // pixels

struct MetafileLimits {
    uint64_t maxTriangles = kMetafileMaxTriangles;
};

// Reads the file held in bytes. True with group holding the drawable objects
// in file order (possibly none); false with error saying what was wrong.
bool ReadMetafile(const std::vector<uint8_t>& bytes, GroupRef& group, std::string& error,
                  const MetafileLimits& limits = {});

}  // namespace scene3d
