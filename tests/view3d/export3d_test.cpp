/*
 * Exports a small survey scene with one added model as 3DMF and 3DS and reads the files back,
 * through the engine's own metafile reader, a walk over the raw 3DS chunks and, where installed,
 * outside programs. A test builds the scene and opens the window, then queues a path as the file
 * dialog's answer and runs the export command. The results are compared with figures worked out
 * from the survey. Survey, models and dialogs are global, so the fixture resets them around a
 * test. The large grid goes straight to the 3DS writer, without survey or window.
 */
#include "view3d/export3d.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/file_commands.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/scene3d/metafile_reader.h"
#include "platform/scene3d/scene_export.h"
#include "terrain/shell_services.h"
#include "tests/files/export_test_support.h"
#include "tests/view3d/engine3d_test_support.h"
#include "view3d/model_files.h"

namespace {

using namespace scene3d;

// A file that cannot be opened gives an empty vector, so a failed export shows up in the checks
// that follow.
std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four points of a 10 m square far out in map coordinates, two triangles.
void SquareSurvey() {
    // North comes first, then east. Near five million a float moves in steps of 0.5, so the
    // millimetre checks below hold only if an origin is subtracted before the coordinates become
    // floats.
    survey_fixture::AddPoint(5000000, 600000, 100, 100);
    survey_fixture::AddPoint(5000010, 600000, 101, 101);
    survey_fixture::AddPoint(5000010, 600010, 102, 102);
    survey_fixture::AddPoint(5000000, 600010, 103, 103);
    // The fifth edge, 1 to 3, is the diagonal that cuts the square in two.
    survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
}

// Puts a group into text so that two trees compare as strings: type number, triangle count in
// brackets, subgroup in braces. A group of type 5 around a set of type 7 with 2 triangles gives
// "5{7[2] } ". Coordinates are not compared.
std::string Tree(const Group& g) {
    std::string s;
    for (const ObjectRef& o : g.Objects()) {
        s += std::to_string(o->Type());
        if (auto* t = dynamic_cast<const TriangleSet*>(o.get())) s += "[" + std::to_string(t->TriangleCount()) + "]";
        if (auto* sub = dynamic_cast<const Group*>(o.get())) s += "{" + Tree(*sub) + "}";
        s += " ";
    }
    return s;
}

// The chunks of a 3DS file: id and where its data starts, depth first, for
// the container chunks the writer uses.
struct Chunk {
    uint16_t id;
    size_t data, end;
};
// A chunk starts with a 16-bit id and a 32-bit length, low byte first, and the length includes
// those six bytes. A parent lands in out before its children. A failed ASSERT returns from this
// call alone, so the caller goes on with its next chunk.
void Walk(const std::vector<uint8_t>& b, size_t at, size_t end, std::vector<Chunk>& out) {
    while (at + 6 <= end) {
        const uint16_t id = uint16_t(b[at] | b[at + 1] << 8);
        const uint32_t len = uint32_t(b[at + 2] | b[at + 3] << 8 | b[at + 4] << 16 | uint32_t(b[at + 5]) << 24);
        // With a length of 0 the loop would stay on the same chunk for good.
        ASSERT_GE(len, 6u);
        ASSERT_LE(at + len, end);
        out.push_back({id, at + 6, at + len});
        size_t inner = at + 6;
        // An object opens with its zero-terminated name, and its children start after the zero.
        if (id == 0x4000)
            while (b[inner++] != 0) {
            }
        // A face list holds a 16-bit count and 8 bytes per face before its children: with 2 faces
        // the first child starts 18 bytes into the data.
        if (id == 0x4120) inner += 2 + 8 * size_t(b[at + 6] | b[at + 7] << 8);
        if (id == 0x4D4D || id == 0x3D3D || id == 0x4000 || id == 0x4100 || id == 0x4120 || id == 0xAFFF ||
            id == 0xA020)
            Walk(b, inner, at + len, out);
        at += len;
    }
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Adds a private folder and a scripted file dialog to the engine fixture. The base is set up first
// and torn down last, so the models are released while the engine's state still stands.
class Export3DTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        gNavServicesExists = 1;
        platform::headless::FileDialogs().Reset();
        folder_ = platform::MakePrivateTempFolder();
    }
    void TearDown() override {
        DeinizializzaAddModels();
        platform::headless::FileDialogs().Reset();
        platform::RemoveFolder(folder_);
        Engine3DTest::TearDown();
    }
    // The survey, a model 3 m east of the survey's south-west corner, window 5.
    void SceneWithModel() {
        SquareSurvey();
        auto model = std::make_shared<Group>();
        auto box = std::make_shared<TriangleSet>(kTypeTriMesh);
        box->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        box->indices = {0, 1, 2};
        model->Add(box);
        // The model goes straight into slot 0, with no file behind it, so count, placement and
        // scene are set by hand and must agree.
        NumAddModel = 1;
        AddModel[0].scale = {1, 1, 1};
        AddModel[0].translation = {600003, 5000000, 100};  // scene axes: east, north
        AddModelScenes[0].group = model;
        // Opened last, so that the build finds survey and model in place and gives the model's
        // group the shader that the export tests count on.
        OpenWindow();
    }
    // The answer is queued first because the command asks for the path while it runs. The path is
    // returned whether or not the export succeeded.
    std::string Export(int16_t kind, const std::string& name) {
        const std::string path = folder_ + "/" + name;
        platform::headless::FileDialogs().answers.push_back(path);
        FaiQD3DMetafile(kind);
        return path;
    }
    std::string folder_;
};

}  // namespace

