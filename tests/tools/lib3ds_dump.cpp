// Lists what lib3ds reads from a 3DS file: one line per mesh (name, points,
// faces, first point) and per material (name, diffuse colour 0-255), then
// the totals. Built only when lib3ds is installed; the tests run it.
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Lib3dsFile* f = lib3ds_file_load(argv[1]);
    if (!f) {
        std::printf("unreadable\n");
        return 1;
    }
    long meshes = 0, faces = 0, materials = 0;
    for (Lib3dsMesh* m = f->meshes; m; m = m->next) {
        ++meshes;
        faces += long(m->faces);
        std::printf("mesh %s %lu %lu", m->name, static_cast<unsigned long>(m->points),
                    static_cast<unsigned long>(m->faces));
        if (m->points > 0)
            std::printf(" %.3f %.3f %.3f", m->pointL[0].pos[0], m->pointL[0].pos[1], m->pointL[0].pos[2]);
        if (m->faces > 0) std::printf(" %s", m->faceL[0].material);
        std::printf("\n");
    }
    for (Lib3dsMaterial* m = f->materials; m; m = m->next) {
        ++materials;
        std::printf("material %s %ld %ld %ld\n", m->name, std::lround(m->diffuse[0] * 255),
                    std::lround(m->diffuse[1] * 255), std::lround(m->diffuse[2] * 255));
    }
    std::printf("meshes %ld\nfaces %ld\nmaterials %ld\n", meshes, faces, materials);
    lib3ds_file_free(f);
    return 0;
}
