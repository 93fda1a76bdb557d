// The terrain in the 3D scene: for each shown surface one polygon per
// triangle coloured by slope class, or one triangle mesh with face normals,
// optional smoothed vertex normals and one colour; texture coordinates from
// the plan position when a texture is loaded. Positions are floats relative
// to a local origin (the centre of the survey's box in whole metres), so a
// survey at a northing of 5,000,000 m keeps its millimetres.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/bitmap.h"
#include "platform/scene3d/scene3d.h"

// Adds the shown surfaces to the group, surface 2 first, then the added
// models' transforms.
void SuperficiQD3D(scene3d::Group& group);
// One polygon per triangle of surface s (0 or 1), wound counter-clockwise
// from above whatever the stored vertex order.
void NuoviPolyQD3D(scene3d::Group& group, int16_t s);
// One triangle mesh of surface s: every survey point, triangles wound
// counter-clockwise from above.
void TriMeshQD3D(scene3d::Group& group, int16_t s);
// Marks the mesh's box empty: the renderer works it out from the points the
// triangles use.
void TriMesh_ComputeBounds(scene3d::TriangleSet& mesh, int16_t s);

// The scene position of survey point p for surface s: (y, x, z) with
// orientcorrente 0, (x, y, z) with 1.
scene3d::Vec3 ScenePoint(int32_t p, int16_t s);
// The local origin of surface s: the centre of the box of the points the
// triangles use, in whole metres.
scene3d::Vec3 TerrainOrigin(int16_t s);

// The texture picture as pixels; false while there is none (the texture's
// picture decoder fills this in).
extern std::function<bool(platform::Bitmap&)> PictureFileToPixmap;