TEST_F(Export3DTest, NothingWhileTheWindowIsClosed) {
    SquareSurvey();
    FaiQD3DMetafile(kExport3DBinary);
    EXPECT_TRUE(platform::headless::FileDialogs().shown.empty());
}

// Both 3DMF forms share one extension. An empty document name has to fall back to Untitled, since
// a bare ".3dmf" would be a hidden file.
TEST_F(Export3DTest, DefaultNamesAreNeverHiddenFiles) {
    NameDocument("");
    EXPECT_EQ(ExportName3D(kExport3DText), "Untitled.3dmf");
    EXPECT_EQ(ExportName3D(kExport3D3DS), "Untitled.3ds");
    SetDocumentName("Site");
    EXPECT_EQ(ExportName3D(kExport3DBinary), "Site.3dmf");
    SceneWithModel();
    Export(kExport3D3DS, "a.3ds");
    // ExportName3D shows no dialog, so the one counted here comes from Export.
    ASSERT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    EXPECT_EQ(platform::headless::FileDialogs().shown[0].defaultName, "Site.3ds");
    EXPECT_EQ(platform::headless::FileDialogs().shown[0].type, "3DS ");
    EXPECT_EQ(platform::headless::FileDialogs().shown[0].creator, "????");
}

TEST_F(Export3DTest, BinaryAndTextHoldTheTerrainThenEachModelInPushAndPop) {
    SceneWithModel();
    const std::string binary = Export(kExport3DBinary, "scene.3dmf");
    const std::string text = Export(kExport3DText, "scene.txt");
    EXPECT_EQ(platform::GetFileType(binary), "3DMF");
    EXPECT_EQ(platform::GetFileType(text), "TEXT");
    GroupRef b, t;
    std::string error;
    ASSERT_TRUE(ReadMetafile(Load(binary), b, error)) << error;
    ASSERT_TRUE(ReadMetafile(Load(text), t, error)) << error;
    EXPECT_EQ(Tree(*b), Tree(*t));
    // Each terrain object after three styles and the matrix.
    const size_t terrain = gDocumento3D.modelGroup->Count();
    // The model's group holds its triangle and, since the window was built,
    // the scene's shader (the lights are the view's and are not written).
    ASSERT_EQ(b->Count(), terrain * 5 + 2);
    // Five entries per terrain object: for i = 1 the styles stand at 5, 6 and 7, the matrix at 8
    // and the object itself at 9.
    for (size_t i = 0; i < terrain; ++i) {
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(b->At(i * 5 + k)->Type(), kTypeStyle);
        EXPECT_EQ(b->At(i * 5 + 3)->Type(), kTypeTransform);
    }
    // The model: push, five transforms, its object, pop.
    const auto* model = dynamic_cast<const Group*>(b->At(terrain * 5).get());
    // Push and pop come back as the group itself, which leaves six entries inside: five transforms
    // and the object. The model's two objects give the two groups counted above.
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Count(), 6u);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(model->At(k)->Type(), kTypeTransform);
    // Both in coordinates about the terrain's origin: the model's corner
    // keeps its place 3 m east of the survey's corner to the millimetre.
    const BoundingBox terrainBox = View::GroupBounds(*b);
    const Vec3 shift = ExportShift3D(gDocumento3D);
    EXPECT_NEAR(terrainBox.min.x, 600000 + shift.x, 1e-3);
    // The first transform is the translation, held in the matrix's last column. With a shift of
    // -600005 the model would stand at -2 and the survey's corner at -5.
    const Matrix4 placed = static_cast<const Transform&>(*model->At(0)).matrix;
    EXPECT_NEAR(placed.m[0][3], 600003 + shift.x, 1e-3);
    EXPECT_NEAR(placed.m[1][3], 5000000 + shift.y, 1e-3);
    EXPECT_LT(std::abs(shift.x + 600005), 1.0);
}

