// The 3DMF reader on fixtures made by tests/platform/scene3d/metafile_fixtures.py,
// on damaged copies of them, and on what our own writers write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/scene3d/metafile_reader.h"
#include "platform/scene3d/scene_export.h"

using namespace scene3d;

namespace {

// The path comes from the source file's own, so the script is looked for beside it in the source
// tree when the test runs.
std::string Script() {
    return (std::filesystem::path(__FILE__).parent_path() / "metafile_fixtures.py").string();
}

// The shell drops all output, so a missing interpreter shows only as a non-zero status.
bool HavePython() { return std::system("python3 -c pass > /dev/null 2>&1") == 0; }

// A file that cannot be opened gives an empty vector, and the caller's check of the reader then
// reports it. Braces around the two iterators still pick the vector's range constructor, since an
// iterator is no byte.
std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a private folder with a freshly generated set of fixtures, removed again
// afterwards. A test that doesn't need the files uses plain TEST and so runs without Python too.
class MetafileFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, with folder_
        // empty.
        if (!HavePython()) GTEST_SKIP() << "no python3";
        folder_ = platform::MakePrivateTempFolder();
        // The single quotes keep a path with spaces one argument for the shell. A failing script
        // is fatal here, so no test goes on to read half a set.
        ASSERT_EQ(std::system(("python3 '" + Script() + "' make '" + folder_ + "'").c_str()), 0);
    }
    void TearDown() override {
        // Empty when SetUp skipped before making the folder; there is nothing to remove then.
        if (!folder_.empty()) platform::RemoveFolder(folder_);
    }
    // Reads one fixture that should be accepted. A refusal is recorded with the file's name and
    // the reader's reason, but does not stop the calling test.
    GroupRef Read(const std::string& name) {
        GroupRef g;
        std::string error;
        EXPECT_TRUE(ReadMetafile(Load(folder_ + "/" + name), g, error)) << name << ": " << error;
        return g;
    }
    std::string folder_;
};

// Null both for an index past the end and for an object of another type, so a single null check in
// the tests covers either case.
const TriangleSet* SetAt(const Group& g, size_t i) {
    return i < g.Count() ? dynamic_cast<const TriangleSet*>(g.At(i).get()) : nullptr;
}

// What the cube must look like whichever form it was read from. The assertions are fatal because
// the later lines use the pointers they check.
void ExpectCube(const Group& g) {
    ASSERT_EQ(g.Count(), 1u);
    const TriangleSet* cube = SetAt(g, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Type(), kTypeTriMesh);
    EXPECT_EQ(cube->PointCount(), 8u);
    // Six square faces of two triangles each; with three components per triangle that makes the 36
    // normal values checked next.
    EXPECT_EQ(cube->TriangleCount(), 12u);
    EXPECT_EQ(cube->faceNormals.size(), 36u);
    // Normals lie one after another as x, y, z, so element 2 is the z of the first triangle's
    // normal.
    EXPECT_EQ(cube->faceNormals[2], -1.0f);  // the bottom faces down
    ASSERT_TRUE(cube->attributes && cube->attributes->hasDiffuse);
    EXPECT_EQ(cube->attributes->diffuse.r, 1.0f);
    EXPECT_EQ(cube->attributes->diffuse.g, 0.0f);
    const BoundingBox b = View::GroupBounds(g);
    EXPECT_EQ(b.min.x, 0);
    EXPECT_EQ(b.max.z, 1);
}

}  // namespace

// Both files go through the same expectations, so a difference between the two parsers shows as a
// failure in one of them.
TEST_F(MetafileFixtures, CubeReadsAlikeFromTheBinaryAndTheTextForm) {
    ExpectCube(*Read("cube.3dmf"));
    ExpectCube(*Read("cube_text.3dmf"));
}