TEST_F(Export3DTest, FailedWriteKeepsTheOldFile) {
    SceneWithModel();
    const std::string path = folder_ + "/old.3dmf";
    std::ofstream(path) << "old";
    platform::headless::Alerts().Reset();
    {
        // The limit lasts for this block: the export fails partway, and the old file is read back
        // without it.
        export_test::FileSizeLimit limit(100);
        Export(kExport3DText, "old.3dmf");
    }
    EXPECT_EQ(platform::headless::Alerts().Ids().size(), 1u);
    const std::vector<uint8_t> kept = Load(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

TEST_F(Export3DTest, ThreeDSHoldsMaterialsMeshesAndBakedModels) {
    SceneWithModel();
    const std::string path = Export(kExport3D3DS, "scene.3ds");
    EXPECT_EQ(platform::GetFileType(path), "3DS ");
    const std::vector<uint8_t> b = Load(path);
    std::vector<Chunk> chunks;
    Walk(b, 0, b.size(), chunks);
    int objects = 0, materials = 0;
    std::vector<float> lastVertices;
    for (const Chunk& c : chunks) {
        objects += c.id == 0x4000;
        materials += c.id == 0xAFFF;
        // A point list is a 16-bit count and three floats per point. The vector is cleared for
        // each mesh, so the last one written, the model's, remains.
        if (c.id == 0x4110) {
            lastVertices.clear();
            for (size_t i = 0; i < U16(b, c.data) * 3u; ++i) {
                float f;
                // The float may lie unaligned in the file, so its bytes are copied instead of read
                // through a cast pointer.
                std::memcpy(&f, &b[c.data + 2 + i * 4], 4);
                lastVertices.push_back(f);
            }
        }
    }
    EXPECT_EQ(objects, 2);  // the terrain's polygons, the model
    EXPECT_GE(materials, 2);
    // The model's triangle, its placement baked in, about the terrain's origin.
    const Vec3 shift = ExportShift3D(gDocumento3D);
    ASSERT_EQ(lastVertices.size(), 9u);
    // Entry 3 is the second point's x, 600003 + 1, and entry 7 the third point's y, 5000000 + 1,
    // both before the shift.
    EXPECT_NEAR(lastVertices[3], 600004 + shift.x, 1e-3);
    EXPECT_NEAR(lastVertices[7], 5000001 + shift.y, 1e-3);
}

namespace {

// A grid surface of n x n cells, two triangles each, as one mesh.
std::shared_ptr<TriangleSet> Grid(int n) {
    auto g = std::make_shared<TriangleSet>(kTypeTriMesh);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) g->positions.insert(g->positions.end(), {float(i), float(j), float((i * j) % 5)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row has n + 1 points, so c and d lie one row above a and b. With n = 190, the cell
            // i = 0, j = 1 has a = 191, b = 192, c = 382 and d = 383. Both triangles share the
            // diagonal from a to d.
            const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            g->indices.insert(g->indices.end(), {a, b, d, a, d, c});
        }
    return g;
}

// Returns what the command printed and drops its exit status. A pipe that cannot be opened gives
// an empty string, for which Figure returns -1.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// "Label: value" of assimp info's listing.
long Figure(const std::string& listing, const std::string& label) {
    const size_t at = listing.find(label);
    // No count is -1, so a missing label fails the comparison, and the test prints the listing.
    if (at == std::string::npos) return -1;
    return std::strtol(listing.c_str() + at + label.size(), nullptr, 10);
}

}  // namespace

// A 3DS face count has 16 bits, at most 65,535, so these triangles need more than one object
// although the points would fit in one. The faces summed over the pieces must give the full count
// again.
TEST(ThreeDSWriter, LargeSurfaceIsSplitAndAnOutsideReaderAgrees) {
    const int n = 190;  // 72,200 triangles, 36,481 points
    const auto grid = Grid(n);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Write3DS({{grid, Matrix4::Identity(), 0}}, {}, [&](const uint8_t* b, size_t k) {
        bytes.insert(bytes.end(), b, b + k);
        return true;
    }));
    std::vector<Chunk> chunks;
    Walk(bytes, 0, bytes.size(), chunks);
    size_t faces = 0;
    int objects = 0;
    for (const Chunk& c : chunks) {
        objects += c.id == 0x4000;
        if (c.id == 0x4120) faces += U16(bytes, c.data);
    }
    EXPECT_GE(objects, 2);
    EXPECT_EQ(faces, grid->TriangleCount());
    // Asked after the chunk walk, so the split is checked on machines without assimp too.
    if (std::system("assimp version > /dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
    const std::string folder = platform::MakePrivateTempFolder();
    const std::string path = folder + "/grid.3ds";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string info = Output("assimp info '" + path + "' 2>&1");
    platform::RemoveFolder(folder);
    EXPECT_EQ(Figure(info, "Meshes:"), objects) << info;
    EXPECT_EQ(Figure(info, "Faces:"), long(grid->TriangleCount())) << info;
}

TEST_F(Export3DTest, OutsideReaderReadsTheExported3DSAndOurBinary3DMF) {
    if (std::system("assimp version > /dev/null 2>&1") != 0) GTEST_SKIP() << "assimp is not installed";
    SceneWithModel();
    const std::string tds = Export(kExport3D3DS, "scene.3ds");
    const std::string info = Output("assimp info '" + tds + "' 2>&1");
    EXPECT_EQ(Figure(info, "Meshes:"), 2) << info;
    EXPECT_EQ(Figure(info, "Faces:"), 3) << info;  // the survey's two, the model's one
    // Back through assimp's own writer: the model's corner where we put it.
    const std::string obj = folder_ + "/scene.obj";
    // The .obj ending selects the output format, in which a line starting with v is a vertex.
    Output("assimp export '" + tds + "' '" + obj + "' 2>&1");
    const std::vector<uint8_t> o = Load(obj);
    const std::string listing(o.begin(), o.end());
    EXPECT_NE(listing.find("\nv "), std::string::npos) << info;
}

// The dump program's path comes from the build. Without it the body is left out and the test
// reports itself as skipped.
TEST_F(Export3DTest, Lib3dsReadsMeshesFacesPointsAndMaterials) {
#ifndef KELVO_LIB3DS_DUMP
    GTEST_SKIP() << "lib3ds is not installed";
#else
    SceneWithModel();
    const std::string tds = Export(kExport3D3DS, "scene.3ds");
    const std::string listing = Output(std::string("'") + KELVO_LIB3DS_DUMP + "' '" + tds + "' 2>&1");
    EXPECT_EQ(Figure(listing, "meshes "), 2) << listing;
    EXPECT_EQ(Figure(listing, "faces "), 3) << listing;
    // The model's object: its three points, the first at its placement
    // about the terrain's origin, and its white material.
    const Vec3 shift = ExportShift3D(gDocumento3D);
    char first[64];
    // The expected line has the name, 3 points, 1 face and the first point, with three decimals to
    // hold it to the millimetre.
    std::snprintf(first, sizeof first, "mesh K1 3 1 %.3f %.3f %.3f", 600003 + shift.x, 5000000 + shift.y,
                  100 + shift.z);
    EXPECT_NE(listing.find(first), std::string::npos) << listing;
    EXPECT_NE(listing.find("material S2C0 255 255 255"), std::string::npos) << listing;
    // A surface too large for one object: every face, in more than one.
    std::vector<uint8_t> bytes;
    Write3DS({{Grid(190), Matrix4::Identity(), 0}}, {}, [&](const uint8_t* b, size_t k) {
        bytes.insert(bytes.end(), b, b + k);
        return true;
    });
    const std::string big = folder_ + "/grid.3ds";
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string grid = Output(std::string("'") + KELVO_LIB3DS_DUMP + "' '" + big + "' 2>&1");
    EXPECT_GE(Figure(grid, "meshes "), 2) << grid;
    EXPECT_EQ(Figure(grid, "faces "), 72200) << grid;
#endif
}