// A polygon of four corners becomes 4 - 2 = 2 triangles that both start at corner 0: 0, 1, 2 and
// 0, 2, 3.
TEST_F(MetafileFixtures, PolygonIsAFanWithItsColour) {
    const GroupRef g = Read("polygon.3dmf");
    ASSERT_EQ(g->Count(), 1u);
    const TriangleSet* p = SetAt(*g, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->TriangleCount(), 2u);
    EXPECT_EQ(p->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_TRUE(p->attributes);
    EXPECT_EQ(p->attributes->diffuse.g, 1.0f);
}

TEST_F(MetafileFixtures, DisplayGroupKeepsItsTranslateAndDropsViewHints) {
    for (const char* name : {"group.3dmf", "group_text.3dmf"}) {
        const GroupRef g = Read(name);
        ASSERT_EQ(g->Count(), 1u) << name;  // the view hints are not drawable
        // The group in the file stays a group of its own inside the one returned, with the
        // translate as its first object and the drawable after it.
        const auto* inner = dynamic_cast<const Group*>(g->At(0).get());
        ASSERT_NE(inner, nullptr) << name;
        ASSERT_EQ(inner->Count(), 2u);
        EXPECT_EQ(inner->At(0)->Type(), kTypeTransform);
        // The bounds take the transform into account: the minimum lands on the translate's own 10,
        // 20, 30.
        const BoundingBox b = View::GroupBounds(*g);
        EXPECT_EQ(b.min.x, 10) << name;
        EXPECT_EQ(b.min.y, 20) << name;
        EXPECT_EQ(b.min.z, 30) << name;
    }
}

TEST_F(MetafileFixtures, TexturedMeshGetsItsPixmapAndCoordinates) {
    const GroupRef g = Read("textured.3dmf");
    const TriangleSet* t = SetAt(*g, 0);
    ASSERT_NE(t, nullptr);
    // Two values a point, in the order of the points: (0, 0), (1, 0) and (0, 1).
    EXPECT_EQ(t->uv, (std::vector<float>{0, 0, 1, 0, 0, 1}));
    ASSERT_TRUE(t->attributes && t->attributes->surfaceShader);
    const platform::Bitmap& p = t->attributes->surfaceShader->Pixmap();
    ASSERT_EQ(p.Width(), 2);
    // Pixels are 0xAARRGGBB with full alpha. At takes the column first, so (1, 0) is the second
    // pixel of the top row and (0, 1) the first of the row below.
    EXPECT_EQ(p.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(p.At(0, 1), 0xFF0000FFu);
}

TEST_F(MetafileFixtures, StylesShadersTransformsAndPushPop) {
    const GroupRef g = Read("styles.3dmf");
    // The objects keep the file's order, which the fixed positions below rely on. What stands
    // between push and pop counts as one object, the group at 6.
    ASSERT_EQ(g->Count(), 7u);
    const auto* interp = dynamic_cast<const Style*>(g->At(0).get());
    ASSERT_NE(interp, nullptr);
    EXPECT_EQ(interp->kind, StyleKind::kInterpolation);
    EXPECT_EQ(interp->code, 2);
    // A cast to a reference throws when the object is no Style, which fails the test without a
    // separate null check.
    EXPECT_EQ(dynamic_cast<const Style&>(*g->At(1)).code, 1);
    EXPECT_EQ(g->At(3)->Type(), kTypeIlluminationShader);
    EXPECT_EQ(g->At(4)->Type(), kTypeTransform);
    EXPECT_EQ(g->At(6)->Type(), kTypeGroup);  // push ... pop
    // Scale 2 then a quarter turn about z: (1, 0) goes to about (0, 2).
    const BoundingBox b = View::GroupBounds(*g);
    // A point at (0, 1) goes to (0, 2) and then to (-2, 0), hence the minimum. The tolerance is
    // there because a quarter turn in floating point gives a cosine that is not exactly zero.
    EXPECT_NEAR(b.min.x, -2, 1e-5);
    EXPECT_NEAR(b.max.y, 2, 1e-5);
}

TEST_F(MetafileFixtures, TextReferencesGoThroughTheTablesToTheLabelledObjects) {
    const GroupRef g = Read("references_text.3dmf");
    // The labelled attribute sets alone are not drawn.
    ASSERT_EQ(g->Count(), 3u);
    const auto* first = dynamic_cast<const Group*>(g->At(0).get());
    const auto* moved = dynamic_cast<const Group*>(g->At(1).get());
    ASSERT_TRUE(first && moved);
    ASSERT_EQ(first->Count(), 1u);
    // The second group holds its transform and the mesh, so the move belongs to this use of the
    // mesh alone.
    ASSERT_EQ(moved->Count(), 2u);
    const TriangleSet* tri = SetAt(*first, 0);
    ASSERT_NE(tri, nullptr);
    ASSERT_TRUE(tri->attributes && tri->attributes->hasDiffuse);
    EXPECT_EQ(tri->attributes->diffuse.r, 1.0f);
    EXPECT_EQ(tri->attributes->diffuse.g, 0.0f);
    // The mesh referred to is drawn a second time, moved, with the colour
    // its own reference gave it.
    EXPECT_EQ(moved->At(0)->Type(), kTypeTransform);
    const TriangleSet* again = SetAt(*moved, 1);
    ASSERT_NE(again, nullptr);
    // The points are the same numbers as in the first use: the move stays in the transform and is
    // not worked into them.
    EXPECT_EQ(again->positions, tri->positions);
    ASSERT_TRUE(again->attributes);
    EXPECT_EQ(again->attributes->diffuse.r, 1.0f);
    // Entry 3 is in the second table, reached through the first's "next".
    const TriangleSet* polygon = SetAt(*g, 2);
    ASSERT_NE(polygon, nullptr);
    ASSERT_TRUE(polygon->attributes);
    EXPECT_EQ(polygon->attributes->diffuse.g, 1.0f);
    // The bounds span both uses of the mesh and the polygon, so they would change if the move were
    // lost.
    const BoundingBox b = View::GroupBounds(*g);
    EXPECT_EQ(b.max.x, 6);
    EXPECT_EQ(b.max.z, 1);
}

TEST_F(MetafileFixtures, TextTextureReadsLikeTheBinaryOneAndIsSharedByReference) {
    // The binary file serves as the reference: the text form has to give the same points,
    // coordinates and pixels.
    const GroupRef text = Read("textured_text.3dmf"), binary = Read("textured.3dmf");
    ASSERT_EQ(text->Count(), 2u);
    const TriangleSet *t = SetAt(*text, 0), *b = SetAt(*binary, 0), *second = SetAt(*text, 1);
    ASSERT_TRUE(t && b && second);
    EXPECT_EQ(t->uv, b->uv);
    EXPECT_EQ(t->positions, b->positions);
    ASSERT_TRUE(t->attributes && t->attributes->surfaceShader && b->attributes && b->attributes->surfaceShader);
    const platform::Bitmap &pt = t->attributes->surfaceShader->Pixmap(), &pb = b->attributes->surfaceShader->Pixmap();
    ASSERT_EQ(pt.Width(), 2);
    ASSERT_EQ(pt.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(pt.At(x, y), pb.At(x, y)) << x << "," << y;
    // The comparison above would also pass if both readers made the same mistake, so one pixel is
    // checked against its known value, opaque white.
    EXPECT_EQ(pt.At(1, 1), 0xFFFFFFFFu);
    ASSERT_TRUE(second->attributes && second->attributes->surfaceShader);
    // The second mesh names the texture by reference only; finding the last pixel here shows that
    // the whole pixmap came along.
    EXPECT_EQ(second->attributes->surfaceShader->Pixmap().At(1, 1), 0xFFFFFFFFu);
}

// Each file has one kind of damage, and the reader must refuse it for that reason. Matching part
// of the message keeps a file from passing because some other check happened to stop it first.
TEST_F(MetafileFixtures, DamagedFilesAreRefusedWithAReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"huge_count.3dmf", "points run past"},
        {"huge_triangles.3dmf", "more than 4000000 triangles"},
        {"bad_index.3dmf", "refers to point 9 of a mesh of 8"},
        {"deep.3dmf", "nested more than 64"},
        {"deep_text.3dmf", "nested more than 64"},
        {"self_reference.3dmf", "refers to itself"},
        {"truncated.3dmf", "runs past"},
        {"size_too_small.3dmf", "cut short"},
        {"long_word.3dmf", "too long"},
        {"open_text.3dmf", "ends inside an object"},
        {"bad_number.3dmf", "not a number"},
        {"self_reference_text.3dmf", "refers to itself"},
        {"reference_cycle_text.3dmf", "refers to itself"},
        {"missing_entry_text.3dmf", "names no entry of the table of contents"},
        {"missing_label_text.3dmf", "names a label that is not in the file"},
        {"toc_cycle_text.3dmf", "tables of contents refer to each other"},
        {"twice_labelled_text.3dmf", "two objects have the label s"},
        {"huge_texture_text.3dmf", "texture's pixels run past"},
        {"bad_hex_text.3dmf", "not written as hexadecimal"},
        {"short_texture_text.3dmf", "texture's pixels are cut short"},
        {"rereading_text.3dmf", "read it over and over"},
    };
    for (const auto& c : cases) {
        GroupRef g;
        std::string error;
        EXPECT_FALSE(ReadMetafile(Load(folder_ + "/" + c.file), g, error)) << c.file;
        // A file that was wrongly accepted fails here as well, and the output then shows the text
        // left in error.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
}

namespace {

// A scene like an export's: a shader, a mesh with normals and a colour, a
// polygon set with a colour per triangle, then a model in push / transforms / pop.
struct Scene {
    std::shared_ptr<TriangleSet> mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    std::shared_ptr<TriangleSet> polys = std::make_shared<TriangleSet>(kTypePolygonSet);
    Scene() {
        // The points are stored relative to this origin. Write adds a shift of -5000000, -1000, 0,
        // so the mesh ends up at 0, 0, 200 in the file.
        mesh->origin = {5000000, 1000, 200};
        mesh->positions = {0, 0, 0, 10, 0, 1, 0, 10, 2, 10, 10, 3};
        // Four points make two triangles that share the edge between points 1 and 2.
        mesh->indices = {0, 1, 2, 1, 3, 2};
        mesh->faceNormals = {0, 0, 1, 0, 0, 1};
        mesh->attributes = std::make_shared<AttributeSet>();
        mesh->attributes->hasDiffuse = true;
        // Quarters and halves are exact in binary floating point, so the tests can compare the
        // colours that come back with plain equality.
        mesh->attributes->diffuse = {0.25f, 0.5f, 0.75f};
        polys->positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        polys->indices = {0, 1, 2, 1, 3, 2};
        // Three values a triangle: the first is red, the second green.
        polys->colours = {1, 0, 0, 0, 1, 0};
    }
    // Writes the scene in either form and returns the bytes. The order of the calls is the order
    // in the file, and the tests find the objects by it.
    std::vector<uint8_t> Write(MetafileWriter::Form form) const {
        std::vector<uint8_t> out;
        // The writer hands its output over in pieces, which the function appends; returning true
        // reports a piece as taken. It captures out by reference, so out is declared before the
        // writer.
        MetafileWriter w(form, [&](const uint8_t* b, size_t n) {
            out.insert(out.end(), b, b + n);
            return true;
        });
        const Vec3 shift{-5000000, -1000, 0};
        w.Write(*NewStyle(StyleKind::kFill, 1));
        w.Write(IlluminationShader(IlluminationModel::kPhong));
        w.Write(*mesh, shift);
        w.Write(*polys);
        // The transforms and the second copy of the polygons belong to this push and end with the
        // pop. Read back, they form one group.
        w.Push();
        w.Write(*NewTranslateTransform({3, 4, 5}));
        w.Write(*NewRotateTransform(2, 0.5));
        w.Write(*polys);
        w.Pop();
        EXPECT_TRUE(w.Finish());
        return out;
    }
};

// A textured mesh like a terrain draped with a picture: texture coordinates
// per point and a 3 x 2 pixmap of distinct colours.
std::shared_ptr<TriangleSet> TexturedMesh() {
    auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    mesh->positions = {0, 0, 0, 30, 0, 1, 0, 20, 2, 30, 20, 3};
    mesh->indices = {0, 1, 2, 1, 3, 2};
    mesh->uv = {0, 0, 1, 0, 0, 1, 1, 1};
    platform::Bitmap picture(3, 2);
    // All six colours differ, so a swapped row or column shows. The first one also has three
    // different channels, which gives away a wrong byte order.
    const uint32_t colours[6] = {0xFF123456, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};
    // Fills row by row: entry 4 goes to column 4 % 3 = 1, row 4 / 3 = 1.
    for (int i = 0; i < 6; ++i) picture.Set(i % 3, i / 3, colours[i]);
    mesh->attributes = std::make_shared<AttributeSet>();
    mesh->attributes->surfaceShader = std::make_shared<TextureShader>(std::move(picture));
    return mesh;
}

// Writes a single object as a complete file, for the tests that need no whole scene.
std::vector<uint8_t> WriteOne(const Object& o, MetafileWriter::Form form) {
    std::vector<uint8_t> out;
    MetafileWriter w(form, [&](const uint8_t* b, size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    w.Write(o);
    EXPECT_TRUE(w.Finish());
    return out;
}

// The tree as text: type, and for triangle sets counts and first point.
std::string Tree(const Group& g) {
    // Two trees that give the same string have the same types in the same nesting. A group's
    // children follow its type in braces, through the recursive call.
    std::string s;
    for (const ObjectRef& o : g.Objects()) {
        s += std::to_string(o->Type());
        if (auto* t = dynamic_cast<const TriangleSet*>(o.get()))
            s += "[" + std::to_string(t->TriangleCount()) + " " + std::to_string(t->positions[3]) + "]";
        if (auto* sub = dynamic_cast<const Group*>(o.get())) s += "{" + Tree(*sub) + "}";
        s += " ";
    }
    return s;
}

}  // namespace

TEST(MetafileWriter, TextAndBinaryReadBackAsTheSameTree) {
    const Scene scene;
    GroupRef text, binary;
    std::string error;
    const std::vector<uint8_t> t = scene.Write(MetafileWriter::Form::kText);
    ASSERT_TRUE(ReadMetafile(t, text, error)) << error;
    ASSERT_TRUE(ReadMetafile(scene.Write(MetafileWriter::Form::kBinary), binary, error)) << error;
    // Compares the structure of the two forms; the values are then checked in detail on the binary
    // one only.
    EXPECT_EQ(Tree(*text), Tree(*binary));
    // Style, shader, mesh, the polygons' group, the model's push group.
    ASSERT_EQ(binary->Count(), 5u);
    const TriangleSet* mesh = SetAt(*binary, 2);
    ASSERT_NE(mesh, nullptr);
    // Shifted by the origin: the survey's metres stay exact in float32.
    EXPECT_EQ(mesh->positions[3], 10.0f);
    // Origin 200 plus the point's own 1, with no shift in z. In x the origin and the shift cancel,
    // which leaves the 10 above.
    EXPECT_EQ(mesh->positions[5], 201.0f);
    EXPECT_EQ(mesh->faceNormals, scene.mesh->faceNormals);
    EXPECT_EQ(mesh->attributes->diffuse.b, 0.75f);
    const auto* polys = dynamic_cast<const Group*>(binary->At(3).get());
    ASSERT_NE(polys, nullptr);
    ASSERT_EQ(polys->Count(), 2u);  // one polygon a triangle, each coloured
    // The second triangle is the green one, so the colours went to the polygons in order.
    EXPECT_EQ(SetAt(*polys, 1)->attributes->diffuse.g, 1.0f);
    // Text lines end with CR only.
    EXPECT_EQ(std::string(t.begin(), t.begin() + 32), "3DMetafile ( 1 6 Normal toc0> )\r");
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 0);
}

// At 255 points the width of an index is in question. The writer avoids the case by adding a
// point, giving 256; the reader has to cope with a file that has exactly 255, in either width.
TEST(MetafileWriter, MeshOf255PointsGetsAnUnusedPointAndBothIndexWidthsRead) {
    auto mesh = std::make_shared<TriangleSet>(kTypeTriMesh);
    for (int i = 0; i < 255; ++i) mesh->positions.insert(mesh->positions.end(), {float(i), 0, float(i % 7)});
    // The last triangle starts at 252 and uses 252, 253 and 254, so all 255 points are used, in 85
    // triangles.
    for (uint32_t i = 0; i + 2 < 255; i += 3) mesh->indices.insert(mesh->indices.end(), {i, i + 1, i + 2});
    std::vector<uint8_t> out;
    MetafileWriter w(MetafileWriter::Form::kBinary, [&](const uint8_t* b, size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    w.Write(*mesh);
    ASSERT_TRUE(w.Finish());
    GroupRef g;
    std::string error;
    ASSERT_TRUE(ReadMetafile(out, g, error)) << error;
    EXPECT_EQ(SetAt(*g, 0)->PointCount(), 256u);
    // The added point leaves the triangles alone: no index refers to it.
    EXPECT_EQ(SetAt(*g, 0)->indices, mesh->indices);
    // A file of exactly 255 points with one-byte or with two-byte indices.
    for (int width : {1, 2}) {
        // The header is built by hand because the writer never produces such a mesh. The 16 is the
        // number of bytes that follow it in the header.
        std::vector<uint8_t> f = {'3', 'D', 'M', 'F', 0, 0, 0, 16, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::vector<uint8_t> d;
        // Appends a number with its highest byte first, the byte order of the binary form.
        auto u32 = [&](uint32_t v) {
            for (int i = 3; i >= 0; --i) d.push_back(uint8_t(v >> (8 * i)));
        };
        // One triangle and 255 points; the counts that are zero announce no further data.
        for (uint32_t v : {1u, 0u, 0u, 0u, 255u, 0u}) u32(v);
        for (uint32_t v : {254u, 1u, 0u}) {
            // A two-byte index has its high byte first, which is 0 for all three values. The
            // indices take 3 bytes in one case and 6 in the other.
            if (width == 2) d.push_back(0);
            d.push_back(uint8_t(v));
        }
        // 765 coordinates and seven more words, 3088 bytes. With the 24 bytes of counts, the
        // indices and the padding that follows, the block is 3116 bytes for one-byte indices and
        // 3120 for two-byte ones.
        for (int i = 0; i < 255 * 3 + 7; ++i) u32(0);
        while (d.size() % 4) d.push_back(0);
        f.insert(f.end(), {'t', 'm', 's', 'h'});
        // The length is written after the padding because it counts it.
        for (int i = 3; i >= 0; --i) f.push_back(uint8_t(d.size() >> (8 * i)));
        f.insert(f.end(), d.begin(), d.end());
        ASSERT_TRUE(ReadMetafile(f, g, error)) << width << ": " << error;
        EXPECT_EQ(SetAt(*g, 0)->indices, (std::vector<uint32_t>{254, 1, 0})) << width;
    }
}

// Checks the writer without our reader, so that an error the two have in common cannot hide. The
// script lists the file and the listing is compared as text.
TEST(MetafileWriter, BinaryDecodesWithTheIndependentDecoder) {
    if (!HavePython()) GTEST_SKIP() << "no python3";
    const std::string folder = platform::MakePrivateTempFolder();
    const std::string file = folder + "/scene.3dmf", listing = folder + "/tree.txt";
    {
        const std::vector<uint8_t> bytes = Scene().Write(MetafileWriter::Form::kBinary);
        // The stream is a temporary that is closed at the end of the statement, so the file is
        // complete before the script opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    ASSERT_EQ(std::system(("python3 '" + Script() + "' decode '" + file + "' > '" + listing + "'").c_str()), 0);
    const std::vector<uint8_t> raw = Load(listing);
    const std::string tree(raw.begin(), raw.end());
    // Removed before the comparison; the listing is already in memory.
    platform::RemoveFolder(folder);
    // The number in front of each line is the depth of nesting. The mesh starts at 0,0,200, its
    // origin after the shift, and each coloured triangle is a polygon in a container of its own,
    // the second starting at corner 1, which is 1,0,0.
    EXPECT_EQ(tree,
              "0 fist\n0 phil\n0 cntr\n1 tmsh triangles=2 points=4 first=0,0,200\n1 atar\n1 cntr\n2 attr\n2 kdif\n"
              "0 bgng\n1 dspg\n0 cntr\n1 plyg corners=3 first=0,0,0\n1 cntr\n2 attr\n2 kdif\n"
              "0 cntr\n1 plyg corners=3 first=1,0,0\n1 cntr\n2 attr\n2 kdif\n0 endg\n"
              "0 push\n0 trns 3,4,5\n0 mtrx\n0 bgng\n1 dspg\n0 cntr\n1 plyg corners=3 first=0,0,0\n1 cntr\n2 attr\n"
              "2 kdif\n0 cntr\n1 plyg corners=3 first=1,0,0\n1 cntr\n2 attr\n2 kdif\n0 endg\n0 pop \n");
}

TEST(MetafileWriter, TexturedMeshRoundTripsThroughTheTextForm) {
    const auto mesh = TexturedMesh();
    const std::vector<uint8_t> text = WriteOne(*mesh, MetafileWriter::Form::kText);
    GroupRef g;
    std::string error;
    ASSERT_TRUE(ReadMetafile(text, g, error)) << error;
    const TriangleSet* back = SetAt(*g, 0);
    ASSERT_NE(back, nullptr);
    // Plain equality is meant here: the text form must write its numbers so that they read back as
    // the same floats.
    EXPECT_EQ(back->positions, mesh->positions);
    EXPECT_EQ(back->indices, mesh->indices);
    EXPECT_EQ(back->uv, mesh->uv);
    ASSERT_TRUE(back->attributes && back->attributes->surfaceShader);
    const platform::Bitmap &in = mesh->attributes->surfaceShader->Pixmap(),
                           &out = back->attributes->surfaceShader->Pixmap();
    // The sizes are fatal checks, as the loop below reads pixels up to them.
    ASSERT_EQ(out.Width(), 3);
    ASSERT_EQ(out.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(out.At(x, y), in.At(x, y)) << x << "," << y;
    // Still CR line ends only, the image in hexadecimal.
    const std::string s(text.begin(), text.end());
    EXPECT_EQ(s.find('\n'), std::string::npos);
    EXPECT_NE(s.find("RGB32 BigEndian BigEndian\r"), std::string::npos);
    // The first pixel, 0xFF123456, goes out with 00 in place of its alpha. The comparison above
    // passed all the same, so the reader makes the pixels opaque again.
    EXPECT_NE(s.find("0x00123456"), std::string::npos);
}

TEST(MetafileWriter, TexturedMeshDecodesAlikeFromBothFormsWithTheIndependentDecoder) {
    if (!HavePython()) GTEST_SKIP() << "no python3";
    const std::string folder = platform::MakePrivateTempFolder();
    std::string listings[2];
    int i = 0;
    // Both rounds use the same two file names. Opening the file for writing and the shell's
    // redirection each empty what the first round left.
    for (auto form : {MetafileWriter::Form::kBinary, MetafileWriter::Form::kText}) {
        const std::string file = folder + "/scene.3dmf", listing = folder + "/tree.txt";
        const std::vector<uint8_t> bytes = WriteOne(*TexturedMesh(), form);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_EQ(std::system(("python3 '" + Script() + "' decode '" + file + "' > '" + listing + "'").c_str()), 0);
        const std::vector<uint8_t> raw = Load(listing);
        listings[i++].assign(raw.begin(), raw.end());
    }
    platform::RemoveFolder(folder);
    EXPECT_EQ(listings[0],
              "0 cntr\n1 tmsh triangles=2 points=4 first=0,0,0\n1 atar\n1 cntr\n2 attr\n2 cntr\n3 txsu\n"
              "3 txpm 3x2 first=123456\n");
    // The expected text is spelled out once, for the binary form; the text form only has to give
    // the same.
    EXPECT_EQ(listings[1], listings[0]);
}

// Every index of what the reader accepts lies within its points.
void ExpectSound(const Group& g) {
    // Goes through nested groups as well. A failed assertion leaves only the current call, so the
    // groups further up are still looked through.
    for (const ObjectRef& o : g.Objects()) {
        if (auto* t = dynamic_cast<const TriangleSet*>(o.get()))
            for (uint32_t i : t->indices) {
                // Indices are unsigned, so the upper bound is the only one to check.
                ASSERT_LT(i, t->PointCount());
            }
        if (auto* sub = dynamic_cast<const Group*>(o.get())) ExpectSound(*sub);
    }
}

// Every truncation of good and rounds random mutations of it (bytes, 0xFF,
// and in text the characters that matter most) read without a crash, and
// what is accepted is sound.
void ReadDamagedCopies(const std::vector<uint8_t>& good, bool text, std::mt19937& random, int rounds = 4000) {
    const MetafileLimits small{100000};
    GroupRef g;
    std::string error;
    // Runs from the empty file to one that lacks just its last byte. A cut file may be accepted or
    // refused; only what is accepted gets checked.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        if (ReadMetafile(cut, g, error, small)) {
            ExpectSound(*g);
        }
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from the good file, so damage does not pile up from round to round.
        std::vector<uint8_t> bad = good;
        // One to four changes, which may fall on the same byte.
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k) {
            // The remainder needs a file that is not empty.
            const size_t at = random() % bad.size();
            switch (random() % 3) {
                case 0: bad[at] = uint8_t(random()); break;
                case 1: bad[at] = 0xFF; break;
                // The string has ten characters, so the remainder picks one of them and not its
                // closing zero. They are brackets, blanks, line ends and digits, where a change
                // alters the structure of the text.
                default: bad[at] = text ? "()0 9#\r:>1"[random() % 10] : 0; break;
            }
        }
        if (ReadMetafile(bad, g, error, small)) {
            ExpectSound(*g);
        }
    }
}

TEST(MetafileReader, WordsAreReadUpToTheirLongestAndNoFurther) {
    // A word of 256 characters, a run of hexadecimal bytes as long as a row
    // of the widest texture; one character more is refused.
    const struct {
        std::string word;
        bool read;
    } cases[] = {
        {std::string(256, 'a'), true},
        {std::string(257, 'a'), false},
        {"0x" + std::string(2 * 4 * kMetafileMaxTextureSide, 'F'), true},
        {"0x" + std::string(2 * 4 * kMetafileMaxTextureSide + 1, 'F'), false},
    };
    for (const auto& c : cases) {
        // The word may end at a blank or directly at the bracket; the limit has to hold for both.
        for (const char* after : {" )\r", ")"}) {
            // The word stands in an object of a type the reader does not know, so only its length
            // decides whether the file is read.
            const std::string text = "3DMetafile ( 1 6 Normal toc0> )\rUnknown ( " + c.word + after;
            GroupRef g;
            std::string error;
            EXPECT_EQ(ReadMetafile(std::vector<uint8_t>(text.begin(), text.end()), g, error), c.read)
                << c.word.size() << ": " << error;
            if (!c.read) {
                // The refusal has to be for the length and not for some other fault in the file.
                EXPECT_NE(error.find("too long"), std::string::npos) << error;
            }
        }
    }
}

TEST(MetafileReader, TruncatedAndMutatedCopiesNeverCrash) {
    const Scene scene;
    // With a fixed seed the damage is the same in each run, so a failure can be repeated. Both
    // forms draw from the one generator, so the second one's damage depends on how much the first
    // has used.
    std::mt19937 random(1234);
    for (auto form : {MetafileWriter::Form::kBinary, MetafileWriter::Form::kText})
        ReadDamagedCopies(scene.Write(form), form == MetafileWriter::Form::kText, random);
}

// The scene of the test above has neither references nor textures; these files bring both, and the
// textured mesh is damaged in its binary form too.
TEST_F(MetafileFixtures, DamagedCopiesOfReferencesAndTexturesNeverCrash) {
    std::mt19937 random(5678);
    for (const char* name : {"references_text.3dmf", "textured_text.3dmf"}) ReadDamagedCopies(Load(folder_ + "/" + name), true, random);
    for (auto form : {MetafileWriter::Form::kBinary, MetafileWriter::Form::kText})
        ReadDamagedCopies(WriteOne(*TexturedMesh(), form), form == MetafileWriter::Form::kText, random);
}
